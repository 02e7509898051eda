// The EFTPOS tender screen's card half with the lane's real provider
// against a simulated terminal per network provider, over the real
// transport: DPS XML and NITRO and SmartLink frames on loopback TCP, the NZ
// EFTPOS client as a separate process on an exchange folder, SmartConnect
// through HTTPS with a test CA.  The lane's waits step on the FakeClock;
// only loopback traffic is waited for (pumpUntil).
#include "eftpos_lane_fixture.h"
#include "eftpos_rigs.h"
#include "payment/HeldRequest.h"
#include "payment/nzeftpos/NzEftposLinks.h"
#include "platform/LaneIdentity.h"
#include "tender/forms/TenderForms.h"

#include "../payment/https_test_server.h"
#include "../payment/main_menu_host.h"
#include "data/LaneProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eftpos_links_test {

using namespace brindle;
using namespace brindle::payment;
using brindle::testing::FakeClock;
using brindle::testing::HttpsTestServer;
using brindle::testing::NzEftposClient;
using brindle::testing::NzScript;
using brindle::testing::PosDataFolder;
using brindle::testing::pumpEvents;
using brindle::testing::pumpUntil;
using brindle::testing::ScriptedDialogs;
using brindle::testing::TcpTerminal;

using namespace brindle::testing::eftpos_rigs;

namespace {

class EftposLinks : public ::testing::TestWithParam<std::string> {
protected:
    std::unique_ptr<EftposTender> start(Answer answer, double total = 10, const QString& card = "10.00")
    {
        rig = makeRig(GetParam());
        rig->prepare(lane, answer);
        auto s = lane.screen(rig->eftProv(), rig->ocxLoc(), rig->merchId(), total);
        EXPECT_TRUE(s->bEFTPOSOn);
        s->amounts.setText(1, card);
        s->BitBtn3Click();
        EXPECT_TRUE(rig->waitForRequest(lane));
        return s;
    }
    // Steps the poll until the screen closes or the time runs out.
    void runFor(EftposTender& s, qint64 ms)
    {
        pumpEvents(5);
        for (qint64 t = 0; t < ms && !s.closed(); t += rig->intervalMs()) {
            lane.clock.advance(rig->intervalMs());
            QCoreApplication::processEvents();
        }
    }
    // Lets a terminal's answer arrive (real time for the other process or
    // thread; the lane's clock moves a tick at a time).
    bool settle(EftposTender& s, const std::function<bool()>& done)
    {
        return lane.settle([&] { return done() || s.closed(); }, rig->intervalMs());
    }

    LinkLane lane;
    std::unique_ptr<Rig> rig;
};

class EftposStandingLinks : public EftposLinks {};

// The question "To pinpad" asks while the lane's ledger holds a purchase of
// 10.00 of the docket that has no result.
QString heldQuestion(double slipNo, const QString& amount = "10.00")
{
    return QStringLiteral("The terminal has given no result for the purchase of $%1 for docket %2.\n"
                          "Check the terminal: send this payment only if it shows that request was not approved.\n"
                          "Send this payment?")
        .arg(amount, QString::number(slipNo, 'f', 0));
}

} // namespace

TEST_P(EftposLinks, ApprovalPaysTheTender)
{
    auto s = start(Answer::Approve);
    settle(*s, [&] { return s->closed(); });
    EXPECT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bAccept);
    EXPECT_TRUE(s->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    EXPECT_EQ(lane.records.header(lane.slipNo)->saleType, "EFTPOS");
    EXPECT_EQ(rig->cardRequests(), 1);
    if (GetParam() == "NzEftpos") {
        // The client's card receipt went to the lane's receipt printer.
        ASSERT_FALSE(lane.printers.driver().jobs.empty());
        EXPECT_EQ(lane.printers.driver().jobs[0].printer, "Receipt");
        EXPECT_TRUE(brindle::testing::pdfText(lane.printers.driver().jobs[0].pdf).contains("CARD RECEIPT"));
    }
}

TEST_P(EftposLinks, DeclineLeavesTheTenderOpenAndUnpaid)
{
    auto s = start(Answer::Decline);
    settle(*s, [&] { return s->amounts.toPinpadEnabled && !s->timerActive(); });
    EXPECT_FALSE(s->closed());
    EXPECT_FALSE(s->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
    EXPECT_TRUE(s->amounts.toPinpadEnabled);
    EXPECT_EQ(lane.records.header(lane.slipNo)->saleType, "");
}

TEST_P(EftposLinks, NoAnswerGivesUpWithAMessageAndNothingPaid)
{
    auto s = start(Answer::Silent);
    runFor(*s, rig->giveUpMs());
    EXPECT_FALSE(s->closed());
    EXPECT_EQ(s->edMessage, rig->giveUpText());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
    EXPECT_FALSE(s->amounts.bTranOk);
    EXPECT_TRUE(s->amounts.toPinpadEnabled);
    EXPECT_EQ(rig->cardRequests(), 1) << "the purchase is never sent again by itself";
}

TEST_P(EftposLinks, GarbledReplyIsNeverAnApproval)
{
    auto s = start(Answer::Garbled);
    // SmartConnect's service answers from a thread of its own: its one
    // answer is waited for.  Elsewhere the garbage is waited for before the
    // polls that read it.  Regression: under load the NZ EFTPOS client's
    // garbage came after answerNow() and hid the approval.
    if (GetParam() == "SmartConnect")
        settle(*s, [&] { return !s->timerActive(); });
    else
        ASSERT_TRUE(rig->waitForReply(lane));
    for (int k = 0; k < 5; ++k)
        lane.step(rig->intervalMs());
    EXPECT_FALSE(s->closed());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
    EXPECT_FALSE(s->amounts.bTranOk);
    if (GetParam() == "SmartConnect") {
        // One post, one answer, and that cannot be read: the purchase may
        // have gone through.  Regression: it read "Something wrong with the
        // response" / "Try again?", inviting a second charge.
        EXPECT_EQ(s->edMessage, EftposText::ResultUnknown1);
        EXPECT_EQ(s->edMessage2, EftposText::ResultUnknown2);
        return;
    }
    // The garbage was dropped: the wait goes on, and a real answer after
    // it still counts.
    EXPECT_TRUE(s->timerActive());
    rig->answerNow(true);
    settle(*s, [&] { return s->closed(); });
    EXPECT_TRUE(s->closed());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
}

TEST_P(EftposStandingLinks, DuplicateApprovalCountsOnce)
{
    // A part of the total on the card, so a second count would show.
    auto s = start(Answer::Duplicate, 20, "10.00");
    settle(*s, [&] { return s->amounts.dAmtPaid != 0; });
    // The second answer is there before the polls that must not count it;
    // without this wait a slow NZ EFTPOS client wrote it after the last.
    ASSERT_TRUE(rig->waitForReply(lane));
    for (int k = 0; k < 10; ++k)
        lane.step(rig->intervalMs());
    pumpEvents(100);
    for (int k = 0; k < 5; ++k)
        lane.step(rig->intervalMs());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    EXPECT_FALSE(s->closed());
}

// Asked after a lost link, a terminal gives its last transaction: this
// docket's only when the answer names the docket (DPS TxnRef); another
// docket's approval, or one that names none (NITRO, NZ EFTPOS), leaves the
// result unknown.  Regression: the previous customer's approval paid the
// sale when the purchase had never reached the terminal.
TEST_P(EftposStandingLinks, LinkLostMidTransactionTakesOnlyThisDocketsLastTransaction)
{
    for (const bool thisDocket : {true, false}) {
        SCOPED_TRACE(thisDocket ? "last transaction of this docket" : "last transaction of the docket before");
        auto s = start(Answer::Silent);
        rig->loseLink(lane, thisDocket);
        if (auto* nz = dynamic_cast<NzRig*>(rig.get())) {
            // The client is gone: the lane waits its answer limit, then asks
            // for the last transaction, which the restarted client answers.
            runFor(*s, nzeftpos::kAnswerLimitMs + 1000);
            ASSERT_TRUE(nz->restart);
            nz->client = std::make_unique<NzEftposClient>(nz->folder, *nz->restart);
        }
        settle(*s, [&] { return s->closed() || !s->timerActive(); });
        if (rig->answerNamesDocket() && thisDocket) {
            EXPECT_TRUE(s->closed());
            EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
        } else {
            EXPECT_FALSE(s->closed());
            EXPECT_EQ(s->edMessage, EftposText::ResultUnknown1);
            EXPECT_EQ(s->edMessage2, EftposText::ResultUnknown2);
            EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
            EXPECT_FALSE(s->amounts.bTranOk);
        }
        EXPECT_EQ(rig->cardRequests(), 1) << "the purchase is never sent again by itself";
        s.reset();
        rig.reset();
        // The next case is a lane of its own: no request held from this one.
        QFile::remove(lane.programDir + "/" + HeldRequestFile::kLedger);
    }
}

TEST_P(EftposStandingLinks, LateApprovalAfterCancelIsReversedOrKept)
{
    auto s = start(Answer::Silent);
    s->Button13Click();
    ASSERT_FALSE(s->closed());
    rig->reversalAnswer(true);
    rig->answerNow(true);
    settle(*s, [&] { return s->closed(); });
    ASSERT_TRUE(s->closed());
    if (rig->hasReversal()) {
        EXPECT_FALSE(s->amounts.bAccept);
        EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
        EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::reversed(10)));
    } else {
        EXPECT_TRUE(s->amounts.bAccept);
        EXPECT_TRUE(s->amounts.bTranOk);
        EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
        EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::keptPaid(10)));
    }
}

// Regression: a second "Cancel" (or Escape) closed the screen while the
// terminal still held the purchase, so its late approval was neither
// reversed nor recorded.
TEST_P(EftposStandingLinks, SecondCancelStillWaitsForTheTerminalsAnswer)
{
    auto s = start(Answer::Silent);
    s->Button13Click();
    s->Button13Click();
    s->Button13Click();
    ASSERT_FALSE(s->closed()) << "the terminal holds the purchase";
    EXPECT_TRUE(s->cancelPending);
    rig->reversalAnswer(true);
    rig->answerNow(true);
    settle(*s, [&] { return s->closed(); });
    ASSERT_TRUE(s->closed());
    if (rig->hasReversal())
        EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::reversed(10)));
    else
        EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::keptPaid(10)));
}

// Regression: the screen's own give-up (NITRO, SmartLink) offered "To
// pinpad" as after a decline while the first purchase was still awaited: a
// second purchase went out, the first one's late approval was taken for it
// and the second's dropped.  Now the result is unknown, and a later answer
// to the first is never taken for another.
TEST_P(EftposStandingLinks, GiveUpLeavesTheResultUnknownAndALateAnswerUnclaimed)
{
    if (GetParam() == "Dps" || GetParam() == "NzEftpos")
        GTEST_SKIP() << "gives up by its own rules (NoAnswerGivesUpWithAMessageAndNothingPaid)";
    auto s = start(Answer::Silent);
    runFor(*s, rig->giveUpMs());
    EXPECT_EQ(s->edMessage, EftposText::ResultUnknown1);
    EXPECT_EQ(s->edMessage2, EftposText::ResultUnknown2);
    EXPECT_FALSE(s->timerActive());
    // The first purchase is approved late; the cashier, having checked the
    // terminal, says it was not approved and tries again; the second is
    // declined.
    rig->answerNow(true);
    pumpEvents(50);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0) << "the late answer is not this screen's any more";
    auto* tcp = dynamic_cast<TcpRig*>(rig.get());
    ASSERT_NE(tcp, nullptr);
    tcp->answer = Answer::Decline;
    lane.dialogs.answer(platform::Answer::Yes, heldQuestion(lane.slipNo));
    s->BitBtn3Click();
    ASSERT_TRUE(pumpUntil([&] { return rig->cardRequests() == 2; }));
    settle(*s, [&] { return !s->timerActive(); });
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
    EXPECT_FALSE(s->closed());
}

// The providers with a standing link to the terminal (SmartConnect has one
// post and one answer per request: SmartConnectTender below).
INSTANTIATE_TEST_SUITE_P(Providers, EftposStandingLinks, ::testing::Values("Dps", "NzEftpos", "Nitro", "SmartLink"),
                         [](const auto& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Providers, EftposLinks,
                         ::testing::Values("Dps", "NzEftpos", "Nitro", "SmartLink", "SmartConnect"),
                         [](const auto& info) { return info.param; });

TEST(SmartConnectTender, LateApprovalAfterCancelIsKeptAsPaid)
{
    LinkLane lane;
    SmartConnectRig rig;
    rig.serve(lane, R"({"data":{"TransactionResult":"OK-ACCEPTED"}})", 300);
    auto s = lane.screen("SmartConnect", rig.ocxLoc(), {});
    s->amounts.setText(1, "10.00");
    s->BitBtn3Click();
    ASSERT_TRUE(s->timerActive());
    s->Button13Click();
    EXPECT_FALSE(s->closed());
    pumpUntil([&] { return s->closed(); }, 5000);
    ASSERT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bTranOk);
    EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::keptPaid(10)));
    ASSERT_EQ(rig.server->requests().size(), 1u);
    const QByteArray body = rig.server->requests()[0].body;
    EXPECT_TRUE(body.contains("TransactionType=Card.Purchase&AmountTotal=1000")) << body.toStdString();
}

// Regression: an approval with a "Status" beside it showed "TRY AGAIN?"
// and offered "To pinpad" again: the card charged, the sale unpaid and a
// second charge invited.  An approval the terminal made offline is
// recorded; beside a status that puts it in doubt the result is unknown.
TEST(SmartConnectTender, AnApprovalBesideAStatusIsNeverATryAgain)
{
    const struct {
        const char* status;
        bool recorded;
    } cases[] = {{"OFFLINE", true}, {"REVERSAL_PENDING", false}, {"NOT_LOGGED_ON", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        LinkLane lane;
        SmartConnectRig rig;
        const QByteArray body =
            QByteArray(R"({"data":{"TransactionResult":"OK-ACCEPTED","Status":")") + c.status + "\"}}";
        rig.serve(lane, body, 0);
        auto s = lane.screen("SmartConnect", rig.ocxLoc(), {});
        s->amounts.setText(1, "10.00");
        s->BitBtn3Click();
        ASSERT_TRUE(pumpUntil([&] { return s->closed() || !s->timerActive(); }, 5000));
        EXPECT_NE(s->edMessage2, "TRY AGAIN?");
        EXPECT_EQ(s->closed(), c.recorded);
        if (c.recorded) {
            EXPECT_TRUE(s->amounts.bTranOk);
            EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
        } else {
            EXPECT_EQ(s->edMessage, EftposText::ResultUnknown1);
            EXPECT_EQ(s->edMessage2, EftposText::ResultUnknown2);
            EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
        }
    }
}

// ---- provider-specific exchanges ----

namespace {

struct DpsLane {
    DpsLane()
    {
        config = brindle::testing::writeDpsConfig(lane.programDir, terminal.port());
        terminal.respond = [this](const QByteArray& r) { return respond ? respond(r) : QByteArray(); };
    }
    std::unique_ptr<EftposTender> screen(double total = 10)
    {
        auto s = lane.screen("Payment Express", config, "LANE1", total);
        s->amounts.setText(1, QString::number(total, 'f', 2));
        return s;
    }
    bool received(const char* text)
    {
        return pumpUntil([&] {
            for (const QByteArray& r : terminal.requests)
                if (r.contains(text))
                    return true;
            return false;
        });
    }
    LinkLane lane;
    TcpTerminal terminal{TcpTerminal::Framing::DpsXml};
    std::function<QByteArray(const QByteArray&)> respond;
    QString config;
};

} // namespace

TEST(DpsTender, SignatureQuestionWithYesAndNoButtons)
{
    DpsLane d;
    d.respond = [](const QByteArray& r) -> QByteArray {
        if (r.contains("<TxnType>Purchase"))
            return brindle::testing::dpsResult("SIGNATURE REQD");
        if (r.contains("<Button>Yes"))
            return brindle::testing::dpsResult("SIG ACCEPTED");
        return {};
    };
    auto s = d.screen();
    s->BitBtn3Click();
    ASSERT_TRUE(pumpUntil([&] { return s->yesVisible; }));
    EXPECT_TRUE(s->noVisible);
    EXPECT_TRUE(s->bSigReq);
    EXPECT_FALSE(s->cancelEnabled);
    EXPECT_EQ(d.lane.records.header(d.lane.slipNo)->linkCode, "SIG");
    s->Button18Click();
    EXPECT_FALSE(s->yesVisible);
    ASSERT_TRUE(d.received("<Button>Yes</Button>"));
    ASSERT_TRUE(pumpUntil([&] { return s->closed(); }));
    EXPECT_TRUE(s->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
}

TEST(DpsTender, ManualEntryAfterThePinpadOffersIt)
{
    DpsLane d;
    d.respond = [](const QByteArray& r) -> QByteArray {
        return r.contains("<TxnType>Purchase") ? brindle::testing::dpsDisplay("SWIPE CARD", "OR KEY", "", "Manual")
                                               : QByteArray();
    };
    auto s = d.screen();
    s->BitBtn3Click();
    ASSERT_TRUE(pumpUntil([&] { return s->manualVisible; }));
    EXPECT_EQ(s->edMessage2, "OR KEY");
    d.lane.dialogs.answer(platform::Answer::Ok, EftposText::ManualQuestion);
    s->Button17Click();
    EXPECT_TRUE(d.received("<Button>Manual</Button>"));
    EXPECT_TRUE(s->timerActive());
}

TEST(DpsTender, CardRefundIsSent)
{
    DpsLane d;
    d.respond = [](const QByteArray& r) -> QByteArray {
        return r.contains("<TxnType>Refund") ? brindle::testing::dpsResult("ACCEPTED", "00", "1") : QByteArray();
    };
    auto s = std::make_unique<EftposTender>(d.lane.provider, d.lane.records, d.lane.programDir);
    s->amounts.sPayType = Tender::Eftpos;
    s->amounts.bIsRefund = true;
    s->amounts.dRefundAmt = -12.5;
    s->amounts.dTotal = 12.5;
    s->dCurrSlipNo = d.lane.slipNo;
    s->settings = {1, "Payment Express", d.config, "LANE1", false, ""};
    s->FormActivate();
    s->amounts.setText(1, "12.50");
    s->BitBtn3Click();
    ASSERT_TRUE(d.received("<TxnType>Refund</TxnType>"));
    EXPECT_TRUE(d.terminal.requests.last().contains("<AmountRefund>12.50</AmountRefund>"));
}

TEST(DpsTender, LastReceiptOutsideAPaymentPaysNothing)
{
    DpsLane d;
    // The client answers the reprint with the last sale's approval too.
    d.respond = [](const QByteArray& r) -> QByteArray {
        return r.contains("LastReceipt") ? brindle::testing::dpsResult("ACCEPTED", "00", "1").replace(
                                               "</Message>", "<Success>1</Success></Message>")
                                         : QByteArray();
    };
    auto s = d.screen();
    s->AdvSmoothButton13Click();
    ASSERT_TRUE(pumpUntil([&] { return s->bReprinted; }));
    EXPECT_FALSE(s->bReprint);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0) << "an earlier sale's approval is not this tender's";
    EXPECT_FALSE(s->closed());
}

TEST(DpsTender, InterruptedSignatureIsAskedForFirst)
{
    DpsLane d;
    pos::editDocketHeader(d.lane.records, d.lane.slipNo, [](pos::DocketHeader& h) { h.linkCode = "SIG"; });
    const QString slip = QString::number(d.lane.slipNo);
    // Nothing typed over the prefilled amount: the question is asked at
    // activation and the pinpad stays off until its answer (held back by
    // the client until the test has looked).
    auto s = d.lane.screen("Payment Express", d.config, "LANE1");
    EXPECT_TRUE(d.received("LastReceipt"));
    EXPECT_FALSE(s->amounts.toPinpadEnabled);
    d.terminal.send(brindle::testing::dpsResult("SIG ACCEPTED", {}, {}, slip));
    ASSERT_TRUE(pumpUntil([&] { return s->closed(); }));
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10) << "the docket's signed payment settles it";
}

// Regression: a cash-out of -5 on a 10.00 sale charged the card 5.00 and
// closed the sale as paid in full; a card amount of -10 asked the terminal
// for 10.00 and recorded -10.00.
TEST(DpsTender, NegativeAmountsNeverReachTheTerminal)
{
    const struct {
        int field;
        const char* text;
    } cases[] = {{3, "-5"}, {1, "-10.00"}, {3, "-0.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DpsLane d;
        auto s = d.screen();
        s->amounts.setText(c.field, c.text);
        s->BitBtn3Click();
        pumpEvents(30);
        EXPECT_TRUE(d.terminal.requests.isEmpty());
        EXPECT_FALSE(s->timerActive());
        EXPECT_EQ(d.lane.dialogs.texts().value(0), QStringLiteral("'%1' is not 0 or more.").arg(c.text));
    }
    // The "-1" key of the pad on the cash-out field makes it negative too.
    DpsLane d;
    auto s = d.screen();
    s->amounts.focus(3);
    s->amounts.setText(3, "0");
    s->amounts.NumberBtnClick(11);
    ASSERT_TRUE(s->amounts.CashOutEdit.startsWith('-')) << s->amounts.CashOutEdit.toStdString();
    s->BitBtn3Click();
    pumpEvents(30);
    EXPECT_TRUE(d.terminal.requests.isEmpty());
}

// Regression: the approval recorded what the card field held when it came,
// not what the terminal had been asked for.
TEST(DpsTender, TheApprovalRecordsWhatTheTerminalWasAskedFor)
{
    DpsLane d;
    auto s = d.screen(30);
    s->amounts.setText(1, "10.00");
    s->BitBtn3Click();
    ASSERT_TRUE(d.received("<TxnType>Purchase"));
    EXPECT_TRUE(d.terminal.requests.last().contains("<AmountPurchase>10.00</AmountPurchase>"));
    s->amounts.setText(1, "25.00");   // typed while the terminal has it
    d.terminal.send(brindle::testing::dpsResult("ACCEPTED", "00", "1"));
    ASSERT_TRUE(pumpUntil([&] { return s->amounts.dAmtPaid != 0; }));
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
}

// The signature check a docket left unanswered is settled by the client's
// last transaction only when that names the docket.
TEST(DpsTender, InterruptedSignatureOfAnotherDocketIsResultUnknown)
{
    DpsLane d;
    pos::editDocketHeader(d.lane.records, d.lane.slipNo, [](pos::DocketHeader& h) { h.linkCode = "SIG"; });
    const QString before = QString::number(d.lane.slipNo - 1);
    d.respond = [&](const QByteArray& r) -> QByteArray {
        return r.contains("LastReceipt") ? brindle::testing::dpsResult("SIG ACCEPTED", {}, {}, before) : QByteArray();
    };
    auto s = d.screen();
    EXPECT_TRUE(d.received("LastReceipt"));
    ASSERT_TRUE(pumpUntil([&] { return s->edMessage == EftposText::ResultUnknown1; }));
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
    EXPECT_FALSE(s->closed());
}

TEST(NitroTender, PrintRequestsGoToTheReceiptPrinterAndAreAcknowledged)
{
    LinkLane lane;
    TcpTerminal terminal(TcpTerminal::Framing::Nitro);
    terminal.respond = [](const QByteArray& body) -> QByteArray {
        if (!body.startsWith("M0"))
            return {};
        return brindle::testing::nitroFrame("3RCUSTOMER COPY\nAPPROVED")
               + brindle::testing::nitroResult('1', "08", "SIGN RECEIPT")
               + brindle::testing::nitroStatus("20", "SIG ACCEPTED");
    };
    QTemporaryDir folder;
    auto s = lane.screen("NITRO", brindle::testing::writeNitroConfig(folder.path()), QString::number(terminal.port()));
    s->amounts.setText(1, "10.00");
    s->BitBtn3Click();
    ASSERT_TRUE(pumpUntil([&] { return s->closed(); }));
    EXPECT_TRUE(s->bSigReq);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    ASSERT_TRUE(pumpUntil([&] { return terminal.requests.size() == 2; }));
    EXPECT_EQ(terminal.requests[1], "3 ");
    ASSERT_EQ(lane.printers.driver().jobs.size(), 1u);
    EXPECT_EQ(lane.printers.driver().jobs[0].printer, "Receipt");
    EXPECT_TRUE(brindle::testing::pdfText(lane.printers.driver().jobs[0].pdf).contains("CUSTOMER COPY"));
}

namespace {

// An NZ EFTPOS client of that behaviour, and a purchase of 10.00 written
// for it.
struct NzClientLane {
    explicit NzClientLane(NzScript::Behaviour behaviour) : folder(lane.root.path() + "/exchange")
    {
        QDir().mkpath(folder);
        NzScript script;
        script.behaviour = behaviour;
        client = std::make_unique<NzEftposClient>(folder, script);
        s = lane.screen("NZEFTPOS", folder + "/", {});
        s->amounts.setText(1, "10.00");
        s->BitBtn3Click();
    }
    // Polls while the client keeps the purchase busy until the screen gives
    // its result up ("Result unknown."), then "Cancel".
    void leaveResultUnknown()
    {
        const int ticks = int((nzeftpos::kAnswerLimitMs + nzeftpos::kRecoveryLimitMs) / 150) + 10;
        for (int k = 0; k < ticks && s->edMessage != EftposText::ResultUnknown1; ++k)
            lane.clock.advance(150);
        ASSERT_EQ(s->edMessage, EftposText::ResultUnknown1);
        s->Button13Click();
        ASSERT_TRUE(s->closed());
    }

    LinkLane lane;
    QString folder;
    std::unique_ptr<NzEftposClient> client;
    std::unique_ptr<EftposTender> s;
};

} // namespace

TEST(NzEftposTender, ClientThatNeverTakesTheRequest)
{
    NzClientLane nz(NzScript::Behaviour::NeverTake);
    auto& lane = nz.lane;
    auto& s = nz.s;
    const QString& folder = nz.folder;
    EXPECT_TRUE(QFile::exists(folder + "/TXN.INP"));
    for (int k = 0; k <= nzeftpos::kTakeLimitMs / 150; ++k)
        lane.clock.advance(150);
    EXPECT_EQ(s->edMessage, "NZEFTPOS offline");
    EXPECT_EQ(s->edMessage2, "Accept manual payment?");
    EXPECT_FALSE(QFile::exists(folder + "/TXN.INP")) << "withdrawn, so it can never go through later";
    EXPECT_TRUE(s->amounts.toPinpadEnabled);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
    // Still watched for a while (the client may have read it just before),
    // then let go.
    EXPECT_TRUE(s->timerActive());
    for (int k = 0; k <= nzeftpos::kAnswerLimitMs / 150 && s->timerActive(); ++k)
        lane.clock.advance(150);
    EXPECT_FALSE(s->timerActive());
    EXPECT_EQ(s->edMessage, "NZEFTPOS offline");
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
}

// Regression: a request withdrawn after 10 s that the client had read the
// moment before was charged, and its approval ignored.
TEST(NzEftposTender, WithdrawnRequestTheClientHadReadIsStillItsPurchase)
{
    NzClientLane nz(NzScript::Behaviour::ReadBeforeWithdrawal);
    auto& lane = nz.lane;
    auto& s = nz.s;
    const QString& folder = nz.folder;
    NzEftposClient& client = *nz.client;
    // The client has read the request (and not taken it away) before the
    // lane's take limit runs out.  Regression of the test: the limit could
    // run out before the client had read it, which then never answered.
    ASSERT_TRUE(pumpUntil([&] { return client.hasRead(); }));
    ASSERT_TRUE(client.taken().isEmpty() && QFile::exists(folder + "/TXN.INP"));
    for (int k = 0; k <= nzeftpos::kTakeLimitMs / 150 && s->edMessage != "NZEFTPOS offline"; ++k)
        lane.clock.advance(150);
    ASSERT_EQ(s->edMessage, "NZEFTPOS offline");
    EXPECT_FALSE(QFile::exists(folder + "/TXN.INP"));
    // The client works on the request it had read, and approves it; the
    // lane's clock stands until the answer is there.
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.OUT"); }));
    for (int k = 0; k < 20 && !s->closed(); ++k)
        lane.step(150);
    ASSERT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    EXPECT_EQ(client.taken().size(), 1);
}

// Regression: a named pipe where the client's answer goes had the poll of
// the lane's recovery wait on it, mid-tender, until the program was killed.
TEST(NzEftposTender, APipeInTheAnswersPlaceIsNoAnswer)
{
    alarm(60);   // a poll that waits on the pipe ends the program, not the run
    NzClientLane nz(NzScript::Behaviour::TakeAndHang);
    auto& lane = nz.lane;
    auto& s = nz.s;
    ASSERT_TRUE(pumpUntil([&] {
        lane.step(0);
        return QFileInfo::exists(nz.folder + "/TXN.BSY");
    }));
    nz.client->kill();
    for (int k = 0; k <= nzeftpos::kAnswerLimitMs / 150 && s->edMessage != "No answer from NZ EFTPOS."; ++k)
        lane.step(150);
    ASSERT_EQ(s->edMessage, "No answer from NZ EFTPOS.");
    ASSERT_EQ(::mkfifo(QFile::encodeName(nz.folder + "/TXN.OUT").constData(), 0666), 0);
    for (int k = 0; k <= nzeftpos::kRecoveryLimitMs / 150 && s->timerActive(); ++k)
        lane.step(150);
    alarm(0);
    EXPECT_FALSE(s->timerActive());
    EXPECT_EQ(s->edMessage, EftposText::ResultUnknown1);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
    EXPECT_FALSE(s->amounts.bTranOk);
}

namespace {

// Purchases the NZ EFTPOS client took, by their amount in cents.
QList<qint64> purchasesTaken(const NzEftposClient& client)
{
    QList<qint64> cents;
    for (const QByteArray& r : client.taken())
        if (r.startsWith('E') && r.mid(18, 1) == "P")
            cents << r.mid(19, 12).toLongLong();
    return cents;
}

// The docket's next screen of 10.00 on the folder, "To pinpad": it takes
// the approval the client left for the request held before, the client's
// one purchase.  The screen is handed back.
std::unique_ptr<EftposTender> nextScreenTakesTheApproval(LinkLane& lane, const QString& folder,
                                                         const NzEftposClient& client)
{
    auto again = lane.screen("NZEFTPOS", folder + "/", {});
    again->amounts.setText(1, "10.00");
    again->BitBtn3Click();
    for (int k = 0; k < 20 && !again->closed(); ++k)
        lane.step(150);
    EXPECT_TRUE(again->closed()) << again->edMessage.toStdString();
    EXPECT_TRUE(again->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(again->amounts.dAmtPaid, 10);
    EXPECT_EQ(purchasesTaken(client), QList<qint64>{1000}) << "one purchase";
    return again;
}

// A second lane on the same data folder and exchange folder: its own
// docket, provider and tender screen.
struct OtherLane {
    explicit OtherLane(LinkLane& lane) : lane(lane), programDir(lane.root.path() + "/program-b")
    {
        QDir().mkpath(programDir);
        slipNo = lane.records.takeDocketNumber();
        lane.records.appendHeader(pos::DocketHeader::opened(1, slipNo, "102", lane.clock.today()));
    }
    std::unique_ptr<EftposTender> screen(const QString& folder, double total)
    {
        auto s = std::make_unique<EftposTender>(provider, lane.records, programDir);
        s->amounts.sPayType = Tender::Eftpos;
        s->amounts.dTotal = total;
        s->dCurrSlipNo = slipNo;
        s->settings = {1, "NZEFTPOS", folder + "/", {}, false, "Receipt"};
        s->FormActivate();
        return s;
    }
    LinkLane& lane;
    QString programDir;   // its own program folder (and ledger of card requests)
    LaneEftposProvider provider;
    double slipNo = 0;
};

} // namespace

// Two lanes set to one exchange folder.  Regression: lane B's purchase
// began by deleting lane A's unread request; A took the vanished request
// as taken and B's approval as its own (docket A paid by a card that never
// paid it, B's approval gone).  Now B is refused, with the setting to
// change, while A's exchange is in the folder, and each approval pays the
// docket it was asked for.
TEST(NzEftposTender, TwoLanesOnOneFolderNeverTakeEachOthersRequestOrAnswer)
{
    LinkLane lane;
    OtherLane b(lane);
    const QString folder = lane.root.path() + "/exchange";
    QDir().mkpath(folder);
    auto a = lane.screen("NZEFTPOS", folder + "/", {}, 10);
    auto other = b.screen(folder, 25);
    a->amounts.setText(1, "10.00");
    a->BitBtn3Click();
    ASSERT_TRUE(QFile::exists(folder + "/TXN.INP"));
    other->amounts.setText(1, "25.00");
    other->BitBtn3Click();
    const QString inUse = nzeftpos::folderInUseText(nzeftpos::ExchangeFolder(folder + "/").path());
    EXPECT_TRUE(lane.dialogs.texts().contains(inUse)) << lane.dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(other->timerActive());
    // The client comes and works on what is in the folder: A's request.
    NzEftposClient client(folder, NzScript{});
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.OUT"); }));
    for (int k = 0; k < 20 && !a->closed(); ++k)
        lane.step(150);
    ASSERT_TRUE(a->closed());
    EXPECT_DOUBLE_EQ(a->amounts.dAmtPaid, 10);
    EXPECT_DOUBLE_EQ(other->amounts.dAmtPaid, 0);
    EXPECT_EQ(purchasesTaken(client), QList<qint64>{1000});
    // A's screen is closed: B's purchase goes now, and B's approval is B's.
    a->FormClose();
    other->BitBtn3Click();
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.OUT"); }))
        << lane.dialogs.texts().join(" | ").toStdString() << QDir(folder).entryList().join(",").toStdString();
    for (int k = 0; k < 20 && !other->closed(); ++k)
        lane.step(150);
    ASSERT_TRUE(other->closed());
    EXPECT_DOUBLE_EQ(other->amounts.dAmtPaid, 25);
    EXPECT_EQ(purchasesTaken(client), (QList<qint64>{1000, 2500}));
}

// Two lanes on one folder.  Lane A stopped after keeping its purchase in
// its ledger and before writing anything in the folder; lane B's purchase
// then went there (no claim of A's stood in its way), and the client
// approved it after B's screen had closed.  Regression: A's "Last receipt"
// noted B's approval in A's ledger, and A's "To pinpad" took it as A's
// own: docket A recorded as paid by a card that paid docket B.  An answer
// in a folder another lane's claim names is that lane's: A notes and takes
// nothing there, its cashier is asked about its own request, and B's next
// screen takes B's approval.
TEST(NzEftposTender, ARequestThatNeverWentOutNeverTakesAnotherLanesApproval)
{
    LinkLane lane;
    OtherLane b(lane);
    const QString folder = lane.root.path() + "/exchange";
    QDir().mkpath(folder);
    EftposTenderRequest request;
    request.amount = 10;
    request.amountCents = 1000;
    request.slipNo = lane.slipNo;
    request.tenderCode = Tender::Eftpos;
    request.docketCents = 1000;
    HeldRequest kept = HeldRequest::of(request, QString::fromLatin1(HeldRequest::kNzEftpos));
    kept.exchange = nzeftpos::ExchangeFolder(folder + "/").path();
    const HeldRequestFile aLedger(lane.programDir);
    ASSERT_TRUE(aLedger.write(kept));   // as A's "To pinpad" keeps it; A stops there

    NzScript hang;
    hang.behaviour = NzScript::Behaviour::TakeAndHang;
    NzEftposClient client(folder, hang);
    auto other = b.screen(folder, 25);
    other->amounts.setText(1, "25.00");
    other->BitBtn3Click();
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }))
        << lane.dialogs.texts().join(" | ").toStdString();
    other.reset();   // B's screen closes with its purchase at the client
    client.kill();
    brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));

    auto a = lane.screen("NZEFTPOS", folder + "/", {}, 10);
    a->AdvSmoothButton13Click();   // "Last receipt"
    EXPECT_EQ(aLedger.read()->result, HeldRequest::Result::None) << "B's approval is not noted as A's";
    a->amounts.setText(1, "10.00");
    a->BitBtn3Click();
    for (int k = 0; k < 20 && !a->closed(); ++k)
        lane.step(150);
    // B's claim stands: A's request is held back until B's exchange is done.
    EXPECT_TRUE(lane.dialogs.texts().join(" ").contains(QStringLiteral("Another lane is using the NZ EFTPOS folder")))
        << lane.dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(a->amounts.bTranOk) << "docket A is not paid by B's approval";
    EXPECT_DOUBLE_EQ(a->amounts.dAmtPaid, 0);
    EXPECT_TRUE(QFile::exists(folder + "/TXN.OUT")) << "B's approval is still there";
    ASSERT_TRUE(aLedger.read().has_value());
    EXPECT_EQ(aLedger.read()->result, HeldRequest::Result::None);
    a.reset();

    // B's next screen of its docket takes its approval.
    auto again = b.screen(folder, 25);
    again->amounts.setText(1, "25.00");
    again->BitBtn3Click();
    for (int k = 0; k < 20 && !again->closed(); ++k)
        lane.step(150);
    ASSERT_TRUE(again->closed()) << again->edMessage.toStdString();
    EXPECT_TRUE(again->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(again->amounts.dAmtPaid, 25);
    EXPECT_EQ(purchasesTaken(client), QList<qint64>{2500}) << "one purchase";
}

// Regression: lane B's start-up logon cleared the folder between the
// client's approval of lane A's purchase and A's next look: A's approval
// was deleted unread and the charged card never recorded.
TEST(NzEftposTender, AnotherLanesLogonNeverDeletesAnApprovalNotYetRead)
{
    LinkLane lane;
    const QString folder = lane.root.path() + "/exchange";
    QDir().mkpath(folder);
    NzEftposClient client(folder, NzScript{});
    auto a = lane.screen("NZEFTPOS", folder + "/", {}, 10);
    a->amounts.setText(1, "10.00");
    a->BitBtn3Click();
    // The client approves; the lane's clock stands, so A has not looked.
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.OUT"); }));
    brindle::testing::MenuHost menu;
    LaneEftposProvider b;
    b.attach(menu);
    menu.state.iEFTPOSProvNo = kNzEftpos;
    menu.state.sLocStr = folder + "/";
    b.DoLogon();
    EXPECT_EQ(menu.status, nzeftpos::folderInUseText(nzeftpos::ExchangeFolder(folder + "/").path()));
    EXPECT_TRUE(QFile::exists(folder + "/TXN.OUT")) << "A's approval is still there";
    for (int k = 0; k < 20 && !a->closed(); ++k)
        lane.step(150);
    ASSERT_TRUE(a->closed());
    EXPECT_TRUE(a->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(a->amounts.dAmtPaid, 10);
    // Once A's exchange is over, B logs on.
    a->FormClose();
    b.DoLogon();
    EXPECT_TRUE(menu.state.bLoggingOn);
}

// Regression: lane A's screen closed with its purchase at the client
// (A let the folder's lock go); the client approved it; lane B's "To
// pinpad" cleared the folder, and A's approval was deleted unread (A's
// card charged, recorded nowhere).  The folder stays claimed while A's
// ledger holds the request: B is refused, A's next screen takes the
// approval, and then B's purchase goes.
TEST(NzEftposTender, AnotherLaneNeverClearsTheAnswerToARequestItDidNotSend)
{
    NzClientLane nz(NzScript::Behaviour::TakeAndHang);
    auto& lane = nz.lane;
    const QString& folder = nz.folder;
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
    nz.s.reset();   // A's screen closes with the purchase at the client
    nz.client->kill();
    brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));
    OtherLane b(lane);
    auto other = b.screen(folder, 25);
    other->amounts.setText(1, "25.00");
    other->BitBtn3Click();
    EXPECT_TRUE(QFile::exists(folder + "/TXN.OUT")) << "A's approval is still there";
    EXPECT_FALSE(QFile::exists(folder + "/TXN.INP")) << "nothing of B's written";
    const QString inUse = nzeftpos::folderInUseText(nzeftpos::ExchangeFolder(folder + "/").path());
    EXPECT_TRUE(lane.dialogs.texts().contains(inUse)) << lane.dialogs.texts().join(" | ").toStdString();
    // B's main menu clears and writes nothing there either.
    brindle::testing::MenuHost menu;
    LaneEftposProvider bMenu;
    bMenu.attach(menu);
    menu.state.iEFTPOSProvNo = kNzEftpos;
    menu.state.sLocStr = folder + "/";
    platform::Paths bPaths(b.programDir, lane.dataDir);
    platform::setPaths(&bPaths);
    bMenu.DoLogon();
    platform::setPaths(&lane.paths);
    EXPECT_TRUE(QFile::exists(folder + "/TXN.OUT")) << "A's approval is still there";
    EXPECT_EQ(menu.status, inUse);
    // A's next screen of the docket takes the approval.
    ASSERT_TRUE(nextScreenTakesTheApproval(lane, folder, *nz.client)->closed());
    // Settled: the folder is free, and B's purchase goes out.
    other->BitBtn3Click();
    EXPECT_TRUE(QFile::exists(folder + "/TXN.INP")) << lane.dialogs.texts().join(" | ").toStdString();
}

// Regression: tills installed from one image have the program in the same
// folder.  Lane A's purchase was at the client, its screen gone, its claim
// standing; the client approved it.  Lane B of another machine, the program
// in the same folder, took A's claim for a stale one of its own, cleared
// the folder and A's approval was gone unread.  A claim is the lane's by
// its identity: B is refused, and A's next screen takes its approval.  The
// other machine is drawn with a mount namespace of its own.
TEST(NzEftposTender, ALaneOfAnotherMachineWithTheProgramInTheSameFolderLeavesTheClaim)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another machine is drawn with a mount namespace of its own";
    NzClientLane nz(NzScript::Behaviour::TakeAndHang);
    auto& lane = nz.lane;
    const QString& folder = nz.folder;
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
    nz.s.reset();   // A's screen closes with the purchase at the client
    nz.client->kill();
    brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));
    OtherLane b(lane);
    // B's till was installed from the same image: its program folder holds
    // A's files as they were then, at the same path.
    const QString installed = lane.root.path() + "/program-on-b";
    QDir().mkpath(installed);
    ASSERT_TRUE(QFile::copy(QDir(lane.programDir).filePath(platform::LaneIdentity::kFileName),
                            QDir(installed).filePath(platform::LaneIdentity::kFileName)));
    const QString inUse = nzeftpos::folderInUseText(nzeftpos::ExchangeFolder(folder + "/").path());
    const pid_t bMachine = brindle::testing::startLane([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(QFile::encodeName(installed).constData(), QFile::encodeName(lane.programDir).constData(),
                       nullptr, MS_BIND, nullptr)
                   != 0)
            return 90;
        brindle::testing::LaneChecks checks;
        b.programDir = lane.programDir;
        auto other = b.screen(folder, 25);
        other->amounts.setText(1, "25.00");
        other->BitBtn3Click();
        checks.expect(QFile::exists(folder + "/TXN.OUT"), "A's approval is still there");
        checks.expect(!QFile::exists(folder + "/TXN.INP"), "nothing of B's written");
        checks.expect(lane.dialogs.texts().contains(inUse), "B told the folder is in use");
        return checks.failures;
    });
    const std::string result = brindle::testing::laneResult(bMachine);
    if (result == "90 failed checks")
        GTEST_SKIP() << "no namespaces here";
    EXPECT_EQ(result, "done");
    ASSERT_TRUE(nextScreenTakesTheApproval(lane, folder, *nz.client)->closed());
}

// Regression: a lane read the approval in TXN.OUT as its held request's
// without asking whose claim stood: a lane of a build before that had
// cleared the folder (taking the claim for its own by the folder's path)
// and sent its own purchase left its approval, and the lane's next screen
// took it as paying its docket.  The answer is the held request's only
// while the claim standing names it.
TEST(NzEftposTender, AnApprovalIsTakenOnlyWhileTheClaimOfTheHeldRequestStands)
{
    NzClientLane nz(NzScript::Behaviour::TakeAndHang);
    auto& lane = nz.lane;
    const QString& folder = nz.folder;
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
    nz.s.reset();   // A's screen closes with the purchase at the client
    nz.client->kill();
    // The other lane's build clears the folder and claims it as builds
    // before did (its entry's id and the folder's path), and the client
    // approves that lane's purchase.
    for (const char* name : {"TXN.BSY", "TXN.INP", "TXN.OUT", "LANE.REQ"})
        QFile::remove(folder + "/" + name);
    {
        QFile claim(folder + "/" + nzeftpos::kClaimFile);
        ASSERT_TRUE(claim.open(QIODevice::WriteOnly));
        claim.write("OTHERLANESID\n" + QFile::encodeName(QDir(lane.programDir).absolutePath()) + "\n");
    }
    brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));
    auto again = lane.screen("NZEFTPOS", folder + "/", {});
    again->amounts.setText(1, "10.00");
    // Whose answer it is cannot be told: the cashier, who sees the
    // terminal, is asked (and keeps it held).
    lane.dialogs.answer(platform::Answer::No, heldQuestion(lane.slipNo));
    again->BitBtn3Click();
    for (int k = 0; k < 5; ++k)
        lane.step(150);
    EXPECT_TRUE(lane.dialogs.texts().contains(heldQuestion(lane.slipNo)))
        << lane.dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(again->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(again->amounts.dAmtPaid, 0) << "another request's approval pays nothing here";
    EXPECT_TRUE(QFile::exists(folder + "/TXN.OUT")) << "the other lane's approval is left";
    ASSERT_TRUE(HeldRequestFile(lane.programDir).read().has_value()) << "the lane's own request is still held";
}

// Regression: the client held the lane's purchase (TXN.BSY) when the lane
// stopped; the next start's logon deleted the busy mark and the request
// and wrote the logon, and the main menu's poll read the client's approval
// and deleted it, noting nothing: the card charged, recorded nowhere.
// While the ledger holds a request for the folder, the logon writes and
// clears nothing, and the approval settles the docket's next screen.
TEST(NzEftposTender, TheLanesOwnLogonLeavesItsHeldRequestAndTheApproval)
{
    NzClientLane nz(NzScript::Behaviour::TakeAndHang);
    auto& lane = nz.lane;
    const QString& folder = nz.folder;
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
    nz.s.reset();   // the lane stops with the purchase at the client
    nz.client->kill();
    brindle::testing::MenuHost menu;
    LaneEftposProvider next;
    next.attach(menu);
    menu.state.iEFTPOSProvNo = kNzEftpos;
    menu.state.sLocStr = folder + "/";
    menu.state.bEftposOn = true;
    next.ClearOldTXNFiles();
    next.DoLogon();
    EXPECT_TRUE(QFile::exists(folder + "/TXN.BSY")) << "the client's busy mark stays";
    const std::optional<HeldRequest> held = HeldRequestFile(lane.programDir).read();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(menu.status, nzeftpos::heldInFolderText(*held));
    // The client approves the purchase it had; the menu's poll runs on.
    brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));
    for (int k = 0; k < 20; ++k)
        lane.step(150);
    next.ClearOldTXNFiles();
    EXPECT_EQ(HeldRequestFile(lane.programDir).read()->result, HeldRequest::Result::Approved)
        << "the answer is noted in the ledger";
    ASSERT_TRUE(nextScreenTakesTheApproval(lane, folder, *nz.client)->closed());
    EXPECT_FALSE(HeldRequestFile(lane.programDir).read().has_value());
    EXPECT_FALSE(QFile::exists(folder + "/" + nzeftpos::kClaimFile)) << "the claim goes with the request";
    // Settled: the logon goes now.
    next.DoLogon();
    EXPECT_TRUE(menu.state.bLoggingOn);
}

// Regression: docket D's purchase was with the client when D's screen
// closed.  On D's next screen the cashier pressed "Last receipt" to see
// what the terminal did: with the client's approval already there, the
// press cleared the folder (the approval deleted unread) and wrote the
// last-transaction request; with the client still at work on the purchase,
// the request was refused but the reprint's poll ran on, read the approval
// when it came and deleted it, noting nothing.  Either way D's next "To
// pinpad" could not settle the purchase: the card charged 10.00, recorded
// nowhere.  While the ledger holds the request, "Last receipt" clears and
// writes nothing (an approval there is noted in the ledger), and "To
// pinpad" takes the approval.
TEST(NzEftposTender, LastReceiptNeverTakesTheHeldRequestsApproval)
{
    for (const bool approvedBeforeThePress : {true, false}) {
        SCOPED_TRACE(approvedBeforeThePress ? "approved before the press" : "approved after the press");
        NzClientLane nz(NzScript::Behaviour::TakeAndHang);
        auto& lane = nz.lane;
        const QString& folder = nz.folder;
        ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
        nz.s.reset();   // D's screen closes with the purchase at the client
        nz.client->kill();
        const auto approve = [&] {
            brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));
        };
        if (approvedBeforeThePress)
            approve();
        const HeldRequestFile ledger(lane.programDir);
        const std::optional<HeldRequest> held = ledger.read();
        ASSERT_TRUE(held.has_value());

        auto again = lane.screen("NZEFTPOS", folder + "/", {});
        again->AdvSmoothButton13Click();   // "Last receipt"
        EXPECT_FALSE(QFile::exists(folder + "/TXN.INP")) << "no last-transaction request";
        EXPECT_TRUE(lane.dialogs.texts().contains(nzeftpos::heldInFolderText(*held)))
            << lane.dialogs.texts().join(" | ").toStdString();
        EXPECT_FALSE(again->bReprint);
        if (approvedBeforeThePress)
            EXPECT_EQ(ledger.read()->result, HeldRequest::Result::Approved) << "the approval there is noted";
        else
            approve();
        for (int k = 0; k < 20; ++k)
            lane.step(150);
        EXPECT_TRUE(QFile::exists(folder + "/TXN.OUT")) << "the approval is never deleted unread";

        // D's "To pinpad" takes the approval: the one purchase pays it.
        again->amounts.setText(1, "10.00");
        again->BitBtn3Click();
        for (int k = 0; k < 20 && !again->closed(); ++k)
            lane.step(150);
        ASSERT_TRUE(again->closed()) << again->edMessage.toStdString();
        EXPECT_TRUE(again->amounts.bTranOk);
        EXPECT_DOUBLE_EQ(again->amounts.dAmtPaid, 10);
        EXPECT_EQ(purchasesTaken(*nz.client), QList<qint64>{1000});
        EXPECT_FALSE(QFile::exists(folder + "/TXN.INP")) << "no second purchase";
        EXPECT_FALSE(ledger.read().has_value()) << "settled";
    }
}

// Regression: an approval noted in the ledger while its answer file was
// left for the next "To pinpad" ("Last receipt", or the lane's logon, found
// it there) was settled from the ledger's note alone: the next screen took
// it as a bare approval, and the client's card receipt waiting beside the
// answer was never printed.  The answer in the folder settles its request
// as it came, receipt and all; the ledger's note settles it only once the
// file is gone.
TEST(NzEftposTender, AnApprovalNotedForTheNextScreenPrintsItsCardReceipt)
{
    enum class Noted { ByLastReceipt, ByTheLogon };
    for (const Noted road : {Noted::ByLastReceipt, Noted::ByTheLogon}) {
        SCOPED_TRACE(road == Noted::ByLastReceipt ? "noted by Last receipt" : "noted by the logon");
        NzClientLane nz(NzScript::Behaviour::TakeAndHang);
        auto& lane = nz.lane;
        const QString& folder = nz.folder;
        ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
        nz.s.reset();   // D's screen closes with the purchase at the client
        nz.client->kill();
        // The client approves: its card receipt, then its answer.
        QFile receipt(folder + "/RECEIPT_1.RPT");
        ASSERT_TRUE(receipt.open(QIODevice::WriteOnly));
        receipt.write("CARD RECEIPT\nPURCHASE $10.00\nACCEPTED\n");
        receipt.close();
        brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));
        if (road == Noted::ByLastReceipt) {
            auto look = lane.screen("NZEFTPOS", folder + "/", {});
            look->AdvSmoothButton13Click();   // "Last receipt"
        } else {
            brindle::testing::MenuHost menu;
            LaneEftposProvider next;
            next.attach(menu);
            menu.state.iEFTPOSProvNo = kNzEftpos;
            menu.state.sLocStr = folder + "/";
            menu.state.bEftposOn = true;
            next.DoLogon();
        }
        ASSERT_EQ(HeldRequestFile(lane.programDir).read()->result, HeldRequest::Result::Approved);
        ASSERT_TRUE(QFile::exists(folder + "/TXN.OUT"));
        ASSERT_TRUE(lane.printers.driver().jobs.empty());

        nextScreenTakesTheApproval(lane, folder, *nz.client);
        ASSERT_EQ(lane.printers.driver().jobs.size(), 1u) << "the card receipt is printed";
        EXPECT_TRUE(brindle::testing::pdfText(lane.printers.driver().jobs[0].pdf).contains("CARD RECEIPT"));
        EXPECT_FALSE(QFile::exists(folder + "/RECEIPT_1.RPT"));
        EXPECT_FALSE(HeldRequestFile(lane.programDir).read().has_value()) << "settled";
    }
}

// One lane.  Regression: the client took the purchase and was slow; the
// lane's recovery deleted its busy mark, "Result unknown." offered "To
// pinpad", and a second purchase was written; the client then approved
// the first and the tender closed on it with the second still at the
// client (two charges, one sale).  Now the busy mark stays, "To pinpad"
// waits on the purchase the client has, and its approval settles it.
TEST(NzEftposTender, AfterResultUnknownToPinpadWaitsOnThePurchaseTheClientHas)
{
    NzClientLane nz(NzScript::Behaviour::TakeAndHang);
    auto& lane = nz.lane;
    auto& s = nz.s;
    const QString& folder = nz.folder;
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
    const int ticks = int((nzeftpos::kAnswerLimitMs + nzeftpos::kRecoveryLimitMs) / 150) + 10;
    for (int k = 0; k < ticks && s->edMessage != EftposText::ResultUnknown1; ++k)
        lane.clock.advance(150);
    ASSERT_EQ(s->edMessage, EftposText::ResultUnknown1);
    EXPECT_TRUE(QFile::exists(folder + "/TXN.BSY")) << "the client's busy mark is never deleted";
    ASSERT_TRUE(s->amounts.toPinpadEnabled);
    s->BitBtn3Click();
    EXPECT_TRUE(s->timerActive());
    EXPECT_FALSE(QFile::exists(folder + "/TXN.INP")) << "no second purchase";
    // The client approves the purchase it had.
    nz.client->kill();
    EXPECT_EQ(purchasesTaken(*nz.client), QList<qint64>{1000});
    brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));
    for (int k = 0; k < 20 && !s->closed(); ++k)
        lane.clock.advance(150);
    ASSERT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
}

TEST(NzEftposTender, SignatureApprovalPrintsItsReceipt)
{
    LinkLane lane;
    const QString folder = lane.root.path() + "/exchange";
    QDir().mkpath(folder);
    NzScript script;
    script.eCode = "08";
    script.receipt = "SIGN BELOW\n";
    NzEftposClient client(folder, script);
    lane.printers.driver().names = QStringList{"Office A4"};   // the receipt printer is gone
    lane.dialogs.answer(platform::Answer::Ok, "The printer is offline. Please reconnect.");
    auto s = lane.screen("NZEFTPOS", folder + "/", {});
    s->amounts.setText(1, "10.00");
    s->BitBtn3Click();
    ASSERT_TRUE(lane.settle([&] { return s->closed(); }, 150));
    EXPECT_TRUE(s->bSigReq);
    ASSERT_EQ(lane.printers.driver().jobs.size(), 1u) << "printed all the same, on the default printer";
    EXPECT_TRUE(brindle::testing::pdfText(lane.printers.driver().jobs[0].pdf).contains("SIGN BELOW"));
    const QByteArray record = client.taken().value(0);
    EXPECT_EQ(record.mid(19, 12), "000000001000");
}

// Regression: Escape (and the close box) ran "Cancel" even while the
// button was off, and a second one closed the screen with the purchase
// still at the terminal.
TEST(EftposTenderForm, EscapeNeverLeavesAPurchaseAtTheTerminal)
{
    LinkLane lane;
    TcpTerminal terminal(TcpTerminal::Framing::SmartLink);   // holds the purchase
    TTSEFTPOSPayForm form(lane.provider, lane.records, lane.programDir);
    form.tender.amounts.sPayType = Tender::Eftpos;
    form.tender.amounts.dTotal = 10;
    form.tender.dCurrSlipNo = lane.slipNo;
    form.tender.settings = {1, "SmartLink", "127.0.0.1", QString::number(terminal.port()), false, "Receipt"};
    form.show();
    form.BitBtn3->click();
    ASSERT_TRUE(pumpUntil([&] { return !terminal.requests.isEmpty(); }));
    ASSERT_FALSE(form.Button13->isEnabled()) << "SmartLink takes Cancel away while it has the purchase";
    form.reject();
    form.reject();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.tender.cancelPending) << "Escape does nothing while Cancel is off";
    // With Cancel on, Escape and the close box are Cancel: they wait for
    // the terminal's answer, however often pressed.
    form.tender.cancelEnabled = true;
    form.refresh();
    form.reject();
    form.reject();
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.tender.cancelPending);
    terminal.send(brindle::testing::smartLinkReply("Purchase", "OK", "OK-ACCEPTED"));
    ASSERT_TRUE(pumpUntil([&] { return !form.isVisible(); }));
    EXPECT_TRUE(form.tender.amounts.bTranOk);
    EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::keptPaid(10)));
}

TEST(EftposTenderCodes, ChequeIsTakenWithoutATerminal)
{
    LinkLane lane;
    auto s = lane.screen("Payment Express", "nowhere.xml", "1", 25, Tender::Cheque);
    EXPECT_FALSE(s->amounts.toPinpadVisible);
    EXPECT_FALSE(s->amounts.lastReceiptVisible);
    s->amounts.setText(1, "25.00");
    s->Button11Click();
    EXPECT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bTranOk);
}

// ---- the lane's ledger of card requests ----

// A purchase left without a result holds up the lane's next card request,
// on a screen of the docket opened again too, until its answer comes or the
// cashier, who sees the terminal, says it was not approved.  NZ EFTPOS
// waits on a client that still has it (its answer then settles it); the
// others cannot ask, so the cashier is asked at "To pinpad".
TEST_P(EftposStandingLinks, APurchaseWithoutAResultHoldsUpTheNextScreenUntilTheCashierLetsItGo)
{
    if (GetParam() == "Dps")
        GTEST_SKIP() << "its own wait ends offering \"Accepted\" for what the client shows "
                        "(NoAnswerGivesUpWithAMessageAndNothingPaid); its ledger gate is NITRO's and SmartLink's";
    auto s = start(Answer::Silent);
    runFor(*s, rig->giveUpMs());
    ASSERT_EQ(s->edMessage, EftposText::ResultUnknown1);
    s->Button13Click();
    ASSERT_TRUE(s->closed());
    s.reset();
    if (GetParam() == "NzEftpos") {
        // The client went away with it: nothing will answer.
        auto* nz = dynamic_cast<NzRig*>(rig.get());
        nz->client->kill();
        QFile::remove(nz->folder + "/TXN.BSY");
    }
    auto again = lane.screen(rig->eftProv(), rig->ocxLoc(), rig->merchId(), 10);
    lane.dialogs.answer(platform::Answer::No, heldQuestion(lane.slipNo));
    again->amounts.setText(1, "10.00");
    again->BitBtn3Click();
    pumpEvents(50);
    EXPECT_EQ(rig->cardRequests(), 1) << "nothing new while the terminal may have the first";
    EXPECT_FALSE(again->timerActive());
    EXPECT_TRUE(again->amounts.toPinpadEnabled);
    lane.dialogs.answer(platform::Answer::Yes, heldQuestion(lane.slipNo));
    if (GetParam() == "NzEftpos") {
        auto* nz = dynamic_cast<NzRig*>(rig.get());
        nz->client = std::make_unique<NzEftposClient>(nz->folder, NzScript{});
    } else {
        dynamic_cast<TcpRig*>(rig.get())->answer = Answer::Approve;
    }
    again->BitBtn3Click();
    settle(*again, [&] { return again->closed(); });
    ASSERT_TRUE(again->closed()) << again->edMessage.toStdString();
    EXPECT_DOUBLE_EQ(again->amounts.dAmtPaid, 10);
    // Settled: the ledger is empty, and the next request goes out at once.
    EXPECT_FALSE(QFile::exists(lane.programDir + "/" + HeldRequestFile::kLedger));
}

// Regression: a ledger entry that could not be read was taken as none.  It
// is set aside, shown to the cashier, and holds up the next request of any
// provider until the cashier says the terminal is idle.
TEST_P(EftposLinks, AnUnreadableLedgerEntryIsShownAndHoldsUpTheNextRequest)
{
    rig = makeRig(GetParam());
    rig->prepare(lane, Answer::Approve);
    const QString ledger = lane.programDir + "/" + HeldRequestFile::kLedger;
    QFile f(ledger);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BRCARDRQ not a request");
    f.close();
    auto s = lane.screen(rig->eftProv(), rig->ocxLoc(), rig->merchId(), 10);
    ASSERT_FALSE(lane.dialogs.texts().isEmpty());
    EXPECT_TRUE(lane.dialogs.texts().last().startsWith("The lane's record of its last card request could not be read"));
    EXPECT_TRUE(QFile::exists(ledger + ".damaged")) << "kept aside, never dropped";
    lane.dialogs.answer(platform::Answer::No, HeldText::damagedQuestion());
    s->amounts.setText(1, "10.00");
    s->BitBtn3Click();
    pumpEvents(50);
    EXPECT_EQ(rig->cardRequests(), 0);
    lane.dialogs.answer(platform::Answer::Yes, HeldText::damagedQuestion());
    s->BitBtn3Click();
    settle(*s, [&] { return s->closed(); });
    ASSERT_TRUE(s->closed()) << s->edMessage.toStdString();
    EXPECT_EQ(rig->cardRequests(), 1);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    EXPECT_TRUE(QFile::exists(ledger + ".damaged"));
}

// Regression: NZ EFTPOS kept a purchase left "Result unknown." only in the
// screen: once the screen closed, the next "To pinpad" deleted the client's
// later approval in TXN.OUT unread and wrote a second purchase (two
// charges, one recordable).  The same when the lane stopped with the
// purchase out and the next start's logon cleared the folder.
TEST(NzEftposTender, APurchaseLeftUnknownIsSettledByTheDocketsNextScreen)
{
    for (const bool laneStopped : {false, true}) {
        SCOPED_TRACE(laneStopped ? "lane stopped, folder cleared at the next start" : "screen closed");
        NzClientLane nz(NzScript::Behaviour::TakeAndHang);
        auto& lane = nz.lane;
        const QString& folder = nz.folder;
        ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
        if (!laneStopped) {
            ASSERT_NO_FATAL_FAILURE(nz.leaveResultUnknown());
        }
        nz.s.reset();
        // The client approves the purchase it had.
        nz.client->kill();
        brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));
        if (laneStopped) {
            brindle::testing::MenuHost menu;
            LaneEftposProvider next;
            next.attach(menu);
            menu.state.iEFTPOSProvNo = kNzEftpos;
            menu.state.sLocStr = folder + "/";
            next.ClearOldTXNFiles();
        }
        auto again = nextScreenTakesTheApproval(lane, folder, *nz.client);
        ASSERT_TRUE(again->closed());
        EXPECT_FALSE(QFile::exists(folder + "/TXN.INP")) << "no second purchase";
        const auto header = lane.records.header(lane.slipNo);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->saleType, Tender::Eftpos);
    }
}

// Regression: a held refund the client approved after its screen closed,
// settled on a purchase screen of the docket, was "reversed" by writing a
// refund of the same amount: the card refunded twice.  No terminal takes a
// refund back; it stays refunded and the cashier is told.
TEST(NzEftposTender, AHeldRefundApprovedLateIsNeverRefundedAgain)
{
    NzClientLane nz(NzScript::Behaviour::TakeAndHang);
    auto& lane = nz.lane;
    const QString& folder = nz.folder;
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
    ASSERT_NO_FATAL_FAILURE(nz.leaveResultUnknown());
    nz.s.reset();
    // What the ledger holds is a refund of the docket's (a refund screen of
    // it sent it), and the client approves it.
    const HeldRequestFile ledger(lane.programDir);
    std::optional<HeldRequest> held = ledger.read();
    ASSERT_TRUE(held.has_value());
    held->kind = HeldRequest::Kind::Refund;
    held->docketCents = -held->docketCents;
    ASSERT_TRUE(ledger.write(*held));
    nz.client->kill();
    brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));

    auto again = lane.screen("NZEFTPOS", folder + "/", {});
    again->amounts.setText(1, "10.00");
    again->BitBtn3Click();
    for (int k = 0; k < 20 && !lane.dialogs.texts().contains(HeldText::keptCharged(*held)); ++k)
        lane.step(150);
    EXPECT_TRUE(lane.dialogs.texts().contains(HeldText::keptCharged(*held)))
        << lane.dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(HeldText::keptCharged(*held).contains("card refund of $10.00"));
    EXPECT_FALSE(QFile::exists(folder + "/TXN.INP")) << "no second refund written";
    EXPECT_FALSE(ledger.read().has_value()) << "settled";
    EXPECT_FALSE(again->amounts.bTranOk) << "the refund pays nothing of a purchase";
}

// Regression: docket 20.00, first part 10.00 approved, second part 10.00
// left "Result unknown." and then approved by the client; "Cancel" and
// "Yes" cleared the folder (the approval deleted unread) and wrote a
// reversal of the first part: 10.00 charged that nothing recorded.  No
// reversal goes out while the client may have another request: the part
// paid stays paid, and the second part's approval pays the docket's next
// screen.
TEST(NzEftposTender, CancelAfterASecondPartsUnknownResultNeverWritesAReversalOverItsAnswer)
{
    LinkLane lane;
    const QString folder = lane.root.path() + "/exchange";
    QDir().mkpath(folder);
    auto first = std::make_unique<NzEftposClient>(folder, NzScript{});
    auto s = lane.screen("NZEFTPOS", folder + "/", {}, 20);
    s->amounts.setText(1, "10.00");
    s->BitBtn3Click();
    for (int k = 0; k < 40 && s->amounts.dAmtPaid == 0; ++k) {
        pumpUntil([&] { return QFile::exists(folder + "/TXN.OUT"); }, 200);
        lane.step(150);
    }
    ASSERT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    first->kill();
    NzScript hang;
    hang.behaviour = NzScript::Behaviour::TakeAndHang;
    NzEftposClient second(folder, hang);
    s->amounts.setText(1, "10.00");
    s->BitBtn3Click();
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(folder + "/TXN.BSY"); }));
    const int ticks = int((nzeftpos::kAnswerLimitMs + nzeftpos::kRecoveryLimitMs) / 150) + 10;
    for (int k = 0; k < ticks && s->edMessage != EftposText::ResultUnknown1; ++k)
        lane.clock.advance(150);
    ASSERT_EQ(s->edMessage, EftposText::ResultUnknown1);
    second.kill();
    brindle::testing::nzWriteAnswer(folder, brindle::testing::nzAnswerE('1', "00", "ACCEPTED"));
    lane.dialogs.answer(platform::Answer::Yes, EftposText::RefundQuestion);
    s->Button13Click();
    EXPECT_TRUE(QFile::exists(folder + "/TXN.OUT")) << "the second part's approval is never deleted unread";
    EXPECT_FALSE(QFile::exists(folder + "/TXN.INP")) << "no reversal written over it";
    ASSERT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bAccept);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::keptPaid(10)));
    s.reset();
    // The docket's next screen takes the second part's approval.
    auto next = lane.screen("NZEFTPOS", folder + "/", {}, 10);
    next->amounts.setText(1, "10.00");
    next->BitBtn3Click();
    for (int k = 0; k < 20 && !next->closed(); ++k)
        lane.step(150);
    ASSERT_TRUE(next->closed()) << next->edMessage.toStdString();
    EXPECT_DOUBLE_EQ(next->amounts.dAmtPaid, 10);
    EXPECT_FALSE(QFile::exists(folder + "/TXN.INP"));
}

// Regression: an approval in doubt ("OK-ACCEPTED" beside the status
// "NOT_LOGGED_ON") showed "Result unknown." and left "To pinpad" on, and
// pressing it posted a second purchase at once: two approved, one
// recorded.  The service cannot be asked: only the cashier, who sees the
// terminal, lets the first go, on this screen or one opened again.
TEST(SmartConnectTender, APurchaseInDoubtIsNeverPostedAgainWithoutTheCashier)
{
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "screen opened again" : "same screen");
        LinkLane lane;
        SmartConnectRig rig;
        rig.serve(lane, R"({"data":{"TransactionResult":"OK-ACCEPTED","Status":"NOT_LOGGED_ON"}})", 0);
        auto s = lane.screen("SmartConnect", rig.ocxLoc(), {});
        s->amounts.setText(1, "10.00");
        s->BitBtn3Click();
        ASSERT_TRUE(pumpUntil([&] { return s->edMessage == EftposText::ResultUnknown1; }, 5000));
        ASSERT_TRUE(s->amounts.toPinpadEnabled);
        if (reopened) {
            s->Button13Click();
            ASSERT_TRUE(s->closed());
            s.reset();
            s = lane.screen("SmartConnect", rig.ocxLoc(), {});
            s->amounts.setText(1, "10.00");
        }
        lane.dialogs.answer(platform::Answer::No, heldQuestion(lane.slipNo));
        s->BitBtn3Click();
        pumpEvents(100);
        EXPECT_EQ(rig.cardRequests(), 1) << "no second purchase without the cashier";
        EXPECT_FALSE(s->closed());
        EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
        lane.dialogs.answer(platform::Answer::Yes, heldQuestion(lane.slipNo));
        s->BitBtn3Click();
        EXPECT_TRUE(pumpUntil([&] { return rig.cardRequests() == 2; }, 5000));
    }
}

// What the settling rules make of a held request's result, for every
// provider alike.
TEST(CardLedger, SettlingRules)
{
    using Step = HeldSettling::Step;
    HeldRequest purchase;
    purchase.slipNo = 100;
    purchase.cardCents = 1020;
    purchase.cashOutCents = 500;
    purchase.docketCents = 1020;
    HeldRequest refund = purchase;
    refund.kind = HeldRequest::Kind::Refund;
    refund.cashOutCents = 0;
    refund.docketCents = -1020;
    HeldRequest reversal = purchase;
    reversal.kind = HeldRequest::Kind::Reversal;
    HeldRequest ofCompany1 = purchase;
    ofCompany1.coyCode = 1;
    const struct {
        const char* name;
        HeldRequest held;
        bool approved;
        TenderNow now;
        bool canReverse;
        Step step;
        qint64 card, cashOut;
    } cases[] = {
        {"declined", purchase, false, {100, false, 1020}, true, Step::Released, 0, 0},
        {"approved, this docket", purchase, true, {100, false, 1020}, true, Step::ThisTender, 1020, 500},
        {"refund approved, sign kept", refund, true, {100, true, -1020}, true, Step::ThisTender, -1020, 0},
        // No terminal takes a refund back (its reversal is another refund):
        // the refund is kept and the cashier told.
        {"refund on a purchase tender", refund, true, {100, false, -1020}, true, Step::KeptCharged, 0, 0},
        {"refund, docket changed since", refund, true, {100, true, -1000}, true, Step::KeptCharged, 0, 0},
        {"another docket", purchase, true, {101, false, 1020}, true, Step::Reverse, 0, 0},
        {"another docket, no reversal", purchase, true, {101, false, 1020}, false, Step::KeptCharged, 0, 0},
        {"docket changed since", purchase, true, {100, false, 1000}, true, Step::Reverse, 0, 0},
        {"docket changed, no reversal", purchase, true, {100, false, 1000}, false, Step::KeptCharged, 0, 0},
        {"reversal approved", reversal, true, {100, false, 1020}, true, Step::ReversalDone, 0, 0},
        {"reversal declined", reversal, false, {100, false, 1020}, true, Step::ReversalDone, 0, 0},
        // Docket numbers run per company: another company's docket of the
        // same number and total is another docket.
        {"company 1's request, company 2's docket", ofCompany1, true, {100, false, 1020, 2}, true, Step::Reverse, 0, 0},
        {"company 1's request, company 2's docket, no reversal", ofCompany1, true, {100, false, 1020, 2}, false,
         Step::KeptCharged, 0, 0},
        {"company 1's request, its own docket", ofCompany1, true, {100, false, 1020, 1}, true, Step::ThisTender, 1020,
         500},
        // An entry of a build before names no company: by its number.
        {"an entry naming no company", purchase, true, {100, false, 1020, 2}, true, Step::ThisTender, 1020, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HeldSettling s = settleHeld(c.held, c.approved, c.now, c.canReverse);
        EXPECT_EQ(s.step, c.step);
        EXPECT_EQ(s.cardCents, c.card);
        EXPECT_EQ(s.cashOutCents, c.cashOut);
    }
}

// Caught: company 0 -- the number the company of a folder set up by the
// builds before can have -- was taken for "no company", both in the entry
// (not written, so read back as an entry of a build before) and in the
// docket asked about: company 0's request was settled by company 1's docket
// of the same number and total, and company 1's by company 0's.
TEST(CardLedger, CompanyNoughtIsACompany)
{
    using Step = HeldSettling::Step;
    QTemporaryDir dir;
    const HeldRequestFile ledger(dir.path());
    for (const int coy : {0, 1}) {
        SCOPED_TRACE(coy);
        HeldRequest r;
        r.coyCode = coy;
        r.slipNo = 100;
        r.cardCents = 1020;
        r.docketCents = 1020;
        r.provider = HeldRequest::kNzEftpos;
        ASSERT_TRUE(ledger.write(r));
        const std::optional<HeldRequest> back = ledger.read();
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->coyCode, coy);
        const int other = 1 - coy;
        EXPECT_TRUE(back->forDocket(coy, 100));
        EXPECT_FALSE(back->forDocket(other, 100));
        EXPECT_EQ(settleHeld(*back, true, {100, false, 1020, other}, true).step, Step::Reverse);
        EXPECT_EQ(settleHeld(*back, true, {100, false, 1020, coy}, true).step, Step::ThisTender);
        // The sale noted is the docket's own company's only.
        ASSERT_TRUE(ledger.noteSale(other, 100, "other's"));
        EXPECT_EQ(ledger.read()->saleTag, "");
        ASSERT_TRUE(ledger.noteSale(coy, 100, "its own"));
        EXPECT_EQ(ledger.read()->saleTag, "its own");
    }
}

// The ledger keeps every field a settling needs, and a damaged entry in
// its place when it cannot be read.
TEST(CardLedger, KeepsEveryFieldAndSetsADamagedEntryAside)
{
    QTemporaryDir dir;
    const HeldRequestFile ledger(dir.path());
    HeldRequest r;
    r.kind = HeldRequest::Kind::Refund;
    r.coyCode = 3;
    r.slipNo = 4711;
    r.cardCents = 1230;
    r.otherCents = 200;
    r.docketCents = -1430;
    r.provider = HeldRequest::kNzEftpos;
    r.exchange = "/exchange/";
    r.requestId = 42;
    ASSERT_TRUE(ledger.write(r));
    const auto back = ledger.read();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, HeldRequest::Kind::Refund);
    EXPECT_EQ(back->coyCode, 3);
    EXPECT_EQ(back->signedCardCents(), -1230);
    EXPECT_EQ(back->otherCents, 200);
    EXPECT_EQ(back->docketCents, -1430);
    EXPECT_EQ(back->provider, HeldRequest::kNzEftpos);
    EXPECT_EQ(back->exchange, "/exchange/");
    EXPECT_EQ(back->requestId, 42);
    EXPECT_FALSE(back->damaged);
    ledger.noteResult(HeldRequest::Result::Approved, HeldRequest::kTwoWay);
    EXPECT_EQ(ledger.read()->result, HeldRequest::Result::None) << "another provider's result is not this entry's";
    ledger.noteResult(HeldRequest::Result::Approved, HeldRequest::kNzEftpos);
    EXPECT_EQ(ledger.read()->result, HeldRequest::Result::Approved);

    QFile f(ledger.path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BRCARDRQ");
    f.close();
    QString error;
    const auto damaged = ledger.read(&error);
    ASSERT_TRUE(damaged.has_value());
    EXPECT_TRUE(damaged->damaged);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFile::exists(ledger.path() + ".damaged"));
    // Read again (another screen): still damaged until let go.
    EXPECT_TRUE(ledger.read()->damaged);
    ledger.remove();
    EXPECT_FALSE(ledger.read().has_value());
    EXPECT_TRUE(QFile::exists(ledger.path() + ".damaged"));
}

// Caught: the ledger named a docket by its number alone, while docket
// numbers run per company: a sale of company 2's docket of the same number
// was noted as the one holding company 1's approval, which was then taken
// as stored and let go.
TEST(CardLedger, ASaleOfAnotherCompanysDocketOfTheSameNumberHoldsNoRequest)
{
    QTemporaryDir dir;
    const HeldRequestFile ledger(dir.path());
    EftposTenderRequest request;
    request.coyCode = 1;
    request.slipNo = 100;
    request.amountCents = 1020;
    request.docketCents = 1020;
    ASSERT_TRUE(ledger.write(HeldRequest::of(request, HeldRequest::kNzEftpos)));
    EXPECT_TRUE(ledger.noteSale(2, 100, "TAGOFCOY2X"));
    EXPECT_TRUE(ledger.read()->saleTag.isEmpty()) << "company 2's sale holds no approval of company 1's docket";
    EXPECT_TRUE(ledger.read()->forDocket(1, 100));
    EXPECT_FALSE(ledger.read()->forDocket(2, 100));
    EXPECT_TRUE(ledger.noteSale(1, 100, "TAGOFCOY1X"));
    EXPECT_EQ(ledger.read()->saleTag, "TAGOFCOY1X");
}

// A program folder copied from another till brings that lane's card request
// along: what that lane's terminal has is not this lane's to settle, so the
// entry reads as damaged -- set aside, and the cashier says when the
// terminal is idle.  The lane it came from keeps it as it was.
TEST(CardLedger, AnEntryOfTheLaneAFolderWasCopiedFromReadsAsDamaged)
{
    QTemporaryDir root;
    const QString from = root.path() + "/till-a", copy = root.path() + "/till-b";
    ASSERT_TRUE(QDir().mkpath(from) && QDir().mkpath(copy));
    EftposTenderRequest request;
    request.coyCode = 1;
    request.slipNo = 100;
    request.amountCents = 1020;
    const HeldRequest sent = HeldRequest::of(request, HeldRequest::kNitro);
    ASSERT_TRUE(HeldRequestFile(from).write(sent));
    ASSERT_TRUE(QFile::copy(HeldRequestFile(from).path(), HeldRequestFile(copy).path()));
    QString error;
    const std::optional<HeldRequest> there = HeldRequestFile(copy).read(&error);
    ASSERT_TRUE(there.has_value());
    EXPECT_TRUE(there->damaged);
    EXPECT_TRUE(error.contains("another lane")) << error.toStdString();
    EXPECT_TRUE(QFile::exists(HeldRequestFile(copy).path() + ".damaged"));
    const std::optional<HeldRequest> own = HeldRequestFile(from).read();
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE(own->damaged);
    EXPECT_EQ(own->id, sent.id);
}

} // namespace eftpos_links_test
