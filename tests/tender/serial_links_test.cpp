// The EFTPOS tender screen's card half with the lane's real provider
// against simulated serial terminals on pseudo-terminal pairs: TwoWay (plain,
// iCT and Wolfstrike) and VXLink.  The lane opens the terminal's device
// path as it opens a port named in the settings; its waits step on the
// FakeClock, and only the bytes crossing the pair are waited for.
#include "serial_lane_fixture.h"

#include "payment/HeldRequest.h"
#include "payment/ProviderCopy.h"
#include "payment/vxlink/VxLinkProtocol.h"


#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace serial_links_test {

using namespace brindle;
using namespace brindle::payment;
using brindle::testing::PtyTerminal;
using brindle::testing::pumpEvents;
using brindle::testing::pumpUntil;
using brindle::testing::twoWayMessage;
using brindle::testing::vxReply;
using namespace brindle::testing::serial_lane;
using brindle::testing::serial_lane::kVxLink;   // not the provider number

namespace {


class SerialLinks : public ::testing::TestWithParam<std::string> {
protected:
    SerialLinks() : s(variantNamed(GetParam()))
    {
        if (s.variant.vx)
            s.terminal.respond = [this](const QByteArray& p) { return s.vx(p); };
    }
    // Runs the exchange to its end: the TwoWay terminal talks by itself,
    // VXLink answers the poll's status requests.
    void run(EftposTender& screen, const std::function<bool()>& done)
    {
        if (s.variant.vx) {
            s.ticksUntil(screen, done);
        } else {
            pumpUntil(done);
            s.terminal.settle();
        }
    }
    // Loses the line while the terminal holds a purchase, then answers with
    // the request's own result or with one that does not name it.
    void loseLineThenAnswer(bool answerNamesIt);
    SerialLane s;
};

} // namespace

TEST_P(SerialLinks, PortIsOpenedAt9600EightNoneOne)
{
    auto screen = s.screen();
    screen->amounts.setText(1, "10.00");
    screen->BitBtn3Click();
    ASSERT_TRUE(pumpUntil([&] { return s.cardRequests() == 1; }));
    const termios t = s.terminal.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS) << "no hardware handshake";
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF)) << "no software handshake";
    EXPECT_EQ(s.cardRequests(), 1);
}

TEST_P(SerialLinks, ApprovalPaysEachCardTenderCode)
{
    const struct {
        QString code;
        double total;
        QString cash;      // Edit1 of the two-amount tenders
        QString card;
        QString saleType;
        QByteArray amount;   // as the request carries it
    } cases[] = {
        {Tender::Eftpos, 10, {}, "10.00", "EFTPOS", "1000"},
        {Tender::CreditCard, 12.5, {}, "12.50", "CREDITCARD", "1250"},
        {Tender::CashEftpos, 30, "10.00", "20.00", "CASHEFTPOS", "2000"},
        {Tender::EftCoupon, 25, "5.00", "20.00", "EFTCOUPON", "2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        SerialLane lane(s.variant);
        if (lane.variant.vx)
            lane.terminal.respond = [&lane](const QByteArray& p) { return lane.vx(p); };
        lane.approveNext();
        auto screen = lane.screen(c.total, c.code);
        if (!c.cash.isEmpty())
            screen->amounts.setText(1, c.cash);
        lane.toPinpad(*screen, c.card);
        if (lane.variant.vx)
            lane.ticksUntil(*screen, [&] { return screen->closed(); });
        else
            pumpUntil([&] { return screen->closed(); });
        ASSERT_TRUE(screen->closed()) << screen->edMessage.toStdString() << " / " << screen->edMessage2.toStdString();
        EXPECT_TRUE(screen->amounts.bAccept);
        EXPECT_TRUE(screen->amounts.bTranOk);
        EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, c.total);
        EXPECT_EQ(lane.lane.records.header(lane.lane.slipNo)->saleType, c.saleType);
        ASSERT_EQ(lane.cardRequests(), 1);
        const QByteArray request = lane.terminal.requests.first();
        if (lane.variant.vx)
            EXPECT_EQ(request.split(',').value(3), c.amount);
        else
            EXPECT_EQ(request.mid(5, 12), c.amount.rightJustified(12, '0'));
    }
}

TEST_P(SerialLinks, CashOutAndRefundRequests)
{
    {
        s.approveNext();
        auto screen = s.screen(30);
        screen->amounts.setText(3, "20.00");
        s.toPinpad(*screen, "30.00");
        run(*screen, [&] { return screen->closed(); });
        ASSERT_TRUE(screen->closed());
        EXPECT_DOUBLE_EQ(screen->amounts.dCashOut, 20);
        const QByteArray r = s.terminal.requests.first();
        if (s.variant.vx)
            EXPECT_TRUE(r.startsWith("PC,") && r.endsWith(",0,3000,2000")) << r.toStdString();
        else
            EXPECT_EQ(r, "TP001000000003000000000002000000000000000");
    }
    SerialLane refundLane(s.variant);
    if (refundLane.variant.vx)
        refundLane.terminal.respond = [&refundLane](const QByteArray& p) { return refundLane.vx(p); };
    refundLane.approveNext();
    auto screen = std::make_unique<EftposTender>(refundLane.lane.provider, refundLane.lane.records,
                                                 refundLane.lane.programDir);
    screen->amounts.sPayType = Tender::Eftpos;
    screen->amounts.bIsRefund = true;
    screen->amounts.dRefundAmt = -12.3;
    screen->amounts.dTotal = 12.3;
    screen->dCurrSlipNo = refundLane.lane.slipNo;
    screen->settings = {1, refundLane.variant.eftProv, refundLane.terminal.devicePath(), {}, false, {}};
    screen->FormActivate();
    refundLane.toPinpad(*screen, "12.30");
    ASSERT_TRUE(pumpUntil([&] { return !refundLane.terminal.requests.isEmpty(); }));
    const QByteArray r = refundLane.terminal.requests.first();
    if (refundLane.variant.vx)
        EXPECT_TRUE(r.startsWith("RF,") && r.endsWith(",0,1230")) << r.toStdString();
    else
        EXPECT_EQ(r, "TR001000000000000000000000000000000001230");
}

TEST_P(SerialLinks, DeclineLeavesTheTenderOpenAndUnpaid)
{
    if (s.variant.vx)
        s.vx.answers = {"|PRESENT CARD", "55|DECLINED"};
    else
        s.terminal.respond = [this](const QByteArray&) { return twoWayDecline(s.variant); };
    auto screen = s.screen();
    s.toPinpad(*screen);
    run(*screen, [&] { return !screen->timerActive(); });
    EXPECT_FALSE(screen->closed());
    EXPECT_FALSE(screen->timerActive());
    EXPECT_FALSE(screen->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
    EXPECT_TRUE(screen->amounts.toPinpadEnabled);
    EXPECT_TRUE(screen->cancelEnabled);
    EXPECT_FALSE(screen->amounts.acceptEnabled);
    EXPECT_EQ(screen->edMessage2, s.variant.vx ? "Try again?" : "TRY AGAIN?");
    EXPECT_EQ(s.lane.records.header(s.lane.slipNo)->saleType, "");
}

TEST_P(SerialLinks, TerminalCancelLeavesTheTenderUnpaid)
{
    if (s.variant.vx)
        s.vx.answers = {"|PRESENT CARD", "CC|CANCELLED"};
    else
        s.terminal.respond = [](const QByteArray&) -> Chunks {
            return {twoWayMessage("DPRESENT INSERT OR SWIPE CARD"), twoWayMessage("DCANCELLED"),
                    twoWayMessage("DPAYMARK EFTPOS")};
        };
    auto screen = s.screen();
    s.toPinpad(*screen);
    run(*screen, [&] { return !screen->timerActive(); });
    EXPECT_FALSE(screen->closed());
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
    EXPECT_TRUE(screen->amounts.toPinpadEnabled);
    if (s.variant.vx) {
        EXPECT_EQ(screen->edMessage, "TRANSACTION CANCELLED");
    } else {
        // The terminal went back to rest after showing the cancel.
        EXPECT_EQ(screen->edMessage, "PAYMARK EFTPOS");
        EXPECT_EQ(screen->edMessage2, "TRY AGAIN?");
        EXPECT_FALSE(screen->amounts.acceptVisible);
    }
}

TEST_P(SerialLinks, SignatureApprovalPaysOnce)
{
    if (s.variant.vx) {
        s.vx.answers = {"|PRESENT CARD", "09|SIGNATURE OK"};
    } else if (s.variant.ws) {
        s.terminal.respond = [](const QByteArray&) -> Chunks {
            return {twoWayMessage("DSIGN RECEIPT"), twoWayMessage("TRACCEPTED"), twoWayMessage("DSIG ACCEPTED"),
                    twoWayMessage("DPAYMARK EFTPOS")};
        };
    } else {
        s.terminal.respond = [](const QByteArray&) -> Chunks {
            return {twoWayMessage("T00APPROVED"), twoWayMessage("DSIGN RECEIPT"), twoWayMessage("DSIGNATURE OK?"),
                    twoWayMessage("T00SIG ACCEPTED"), twoWayMessage("DPAYMARK EFTPOS")};
        };
    }
    auto screen = s.screen(20);
    s.toPinpad(*screen, "10.00");
    run(*screen, [&] { return screen->amounts.dAmtPaid != 0; });
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
    EXPECT_FALSE(screen->closed()) << "half the total is on the card";
    if (s.variant.vx)
        EXPECT_EQ(screen->edMessage, "APPROVED WITH SIGNATURE");
    else
        EXPECT_TRUE(screen->bSigReq);
}

TEST_P(SerialLinks, LastReceiptIsReprintedAndPaysNothing)
{
    if (!s.variant.vx)
        s.terminal.respond = [](const QByteArray& r) -> Chunks {
            return r == "L" ? Chunks{twoWayMessage("LPURCHASE $10.00 ACCEPTED")} : Chunks{};
        };
    auto screen = s.screen();
    screen->AdvSmoothButton13Click();
    s.terminal.settle();
    if (s.variant.vx)
        s.ticksUntil(*screen, [&] { return !screen->bReprint; }, 3);
    else
        pumpUntil([&] { return !screen->bReprint; });
    EXPECT_TRUE(s.terminal.requests.contains(s.variant.vx ? "RR,1,0" : "L"));
    EXPECT_FALSE(screen->bReprint);
    // TwoWay shows the receipt's letters; the terminal then goes back to rest.
    EXPECT_EQ(screen->edMessage, s.variant.vx ? "Receipt reprinted" : "PURCHASEACCEPTED Reprinted");
    if (!s.variant.vx) {
        s.terminal.send(twoWayMessage("DPAYMARK EFTPOS"));
        pumpUntil([&] { return !screen->timerActive(); });
    }
    EXPECT_FALSE(screen->timerActive());
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
    EXPECT_FALSE(screen->closed());
}

TEST_P(SerialLinks, NoAnswerGivesUpWithItsMessageAndNothingPaid)
{
    auto screen = s.screen();
    const QDateTime sent = s.lane.clock.now();
    s.toPinpad(*screen);
    // TwoWay: the request's 60-second window; VXLink: two silent ticks.
    s.silentTicksUntil(*screen, [&] { return !screen->timerActive(); }, 100);
    // A TwoWay purchase may still be approved (its result names no
    // request): unknown.  A VXLink answer names its request.
    EXPECT_EQ(screen->edMessage, s.variant.vx ? QString("CONNECTION FAILED.") : EftposText::ResultUnknown1);
    EXPECT_EQ(screen->edMessage2, s.variant.vx ? QString("CONNECT AND TRY AGAIN.") : EftposText::ResultUnknown2);
    const qint64 waited = sent.msecsTo(s.lane.clock.now());
    if (s.variant.vx)
        EXPECT_EQ(waited, 2 * s.variant.intervalMs);
    else
        EXPECT_TRUE(waited > 60000 && waited <= 60000 + s.variant.intervalMs) << waited;
    EXPECT_FALSE(screen->closed());
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
    EXPECT_TRUE(screen->amounts.toPinpadEnabled);
    EXPECT_TRUE(screen->cancelEnabled);
    EXPECT_EQ(s.cardRequests(), 1) << "the purchase is never sent again by itself";
}

TEST_P(SerialLinks, GarbledReplyIsNeverActedOnAndAskedForAgain)
{
    QByteArray wrong = vxReply("RS", "0", "00", "APPROVED");
    wrong[wrong.size() - 1] = char(wrong[wrong.size() - 1] ^ 0x41);   // its check byte
    if (s.variant.vx) {
        // Each answer damaged once; the status request asks again.
        s.terminal.respond = [&, n = 0](const QByteArray& p) mutable -> Chunks {
            if (!p.startsWith("RS?"))
                return {};
            return {++n == 1 ? wrong : vxReply("RS", p.split(',').value(1), "00", "APPROVED")};
        };
    } else {
        // The approval is damaged on the line the first time it is sent.
        s.terminal.respond = [&](const QByteArray&) -> Chunks {
            return {twoWayMessage("DENTER PIN"), result(s.variant, "APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
        };
        s.terminal.corruptAt = 1;
    }
    auto screen = s.screen();
    s.toPinpad(*screen);
    if (s.variant.vx) {
        s.tick();
        EXPECT_FALSE(screen->closed()) << "the damaged approval is dropped";
        s.ticksUntil(*screen, [&] { return screen->closed(); }, 3);
        ASSERT_TRUE(screen->closed());
        EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
        return;
    }
    // Refused with "!", never acknowledged: the terminal sends it again,
    // this time whole, and only then is it taken.
    pumpUntil([&] { return screen->closed() && s.terminal.acknowledgements == 3; });
    EXPECT_EQ(s.terminal.refusals, 1);
    EXPECT_EQ(s.terminal.acknowledgements, 3) << "the prompt, the approval sent again, the rest display";
    ASSERT_TRUE(screen->closed()) << screen->edMessage.toStdString();
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
}

TEST_P(SerialLinks, GarbageAloneIsDroppedUntilTheGiveUp)
{
    s.terminal.respond = [&](const QByteArray&) -> Chunks {
        return {QByteArray("\x02" "DENTER", 7), QByteArray("V2\x00\x05" "PR,1", 8), QByteArray("\xff\xfe junk")};
    };
    if (!s.variant.vx)
        s.terminal.respond = [](const QByteArray&) -> Chunks { return {QByteArray("\x02" "T00APP\x02\xffnoise")}; };
    auto screen = s.screen();
    s.toPinpad(*screen);
    s.silentTicksUntil(*screen, [&] { return !screen->timerActive(); }, 100);
    EXPECT_EQ(screen->edMessage, s.variant.vx ? QString("CONNECTION FAILED.") : EftposText::ResultUnknown1);
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
    EXPECT_FALSE(screen->closed());
}

TEST_P(SerialLinks, DuplicateApprovalCountsOnce)
{
    if (s.variant.vx) {
        s.terminal.respond = [](const QByteArray& p) -> Chunks {
            const QByteArray id = p.split(',').value(1);
            return {vxReply("RS", id, "00", "APPROVED"), vxReply("RS", id, "00", "APPROVED")};
        };
    } else {
        s.terminal.respond = [this](const QByteArray&) -> Chunks {
            return {result(s.variant, "APPROVED"), twoWayMessage("DPAYMARK EFTPOS"), result(s.variant, "APPROVED"),
                    twoWayMessage("DPAYMARK EFTPOS"), twoWayMessage("DPAYMARK EFTPOS")};
        };
    }
    auto screen = s.screen(20);
    s.toPinpad(*screen, "10.00");
    run(*screen, [&] { return screen->amounts.dAmtPaid != 0; });
    if (s.variant.vx)
        s.tick();
    else
        EXPECT_TRUE(pumpUntil([&] { return s.terminal.acknowledgements == 5; })) << "every repeat was read";
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
    EXPECT_FALSE(screen->closed());
}

// After the line was lost the terminal is asked for its last receipt and
// (VXLink) for the request's status under its id.  Only an answer naming the
// request settles it: a receipt names no docket, and may be the previous
// customer's.  Regression: an approved last receipt paid the sale whatever
// sale it was for.
void SerialLinks::loseLineThenAnswer(bool answerNamesIt)
{
    auto screen = s.screen();
    s.toPinpad(*screen);
    s.terminal.unplug();
    ASSERT_TRUE(pumpUntil([&] { return screen->edMessage == kLinkLostLine1; }));
    s.tick();
    EXPECT_FALSE(screen->closed());
    // The adapter is back: the port opens again and the terminal is asked
    // what became of the purchase.
    s.terminal.plugIn();
    if (s.variant.vx) {
        s.terminal.respond = [answerNamesIt](const QByteArray& p) -> Chunks {
            if (p.startsWith("RR"))
                return {vxReply("RR", "1", "00", "RECEIPT PRINTED")};
            const QByteArray id = answerNamesIt ? p.split(',').value(1) : QByteArray("9999");
            return {vxReply("RS", id, "00", "APPROVED")};
        };
    } else if (answerNamesIt) {
        // The terminal sends its result for the request again (it was never
        // acknowledged) once the line is back.
        s.terminal.respond = [this](const QByteArray&) -> Chunks {
            return {result(s.variant, "APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
        };
    } else {
        s.terminal.respond = [](const QByteArray& r) -> Chunks {
            return r == "L" ? Chunks{twoWayMessage("LPURCHASE $10.00 ACCEPTED")} : Chunks{};
        };
    }
    s.ticksUntil(*screen, [&] { return screen->closed() || !screen->timerActive(); }, 8);
    if (answerNamesIt) {
        ASSERT_TRUE(screen->closed()) << screen->edMessage.toStdString();
        EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
    } else {
        EXPECT_FALSE(screen->closed());
        EXPECT_EQ(screen->edMessage2, EftposText::ResultUnknown2);
        EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
        EXPECT_TRUE(s.terminal.requests.contains(s.variant.vx ? "RR,1,0" : "L"));
    }
    EXPECT_EQ(s.cardRequests(), 1) << "the purchase is never sent again by itself";
}

TEST_P(SerialLinks, LineLostMidTransactionTakesTheRequestsOwnAnswer)
{
    loseLineThenAnswer(true);
}

TEST_P(SerialLinks, LineLostMidTransactionLastReceiptLeavesTheResultUnknown)
{
    loseLineThenAnswer(false);
}

TEST_P(SerialLinks, LineThatStaysLostLeavesTheResultUnknown)
{
    auto screen = s.screen();
    s.toPinpad(*screen);
    s.terminal.unplug();
    ASSERT_TRUE(pumpUntil([&] { return screen->edMessage == kLinkLostLine1; }));
    s.silentTicksUntil(*screen, [&] { return !screen->timerActive(); }, kRecoveryTicks + 5);
    EXPECT_EQ(screen->edMessage, EftposText::ResultUnknown1);
    EXPECT_EQ(screen->edMessage2, EftposText::ResultUnknown2);
    EXPECT_FALSE(screen->closed());
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
    EXPECT_TRUE(screen->amounts.toPinpadEnabled);
}

TEST_P(SerialLinks, LateApprovalAfterCancelIsReversedOrKept)
{
    if (s.variant.vx) {
        s.vx.answers = {"|PRESENT CARD"};
    } else {
        s.terminal.respond = [](const QByteArray&) -> Chunks {
            return {twoWayMessage("DENTER PIN"), twoWayMessage("DINCORRECT PIN")};
        };
    }
    auto screen = s.screen();
    s.toPinpad(*screen);
    if (s.variant.vx)
        s.tick();
    else
        pumpUntil([&] { return screen->cancelEnabled && s.terminal.acknowledgements == 2; });
    ASSERT_TRUE(screen->cancelEnabled);
    screen->Button13Click();
    ASSERT_FALSE(screen->closed()) << "the terminal's answer is waited for";
    EXPECT_EQ(screen->edMessage, "CANCELLING TRANS.");
    // Regression: a second press closed the screen with the purchase still
    // at the terminal.
    screen->Button13Click();
    ASSERT_FALSE(screen->closed()) << "a second press waits on too";
    // The customer entered the PIN again after all.
    if (s.variant.vx) {
        s.vx.answers = {"00|APPROVED"};
        s.ticksUntil(*screen, [&] { return screen->closed(); }, 3);
    } else {
        s.terminal.respond = [this](const QByteArray& r) -> Chunks {
            // The reversal (a refund-type request of the paid amount).
            EXPECT_EQ(r, "TR001000000001000000000000000000000000000");
            return {result(s.variant, "APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
        };
        s.terminal.pending = {result(s.variant, "APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
        s.terminal.sendNext();
        pumpUntil([&] { return screen->closed(); });
    }
    ASSERT_TRUE(screen->closed()) << screen->edMessage.toStdString();
    if (s.variant.vx) {
        // VXLink has no reversal: kept as paid, and said so.
        EXPECT_TRUE(screen->amounts.bAccept);
        EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
        EXPECT_TRUE(s.lane.dialogs.texts().contains(EftposText::keptPaid(10)));
    } else {
        EXPECT_FALSE(screen->amounts.bAccept);
        EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
        EXPECT_TRUE(s.lane.dialogs.texts().contains(EftposText::reversed(10)));
        EXPECT_EQ(s.terminal.requests.size(), 2) << QByteArray(s.terminal.requests.join('|')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, SerialLinks, ::testing::Values("TwoWay", "TwoWay1", "Wolfstrike", "VxLink"),
                         [](const auto& info) { return info.param; });

// The rig.  Regression: quiet() read each end's queue alone, and a byte
// written a moment before was often still on its way there: quiet() said
// so, and settle() had to wait out a quiet spell of real time to be sure.
TEST(PtyTerminalRig, AByteWrittenEitherWayIsSeenAtOnce)
{
    QTemporaryDir folder;
    PtyTerminal terminal(PtyTerminal::Protocol::TwoWay, folder.path());
    const int lane = ::open(QFile::encodeName(terminal.devicePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(lane, 0);
    termios raw{};
    tcgetattr(lane, &raw);
    cfmakeraw(&raw);
    tcsetattr(lane, TCSANOW, &raw);
    char buf[8];
    // Many rounds: the byte's way through the kernel takes a moment only
    // now and then.
    for (int k = 0; k < 200; ++k) {
        terminal.send("x");
        ASSERT_FALSE(terminal.quiet()) << "round " << k << ": the byte to the lane";
        while (::read(lane, buf, sizeof buf) > 0) {
        }
        ASSERT_TRUE(terminal.quiet());
        ASSERT_EQ(::write(lane, "y", 1), 1);
        ASSERT_FALSE(terminal.quiet()) << "round " << k << ": the byte to the terminal";
        ASSERT_TRUE(pumpUntil([&] { return terminal.quiet(); })) << "the terminal reads it";
    }
    ::close(lane);
}

TEST(TwoWayTender, FrameSplitAcrossReadsAndTwoFramesInOneRead)
{
    SerialLane s(kPlain);
    auto screen = s.screen();
    s.toPinpad(*screen);
    const QByteArray approved = twoWayMessage("T00APPROVED");
    s.terminal.send(approved.left(6));
    s.terminal.settle();
    EXPECT_EQ(screen->edMessage, "") << "half a frame is not a message";
    EXPECT_EQ(s.terminal.acknowledgements, 0);
    s.terminal.send(approved.mid(6) + twoWayMessage("DPAYMARK EFTPOS"));
    ASSERT_TRUE(pumpUntil([&] { return screen->closed() && s.terminal.acknowledgements == 2; }));
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
    EXPECT_EQ(s.terminal.acknowledgements, 2) << "each message acknowledged";
}

TEST(TwoWayTender, RestingTerminalWithoutAResultPaysNothing)
{
    SerialLane s(kPlain);
    s.terminal.respond = [](const QByteArray&) -> Chunks {
        return {twoWayMessage("DENTER PIN"), twoWayMessage("DPAYMARK EFTPOS")};
    };
    auto screen = s.screen();
    s.toPinpad(*screen);
    ASSERT_TRUE(pumpUntil([&] { return s.terminal.acknowledgements == 2; }));
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
    EXPECT_FALSE(screen->closed());
    EXPECT_TRUE(screen->timerActive()) << "the result is still awaited";
}

TEST(TwoWayTender, TerminalTalkingAtRestStartsNothing)
{
    SerialLane s(kWolfstrike);
    auto screen = s.screen();
    s.terminal.send(twoWayMessage("DSWIPE CARD"));
    ASSERT_TRUE(pumpUntil([&] { return s.terminal.acknowledgements == 1; })) << "answered all the same";
    EXPECT_FALSE(screen->timerActive());
    for (int k = 0; k < 230; ++k)
        s.lane.clock.advance(800);
    EXPECT_NE(screen->edMessage, "TRANSACTION FAILURE") << "no give-up without a payment";
    EXPECT_TRUE(screen->amounts.toPinpadEnabled);
}

TEST(TwoWayTender, TraceFileHoldsTheExchange)
{
    SerialLane s(kPlain);
    s.terminal.respond = [](const QByteArray&) -> Chunks {
        return {twoWayMessage("DPROCESSING NOW"), twoWayMessage("T00APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
    };
    {
        auto screen = s.screen();
        s.toPinpad(*screen);
        ASSERT_TRUE(pumpUntil([&] { return screen->closed(); }));
    }
    QFile f(s.lane.programDir + "/Twowaylog.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.isEmpty())
            lines << QString::fromLatin1(l.mid(13));   // after the "hh:mm:ss.zzz " stamp
    const QStringList golden = {
        "send EFTPOS 10.00",
        "Received ln 6060:DPROCESSING NOW",
        "Message in 6641  PROCESSING NOW",
        "Sent \\06",
        "Received ln 6060:TAPPROVED",
        "Message in line 7250 APPROVED",
        "Message in ln 7200  APPROVED",
        "Received ln 6060:DPAYMARK EFTPOS",
        "Message in 6641  PAYMARK EFTPOS",
        "Message in ln 6783  PAYMARK EFTPOS",
        "Sent \\06",
        "result approved 10.00",
    };
    EXPECT_EQ(lines, golden) << lines.join("\n").toStdString();
}

TEST(TwoWayTender, ReprintRequestIsTraced)
{
    SerialLane s(kIct);
    auto screen = s.screen();
    screen->AdvSmoothButton13Click();
    s.terminal.settle();
    screen->FormClose();
    QFile f(s.lane.programDir + "/Twowaylog.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Sent  \\02L\\03O")) << "STX, L, ETX and the check character";
}

TEST(TwoWayTender, TransactionStillRunningAfterSixtySecondsFails)
{
    SerialLane s(kIct);
    // The terminal keeps showing prompts, each acknowledged, but no result.
    s.terminal.respond = [](const QByteArray&) -> Chunks { return {twoWayMessage("DENTER PIN")}; };
    auto screen = s.screen();
    s.toPinpad(*screen);
    for (int k = 0; k < 80 && screen->timerActive(); ++k) {
        const int answered = s.terminal.acknowledgements;
        s.terminal.send(twoWayMessage("DWaiting for PIN Entry"));
        ASSERT_TRUE(pumpUntil([&] { return s.terminal.acknowledgements > answered; })) << "prompt " << k;
        s.lane.clock.advance(kIct.intervalMs);
    }
    EXPECT_FALSE(screen->timerActive());
    EXPECT_EQ(screen->edMessage, EftposText::ResultUnknown1);
    EXPECT_LT(screen->i, 225) << "before the tick give-up";
    // A result after all still counts.
    s.terminal.send(twoWayMessage("T00APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
    EXPECT_TRUE(pumpUntil([&] { return screen->closed(); }));
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
}

// Regression: "To pinpad" after the 60 s window sent a second purchase,
// and the first one's late approval (a result names no request) was taken
// for it: two charges, one sale.  Then the window's end still said
// "CONNECTION FAILED." / "CONNECT AND TRY AGAIN." while the terminal could
// approve the purchase yet.  Now its result is unknown, "To pinpad" waits
// on the purchase the terminal has, and its approval records that one.
TEST(TwoWayTender, WindowRunOutLeavesThePurchaseUnknownAndItsLateApprovalItsOwn)
{
    for (const Variant& v : {kPlain, kIct, kWolfstrike}) {
        SCOPED_TRACE(v.eftProv);
        SerialLane s(v);
        s.terminal.respond = [](const QByteArray&) -> Chunks { return {twoWayMessage("DENTER PIN")}; };
        auto screen = s.screen(12.5);
        s.toPinpad(*screen, "12.50");
        s.silentTicksUntil(*screen, [&] { return !screen->timerActive(); }, 100);
        EXPECT_EQ(screen->edMessage, EftposText::ResultUnknown1);
        EXPECT_EQ(screen->edMessage2, EftposText::ResultUnknown2);
        EXPECT_FALSE(screen->amounts.acceptEnabled);
        EXPECT_TRUE(screen->amounts.fieldsLocked) << "no other amount while the purchase may be approved";
        ASSERT_TRUE(screen->amounts.toPinpadEnabled);
        screen->BitBtn3Click();
        s.terminal.settle();
        EXPECT_EQ(s.cardRequests(), 1) << "no second purchase";
        EXPECT_TRUE(screen->timerActive());
        EXPECT_FALSE(screen->amounts.toPinpadEnabled);
        s.terminal.send(result(v, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
        ASSERT_TRUE(pumpUntil([&] { return screen->closed(); }));
        EXPECT_TRUE(screen->amounts.bTranOk);
        EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 12.5);
        EXPECT_EQ(s.cardRequests(), 1);
        const auto header = s.lane.records.header(s.lane.slipNo);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->saleType, Tender::Eftpos);
    }
}

// A purchase whose result a screen never had, left by that screen: the
// screen closed unpaid after "Result unknown.", and the terminal answers it
// afterwards (it sends a result until it is answered).
struct Unanswered {
    explicit Unanswered(const Variant& v) : s(v)
    {
        s.terminal.respond = [](const QByteArray&) -> Chunks { return {twoWayMessage("DENTER PIN")}; };
        auto first = s.screen(12.5);
        s.toPinpad(*first, "12.50");
        s.silentTicksUntil(*first, [&] { return !first->timerActive(); }, 100);
        EXPECT_EQ(first->edMessage, EftposText::ResultUnknown1);
        first->Button13Click();
        EXPECT_TRUE(first->closed());
        EXPECT_FALSE(first->amounts.bAccept);
        heldSlip = s.lane.slipNo;
        s.terminal.respond = {};
    }
    // The docket is finished some other way and the counter goes on to the
    // next one.
    void nextDocket()
    {
        s.lane.slipNo = s.lane.records.takeDocketNumber();
        s.lane.records.appendHeader(pos::DocketHeader::opened(1, s.lane.slipNo, "101", s.lane.clock.today()));
    }
    int purchases() const
    {
        int n = 0;
        for (const QByteArray& r : s.terminal.requests)
            n += r.startsWith("TP") ? 1 : 0;
        return n;
    }
    SerialLane s;
    double heldSlip = 0;
};

// Regression: after "Result unknown." Cancel closed the screen, and the
// next tender screen, knowing nothing of the purchase the terminal still
// had, sent a second one and took the first one's late approval for it:
// two charges, one sale.  Now the next screen sends nothing while it stands
// and settles it: its approval pays this docket (what the terminal was
// asked for, not what is typed now); its decline lets this screen's own
// request go out at the next press.
TEST(TwoWayTender, APurchaseLeftUnknownByAClosedScreenIsSettledBeforeAnotherIsSent)
{
    for (const Variant& v : {kPlain, kIct, kWolfstrike}) {
        for (const bool approved : {true, false}) {
            SCOPED_TRACE(std::string(v.eftProv) + (approved ? " approved" : " declined"));
            Unanswered u(v);
            SerialLane& s = u.s;
            auto second = s.screen(12.5);
            s.toPinpad(*second, "10.00");
            EXPECT_EQ(u.purchases(), 1) << "no second purchase while the first may be approved";
            EXPECT_TRUE(second->timerActive()) << "the screen waits on the first";
            EXPECT_FALSE(second->amounts.toPinpadEnabled);
            if (approved) {
                s.terminal.send(result(v, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
                ASSERT_TRUE(pumpUntil([&] { return second->closed(); })) << second->edMessage.toStdString();
                EXPECT_TRUE(second->amounts.bAccept);
                EXPECT_DOUBLE_EQ(second->amounts.dAmtPaid, 12.5) << "the purchase the terminal approved";
                const auto header = s.lane.records.header(s.lane.slipNo);
                ASSERT_TRUE(header.has_value());
                EXPECT_EQ(header->saleType, Tender::Eftpos);
            } else {
                s.terminal.send(result(v, "DECLINED") + twoWayMessage("DPAYMARK EFTPOS"));
                ASSERT_TRUE(pumpUntil([&] { return second->amounts.toPinpadEnabled; }));
                EXPECT_FALSE(second->closed());
                EXPECT_DOUBLE_EQ(second->amounts.dAmtPaid, 0);
                s.approveNext();
                s.toPinpad(*second, "12.50");
                ASSERT_TRUE(pumpUntil([&] { return second->closed(); })) << second->edMessage.toStdString();
                EXPECT_DOUBLE_EQ(second->amounts.dAmtPaid, 12.5);
                EXPECT_EQ(u.purchases(), 2) << "this screen's own purchase, once the first was declined";
            }
            // Settled: the next tender's purchase goes out at once.
            second.reset();
            const int before = u.purchases();
            u.nextDocket();
            s.approveNext();
            auto third = s.screen(4);
            s.toPinpad(*third, "4.00");
            ASSERT_TRUE(pumpUntil([&] { return third->closed(); })) << third->edMessage.toStdString();
            EXPECT_EQ(u.purchases(), before + 1);
            EXPECT_DOUBLE_EQ(third->amounts.dAmtPaid, 4);
        }
    }
}

// Regression: the late approval of a purchase whose screen had closed was
// dropped by the next docket's screen (not its request): the card charged,
// no sale recording it.  Now it is reversed through the terminal and the
// cashier told whether the reversal was approved; this docket then pays
// with its own purchase.
TEST(TwoWayTender, ALateApprovalOfADocketAlreadyClosedIsReversed)
{
    for (const Variant& v : {kPlain, kWolfstrike}) {
        for (const bool reversalApproved : {true, false}) {
            SCOPED_TRACE(std::string(v.eftProv) + (reversalApproved ? " reversed" : " refused"));
            Unanswered u(v);
            SerialLane& s = u.s;
            u.nextDocket();
            auto screen = s.screen(8);
            s.terminal.respond = [&](const QByteArray& r) -> Chunks {
                if (!r.startsWith("TR"))
                    return {};
                return {result(v, reversalApproved ? "APPROVED" : "DECLINED"), twoWayMessage("DPAYMARK EFTPOS")};
            };
            // The terminal sends the first docket's result again.
            s.terminal.send(result(v, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
            const QString told = reversalApproved
                                     ? "Docket %1's card payment of $12.50 was reversed."
                                     : "The reversal was not approved: docket %1's card payment of $12.50 stays "
                                       "charged. Refund it to the customer.";
            ASSERT_TRUE(pumpUntil([&] {
                return s.lane.dialogs.texts().contains(told.arg(QString::number(u.heldSlip, 'f', 0)));
            })) << s.lane.dialogs.texts().join('|').toStdString();
            ASSERT_GE(s.terminal.requests.size(), 2);
            EXPECT_EQ(s.terminal.requests[1], "TR001000000001250000000000000000000000000");
            EXPECT_FALSE(screen->closed());
            EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0) << "not this docket's payment";
            EXPECT_TRUE(screen->amounts.toPinpadEnabled);
            const auto held = s.lane.records.header(u.heldSlip);
            ASSERT_TRUE(held.has_value());
            EXPECT_NE(held->saleType, Tender::Eftpos) << "the docket closed unpaid stays so";
            // This docket's own purchase now goes out.
            s.approveNext();
            s.toPinpad(*screen, "8.00");
            ASSERT_TRUE(pumpUntil([&] { return screen->closed(); })) << screen->edMessage.toStdString();
            EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 8);
            EXPECT_EQ(u.purchases(), 2);
            EXPECT_TRUE(s.terminal.requests.last().startsWith("TP00100000000080"));
        }
    }
}

// A purchase that gets no result at all (the terminal was reset) holds up
// the lane's card payments until the cashier, who can see the terminal,
// says it was not approved: "No" waits on it again, "Yes" lets this
// tender's purchase go out.
TEST(TwoWayTender, APurchaseWithoutAResultIsLetGoOnlyByTheCashier)
{
    Unanswered u(kIct);
    SerialLane& s = u.s;
    auto screen = s.screen(12.5);
    s.toPinpad(*screen, "12.50");
    s.silentTicksUntil(*screen, [&] { return !screen->timerActive(); }, 100);
    EXPECT_EQ(screen->edMessage, EftposText::ResultUnknown1);
    ASSERT_TRUE(screen->amounts.toPinpadEnabled);
    const QString question =
        QStringLiteral("The terminal has given no result for the purchase of $12.50 for docket %1.\n"
                       "Check the terminal: send this payment only if it shows that request was not approved.\n"
                       "Send this payment?")
            .arg(QString::number(u.heldSlip, 'f', 0));
    s.lane.dialogs.answer(platform::Answer::No, question);
    s.toPinpad(*screen, "12.50");
    EXPECT_EQ(u.purchases(), 1);
    EXPECT_TRUE(screen->timerActive()) << "waits on it again";
    s.silentTicksUntil(*screen, [&] { return !screen->timerActive(); }, 100);
    s.lane.dialogs.answer(platform::Answer::Yes, question);
    s.approveNext();
    s.toPinpad(*screen, "12.50");
    ASSERT_TRUE(pumpUntil([&] { return screen->closed(); })) << screen->edMessage.toStdString();
    EXPECT_EQ(u.purchases(), 2);
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 12.5);
}

// A late approval after "Cancel" is reversed; when the reversal gets no
// result either, it is the request the terminal may have: the next screen
// sends no purchase (whose approval a late reversal result would pass for)
// and tells the cashier what became of the reversal.
TEST(TwoWayTender, AReversalWithoutAResultIsSettledBeforeTheNextPurchase)
{
    SerialLane s(kPlain);
    s.terminal.respond = [](const QByteArray&) -> Chunks {
        return {twoWayMessage("DENTER PIN"), twoWayMessage("DINCORRECT PIN")};
    };
    {
        auto screen = s.screen();
        s.toPinpad(*screen);
        pumpUntil([&] { return screen->cancelEnabled && s.terminal.acknowledgements == 2; });
        screen->Button13Click();
        ASSERT_EQ(screen->edMessage, "CANCELLING TRANS.");
        s.terminal.respond = {};   // the reversal gets no answer
        s.terminal.send(result(kPlain, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
        ASSERT_TRUE(pumpUntil([&] { return s.terminal.requests.size() == 2; }));
        EXPECT_EQ(s.terminal.requests[1], "TR001000000001000000000000000000000000000");
        s.silentTicksUntil(*screen, [&] { return !screen->timerActive(); }, 100);
    }   // the lane goes on with the reversal unanswered
    auto next = s.screen(10);
    s.toPinpad(*next);
    EXPECT_EQ(s.cardRequests(), 1) << "no purchase while the reversal may be with the terminal";
    EXPECT_EQ(s.terminal.requests.size(), 2);
    s.terminal.send(result(kPlain, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
    const QString reversed =
        QStringLiteral("Docket %1's card payment of $10.00 was reversed.").arg(QString::number(s.lane.slipNo, 'f', 0));
    ASSERT_TRUE(pumpUntil([&] { return s.lane.dialogs.texts().contains(reversed); }))
        << s.lane.dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(next->closed());
    EXPECT_DOUBLE_EQ(next->amounts.dAmtPaid, 0) << "the reversal's approval pays nothing";
    s.approveNext();
    s.toPinpad(*next);
    ASSERT_TRUE(pumpUntil([&] { return next->closed(); })) << next->edMessage.toStdString();
    EXPECT_DOUBLE_EQ(next->amounts.dAmtPaid, 10);
    EXPECT_EQ(s.cardRequests(), 2);
}

// A part paid, then a second part whose result is unknown: "Cancel" and
// "Yes" to the refund would have sent a reversal while the second purchase
// may still be with the terminal, and that purchase's late approval would
// have passed for the reversal's.  No reversal goes out: the part paid is
// kept, said so, and the second purchase stays the lane's to settle.
TEST(TwoWayTender, NoReversalWhileAnotherPurchaseMayBeWithTheTerminal)
{
    SerialLane s(kIct);
    s.approveNext();
    auto screen = s.screen(10);
    s.toPinpad(*screen, "5.00");
    ASSERT_TRUE(pumpUntil([&] { return screen->amounts.toPinpadEnabled && screen->amounts.dAmtPaid == 5; }));
    s.terminal.respond = [](const QByteArray&) -> Chunks { return {twoWayMessage("DENTER PIN")}; };
    s.toPinpad(*screen, "5.00");
    s.silentTicksUntil(*screen, [&] { return !screen->timerActive(); }, 100);
    ASSERT_EQ(screen->edMessage, EftposText::ResultUnknown1);
    s.lane.dialogs.answer(platform::Answer::Yes, EftposText::RefundQuestion);
    screen->Button13Click();
    s.terminal.settle();
    for (const QByteArray& r : s.terminal.requests)
        EXPECT_FALSE(r.startsWith("TR")) << r.toStdString();
    EXPECT_TRUE(screen->closed());
    EXPECT_TRUE(screen->amounts.bAccept);
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 5);
    EXPECT_TRUE(s.lane.dialogs.texts().contains(EftposText::keptPaid(5)));
    // The next screen of the docket waits on the second purchase.
    auto next = s.screen(5);
    s.toPinpad(*next, "5.00");
    EXPECT_EQ(s.cardRequests(), 2);
    EXPECT_TRUE(next->timerActive());
}

// Run by the test below in a process of its own: the lane's TwoWay tender
// screen sends a purchase of 12.50 and the lane is killed before any answer.
TEST(TwoWayKillChild, SendsAPurchaseAndIsKilled)
{
    const QString program = qEnvironmentVariable("BRINDLE_TWOWAY_KILL_PROGRAM");
    if (program.isEmpty())
        GTEST_SKIP() << "run by TwoWayKill only";
    platform::Paths paths(program, qEnvironmentVariable("BRINDLE_TWOWAY_KILL_DATA"));
    platform::setPaths(&paths);
    brindle::testing::FakeClock clock;
    brindle::testing::ScriptedDialogs dialogs;
    brindle::testing::ScopedFakePrinters printers;
    LaneEftposProvider provider;
    pos::SaleRecords records(paths.dataDir(), 1);
    EftposTender screen(provider, records, program);
    screen.amounts.sPayType = Tender::Eftpos;
    screen.amounts.dTotal = 12.5;
    screen.dCurrSlipNo = qEnvironmentVariable("BRINDLE_TWOWAY_KILL_SLIP").toDouble();
    screen.settings = {1, kPlain.eftProv, qEnvironmentVariable("BRINDLE_TWOWAY_KILL_DEVICE"), {}, false, "Receipt"};
    screen.FormActivate();
    screen.amounts.setText(1, "12.50");
    screen.BitBtn3Click();
    ASSERT_TRUE(screen.timerActive()) << "the purchase went out";
    std::raise(SIGKILL);
}

// Regression: a lane killed with a TwoWay purchase out came back knowing
// nothing of it; its first tender screen sent a second purchase, and the
// terminal's result for the first was taken for it.  The purchase is kept
// in the lane's program folder before it is sent, so the lane started again
// settles it first.
TEST(TwoWayKill, APurchaseOfALaneKilledBeforeItsResultIsSettledByTheNextStart)
{
    SerialLane s(kPlain);
    s.terminal.respond = [](const QByteArray&) -> Chunks { return {twoWayMessage("DENTER PIN")}; };
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRINDLE_TWOWAY_KILL_PROGRAM", s.lane.programDir);
    env.insert("BRINDLE_TWOWAY_KILL_DATA", s.lane.dataDir);
    env.insert("BRINDLE_TWOWAY_KILL_DEVICE", s.terminal.devicePath());
    env.insert("BRINDLE_TWOWAY_KILL_SLIP", QString::number(s.lane.slipNo, 'f', 0));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TwoWayKillChild.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return s.terminal.requests.size() == 1; }));
    EXPECT_EQ(s.terminal.requests.first(), "TP001000000001250000000000000000000000000");

    auto screen = s.screen(12.5);
    s.toPinpad(*screen, "12.50");
    EXPECT_EQ(s.cardRequests(), 1) << "no second purchase";
    s.terminal.send(result(kPlain, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
    ASSERT_TRUE(pumpUntil([&] { return screen->closed(); })) << screen->edMessage.toStdString();
    EXPECT_TRUE(screen->amounts.bAccept);
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 12.5);
    EXPECT_EQ(s.cardRequests(), 1);
}

namespace {
// The main menu as the serial copies see it.
struct MenuHost : EftposHost {
    EftposState state;
    bool cashRegister = false;
    EftposState& eftposState() override { return state; }
    void setStatusText(const QString&) override {}
    void enableCashRegister() override { cashRegister = true; }
    QString businessName() override { return QStringLiteral("Fish & Chips"); }
};
} // namespace

// Regression: the lane stopped with a purchase out, and at the next start
// the main menu's logon answered the terminal's result for it as it
// answers anything at rest: the approval was gone, and the next tender
// screen sent a second purchase.  Now the menu notes the result in the
// lane's held request, and the next screen of the docket takes it.
TEST(TwoWayTender, AnApprovalTheMainMenuAnsweredAfterARestartPaysTheNextScreenOfItsDocket)
{
    Unanswered u(kPlain);
    SerialLane& s = u.s;
    // The lane starts again: a provider of its own, the menu's logon first.
    LaneEftposProvider restarted;
    MenuHost menu;
    restarted.attach(menu);
    menu.state.iEFTPOSProvNo = kTwoWay;
    menu.state.sLocStr = s.terminal.devicePath();
    s.terminal.respond = [&](const QByteArray& r) -> Chunks {
        if (r != "I")
            return {};
        return {result(kPlain, "APPROVED"), twoWayMessage("DPROCESSING NOW"), twoWayMessage("I00APPROVED"),
                twoWayMessage("DPAYMARK EFTPOS")};
    };
    ASSERT_TRUE(restarted.SetTwoWayConfig());
    ASSERT_TRUE(restarted.CreateTwoWayInit());
    ASSERT_TRUE(pumpUntil([&] { return menu.cashRegister && s.terminal.acknowledgements >= 4; }));
    restarted.stopPoll();
    restarted.DisconnectFromTwoWay();
    s.terminal.respond = {};

    auto screen = std::make_unique<EftposTender>(restarted, s.lane.records, s.lane.programDir);
    screen->amounts.sPayType = Tender::Eftpos;
    screen->amounts.dTotal = 12.5;
    screen->dCurrSlipNo = s.lane.slipNo;
    screen->settings = {1, kPlain.eftProv, s.terminal.devicePath(), {}, false, "Receipt"};
    screen->FormActivate();
    pumpEvents(20);
    s.toPinpad(*screen, "12.50");
    ASSERT_TRUE(pumpUntil([&] { return screen->closed(); })) << screen->edMessage.toStdString();
    EXPECT_TRUE(screen->amounts.bAccept);
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 12.5);
    EXPECT_EQ(u.purchases(), 1) << "no second purchase";
}

TEST(TwoWayTender, PortThatWillNotOpenHidesToPinpad)
{
    brindle::testing::EftposLane lane;
    auto screen = lane.screen("TWOWAY", lane.root.path() + "/no-such-port", {});
    EXPECT_FALSE(screen->bEFTPOSOn);
    EXPECT_FALSE(screen->amounts.toPinpadVisible);
}

TEST(VxLinkTender, PortThatWillNotOpenAtToPinpadSaysSo)
{
    brindle::testing::EftposLane lane;
    auto screen = lane.screen("VXLink", lane.root.path() + "/no-such-port", {});
    ASSERT_TRUE(screen->amounts.toPinpadVisible);
    screen->amounts.setText(1, "10.00");
    screen->BitBtn3Click();
    EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::CouldNotConnect));
    EXPECT_FALSE(screen->timerActive());
}

TEST(VxLinkTender, HostUnavailableAndTransactionInProgress)
{
    SerialLane s(kVxLink);
    s.terminal.respond = [&](const QByteArray& p) { return s.vx(p); };
    s.vx.answers = {"|PRESENT CARD", "05|91"};
    auto screen = s.screen();
    s.toPinpad(*screen);
    s.ticksUntil(*screen, [&] { return !screen->timerActive(); }, 4);
    EXPECT_EQ(screen->edMessage, "Could not connect");
    EXPECT_EQ(screen->edMessage2, "HOST UNAVAILABLE");
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);

    SerialLane busy(kVxLink);
    busy.terminal.respond = [&](const QByteArray& p) { return busy.vx(p); };
    busy.vx.answers = {"??|BUSY", "??|BUSY", "00|APPROVED"};
    auto other = busy.screen();
    busy.toPinpad(*other);
    busy.tick();
    EXPECT_EQ(other->edMessage, "Transaction in progress.");
    EXPECT_TRUE(other->timerActive()) << "the poll goes on";
    busy.ticksUntil(*other, [&] { return other->closed(); }, 4);
    EXPECT_TRUE(other->closed());
}


// Regression: after "CONNECTION FAILED." a second purchase went out, and
// the terminal's approval naming the first one's id closed the tender
// while the second was still with the terminal.  Now "To pinpad" asks the
// status of the first again, an answer naming another id settles nothing,
// and the first one's approval is recorded.
TEST(VxLinkTender, AnAnswerSettlesOnlyTheRequestItNames)
{
    SerialLane s(kVxLink);
    QByteArray first;
    QByteArray answerAs;   // the id the terminal's next status answer names
    s.terminal.respond = [&](const QByteArray& p) -> Chunks {
        const QByteArray id = p.split(',').value(1);
        if (first.isEmpty() && !p.startsWith("RS"))
            first = id;
        if (p.startsWith("RS") && !answerAs.isEmpty())
            return {vxReply("RS", answerAs, "00", "APPROVED")};
        return {};
    };
    auto screen = s.screen();
    s.toPinpad(*screen);
    ASSERT_FALSE(first.isEmpty());
    s.ticksUntil(*screen, [&] { return !screen->timerActive(); }, 10);
    ASSERT_EQ(screen->edMessage, "CONNECTION FAILED.");
    ASSERT_TRUE(screen->amounts.toPinpadEnabled);
    screen->BitBtn3Click();
    s.terminal.settle();
    EXPECT_EQ(s.cardRequests(), 1) << "no second purchase while the first has no answer";
    answerAs = QByteArray::number(first.toInt() + 1);
    s.ticksUntil(*screen, [&] { return screen->closed(); }, 3);
    EXPECT_FALSE(screen->closed()) << "an answer naming another request";
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 0);
    answerAs = first;
    s.ticksUntil(*screen, [&] { return screen->closed(); }, 3);
    ASSERT_TRUE(screen->closed());
    EXPECT_TRUE(screen->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
    EXPECT_EQ(s.cardRequests(), 1);
}

// Regression: after "CONNECTION FAILED." Cancel closed the screen, and the
// next screen sent a purchase of its own: the first one's approval, never
// asked for again, was dropped (the card charged, no sale recording it).
// Now the next screen asks the first one's status before anything else:
// its approval pays the docket it was for when that is this screen's;
// a docket closed meanwhile cannot have it reversed (VXLink has no
// reversal), so the cashier is told it stays charged, and this screen's
// own purchase goes out after.
TEST(VxLinkTender, ARequestLeftUnansweredByAClosedScreenIsAskedForFirst)
{
    for (const bool sameDocket : {true, false}) {
        SCOPED_TRACE(sameDocket ? "this docket" : "a docket closed meanwhile");
        SerialLane s(kVxLink);
        QByteArray first;
        QList<QByteArray> asked;   // the ids whose status was asked
        bool answering = false;
        s.terminal.respond = [&](const QByteArray& p) -> Chunks {
            const QByteArray id = p.split(',').value(1);
            if (!p.startsWith("RS")) {
                if (first.isEmpty())
                    first = id;
                return {};
            }
            asked << id;
            return answering ? Chunks{vxReply("RS", id, "00", "APPROVED")} : Chunks{};
        };
        const double heldSlip = s.lane.slipNo;
        {
            auto screen = s.screen(12.5);
            s.toPinpad(*screen, "12.50");
            s.ticksUntil(*screen, [&] { return !screen->timerActive(); }, 10);
            ASSERT_EQ(screen->edMessage, "CONNECTION FAILED.");
            screen->Button13Click();
            ASSERT_TRUE(screen->closed());
            EXPECT_FALSE(screen->amounts.bAccept);
        }
        if (!sameDocket) {
            s.lane.slipNo = s.lane.records.takeDocketNumber();
            s.lane.records.appendHeader(pos::DocketHeader::opened(1, s.lane.slipNo, "101", s.lane.clock.today()));
        }
        auto second = s.screen(sameDocket ? 12.5 : 8);
        answering = true;   // the terminal has the first one's result now
        asked.clear();
        s.toPinpad(*second, sameDocket ? "10.00" : "8.00");
        s.ticksUntil(*second, [&] { return second->closed() || second->amounts.toPinpadEnabled; }, 5);
        EXPECT_EQ(s.cardRequests(), 1) << "nothing new before the first is settled";
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.first(), first);
        if (sameDocket) {
            ASSERT_TRUE(second->closed()) << second->edMessage.toStdString();
            EXPECT_TRUE(second->amounts.bAccept);
            EXPECT_DOUBLE_EQ(second->amounts.dAmtPaid, 12.5);
            continue;
        }
        EXPECT_FALSE(second->closed());
        EXPECT_DOUBLE_EQ(second->amounts.dAmtPaid, 0);
        EXPECT_TRUE(s.lane.dialogs.texts().contains(
            QStringLiteral("Docket %1's card payment of $12.50 was approved after its tender closed. The terminal has "
                           "no reversal: it stays charged. Refund it to the customer.")
                .arg(QString::number(heldSlip, 'f', 0))))
            << s.lane.dialogs.texts().join('|').toStdString();
        s.toPinpad(*second, "8.00");
        s.ticksUntil(*second, [&] { return second->closed(); }, 5);
        ASSERT_TRUE(second->closed()) << second->edMessage.toStdString();
        EXPECT_DOUBLE_EQ(second->amounts.dAmtPaid, 8);
        EXPECT_EQ(s.cardRequests(), 2);
    }
}

namespace {

// A docket line of the lane's docket (an item, or its card surcharge).
void addLine(SerialLane& s, double price, const QString& code)
{
    pos::DocketLine line;
    line.coyCode = 1;
    line.slipNo = int(s.lane.slipNo);
    line.slipCoy = pos::docketKey(s.lane.slipNo, 1);
    line.matCode = code;
    line.saleDesc = code;
    line.netPrice = line.unitPrice = price;
    line.noItems = 1;
    s.lane.records.appendLine(line);
}

// Both kinds of serial terminal, one of which has a reversal: a request of
// the screen is left without a result (TwoWay: the window runs out; VXLink:
// its status is never answered) and the screen closed; the terminal
// answers it only once `answering` is set (TwoWay: the test sends it).
struct HeldTerminal {
    explicit HeldTerminal(const Variant& v) : s(v)
    {
        s.terminal.respond = [this](const QByteArray& p) -> Chunks {
            if (!s.variant.vx) {
                if (p.startsWith("TR") && reversalsAnswered)
                    return {result(s.variant, "APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
                return {twoWayMessage("DENTER PIN")};
            }
            const QByteArray id = p.split(',').value(1);
            if (!p.startsWith("RS"))
                return {};
            return answering ? Chunks{vxReply("RS", id, "00", "APPROVED")} : Chunks{};
        };
    }
    // "To pinpad" on the screen, no result, "Cancel".
    void leaveUnknown(EftposTender& screen, const QString& card)
    {
        s.toPinpad(screen, card);
        if (s.variant.vx)
            s.ticksUntil(screen, [&] { return !screen.timerActive(); }, 10);
        else
            s.silentTicksUntil(screen, [&] { return !screen.timerActive(); }, 100);
        screen.Button13Click();
        ASSERT_TRUE(screen.closed());
        EXPECT_FALSE(screen.amounts.bAccept);
    }
    // The terminal approves the request it holds.
    void approveLate(EftposTender& screen, const std::function<bool()>& done)
    {
        if (s.variant.vx) {
            answering = true;
            s.ticksUntil(screen, done, 8);
        } else {
            s.terminal.send(result(s.variant, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
            pumpUntil(done);
            s.terminal.settle();
        }
    }
    // Card requests of every kind the terminal was sent (TwoWay refunds and
    // reversals both begin "TR").
    int requests(const char* prefix) const
    {
        int n = 0;
        for (const QByteArray& r : s.terminal.requests)
            n += r.startsWith(prefix) ? 1 : 0;
        return n;
    }
    SerialLane s;
    bool answering = false;
    bool reversalsAnswered = false;
};

} // namespace

// Regression: a refund left without a result by a closed screen and approved
// on the next screen of its docket was taken as a charge: "To tender:
// $-24.60. Tendered: $12.30", and "No" to the refund question stored +12.30
// paid while the card gave 12.30 back.  The ledger keeps its sign.
TEST(SerialTenders, ARefundApprovedAfterItsScreenClosedIsTakenWithItsSign)
{
    for (const Variant& v : {kPlain, kVxLink}) {
        SCOPED_TRACE(v.eftProv);
        HeldTerminal t(v);
        {
            auto first = refundScreen(t.s);
            t.leaveUnknown(*first, "-12.30");
        }
        auto second = refundScreen(t.s);
        t.s.toPinpad(*second, "-12.30");
        t.approveLate(*second, [&] { return second->closed(); });
        ASSERT_TRUE(second->closed()) << second->amounts.Label4.toStdString() << " | "
                                      << second->edMessage.toStdString() << " | " << second->amounts.dAmtPaid;
        EXPECT_TRUE(second->amounts.bAccept);
        EXPECT_DOUBLE_EQ(second->amounts.dAmtPaid, -12.3) << "the card gave the money back";
        EXPECT_EQ(t.requests(v.vx ? "RF" : "TR"), 1) << "the refund went out once";
        const auto header = t.s.lane.records.header(t.s.lane.slipNo);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->saleType, Tender::Eftpos);
        EXPECT_DOUBLE_EQ(header->tendered, -12.3);
    }
}

// Regression: a credit-card purchase with its surcharge (10.00 + 0.20) was
// left without a result and its screen closed, taking the surcharge off; the
// docket's EFTPOS screen then took the late 10.20 approval against 10.00.
// An approval is this tender's only while the docket is as it was when the
// request went out: otherwise it is reversed where the terminal can, and
// else the cashier is told it stays charged and by how much.
TEST(SerialTenders, AHeldApprovalOfADocketChangedSinceIsReversedOrSaidToStayCharged)
{
    for (const Variant& v : {kPlain, kVxLink}) {
        SCOPED_TRACE(v.eftProv);
        HeldTerminal t(v);
        data::createCatalogueTable(t.s.lane.dataDir, *data::schema::findTable("SalesDet.dbf"), false);
        addLine(t.s, 10, "TEA");
        addLine(t.s, 0.2, "SURCHARGE");
        {
            auto first = t.s.screen(10.2, Tender::CreditCard);
            t.leaveUnknown(*first, "10.20");
        }
        addLine(t.s, -0.2, "SURCHARGE");   // the surcharge taken off
        t.reversalsAnswered = true;
        auto second = t.s.screen(10);
        t.s.toPinpad(*second, "10.00");
        const QString slip = QString::number(t.s.lane.slipNo, 'f', 0);
        const QString told = v.vx ? QStringLiteral("Docket %1's card payment of $10.20 was approved after its tender "
                                                   "closed. The terminal has no reversal: it stays charged. Refund it "
                                                   "to the customer.")
                                        .arg(slip)
                                  : QStringLiteral("Docket %1's card payment of $10.20 was reversed.").arg(slip);
        t.approveLate(*second, [&] { return t.s.lane.dialogs.texts().contains(told); });
        EXPECT_TRUE(t.s.lane.dialogs.texts().contains(told)) << t.s.lane.dialogs.texts().join('|').toStdString();
        EXPECT_FALSE(second->closed());
        EXPECT_DOUBLE_EQ(second->amounts.dAmtPaid, 0) << "not this docket's payment as it stands";
        if (!v.vx) {
            ASSERT_EQ(t.requests("TR"), 1);
            EXPECT_EQ(t.s.terminal.requests.last(), "TR001000000001020000000000000000000000000");
        }
    }
}

// Regression: a held request whose mark could not be read was taken as none
// (said only in the trace file) and the next purchase went out over it while
// the terminal might still have had it.  It is set aside, shown to the
// cashier, and nothing goes out until the cashier says the terminal is idle.
TEST(SerialTenders, AnUnreadableHeldRequestIsShownAndHoldsUpTheNextPurchase)
{
    for (const Variant& v : {kPlain, kVxLink}) {
        SCOPED_TRACE(v.eftProv);
        SerialLane s(v);
        if (v.vx)
            s.terminal.respond = [&s](const QByteArray& p) { return s.vx(p); };
        // A mark of the build before, cut short.
        const QString mark = s.lane.programDir + (v.vx ? "/VxLinkRequest.jnl" : "/TwoWayRequest.jnl");
        QFile f(mark);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BRCARDRQ\x01{\"kind\":\"purch");
        f.close();
        auto screen = s.screen(10);
        const QStringList shown = s.lane.dialogs.texts();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().startsWith("The lane's record of its last card request could not be read"))
            << shown.join('|').toStdString();
        EXPECT_TRUE(QFile::exists(mark + ".damaged")) << "kept aside";
        s.lane.dialogs.answer(platform::Answer::No, HeldText::damagedQuestion());
        s.toPinpad(*screen, "10.00");
        EXPECT_EQ(s.cardRequests(), 0) << "nothing while the terminal may have the unreadable request";
        EXPECT_TRUE(screen->amounts.toPinpadEnabled);
        // A screen opened again still holds it.
        screen.reset();
        screen = s.screen(10);
        s.lane.dialogs.answer(platform::Answer::Yes, HeldText::damagedQuestion());
        s.approveNext();
        s.toPinpad(*screen, "10.00");
        s.ticksUntil(*screen, [&] { return screen->closed(); }, 8);
        ASSERT_TRUE(screen->closed()) << screen->edMessage.toStdString();
        EXPECT_EQ(s.cardRequests(), 1);
        EXPECT_DOUBLE_EQ(screen->amounts.dAmtPaid, 10);
    }
}

TEST(VxLinkProtocol, ARequestIdIsNeverZero)
{
    // Regression: the id was twice a draw below 10000, so a draw of 0 gave
    // the id 0, which a second "To pinpad" did not wait on.
    for (const quint32 draw : {0u, 1u, 9998u, 9999u, 10000u, 19998u, 0xffffffffu}) {
        const int id = vxlink::requestIdFor(draw);
        EXPECT_NE(id, 0) << draw;
        EXPECT_NE(id, 1) << "the reprint's id";
        EXPECT_EQ(id % 2, 0) << draw;
        EXPECT_LT(id, 20000) << draw;
    }
}

} // namespace serial_links_test
