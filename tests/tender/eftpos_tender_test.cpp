/*
 * Drives the EFTPOS tender screen against a scripted provider and a fake clock, so that whole card
 * payments run without a terminal or real waiting. A test builds a CardLane, scripts the
 * provider's answers, opens a screen on the lane's docket, presses its buttons and advances the
 * clock by the provider's poll interval. Polls consume the scripted steps in order, and the checks
 * then read the screen's amounts and messages, the calls the provider recorded, the dialogs shown
 * and the docket header in the tables. Scripts must be in place before the tick that is to deliver
 * them.
 */
#include "counter_fixture.h"
#include "tender/EftposTender.h"
#include "support/FakeEftposProvider.h"

#include <QFile>
#include <gtest/gtest.h>

namespace eftpos_tender_test {

using namespace brindle;
using namespace brindle::payment;
using brindle::testing::FakeClock;
using brindle::testing::FakeEftposProvider;
using brindle::testing::PosDataFolder;
using brindle::testing::ScriptedDialogs;
using platform::Answer;

namespace {

// A lane with an open docket and a scriptable provider behind the EFTPOS
// tender screen.
// The tables a tender needs: the docket header and its counter.
const QStringList kOtherTables = {"JXCntrl.DBF", "Materials.DBF", "StckGrp.DBF",  "Vuxpword.DBF", "Seclog.DBF",
                                  "JXFloat.dbf", "Receipt.dbf",   "StkLine.dbf",  "SalesDet.dbf", "JXSupp.DBF",
                                  "WZGlobal.dbf"};

// One lane per case: the provider's call list, the dialogs and the docket are all kept here, so
// reusing a lane would let an earlier case's calls satisfy a later check. Screens work on this
// lane's provider and records, so the tests declare them after the lane and they are destroyed
// before it.
struct CardLane : PosDataFolder {
    CardLane() : PosDataFolder(kOtherTables)
    {
        // The header is appended under the number just taken, so that header() has a row to find
        // and the screen has a docket on which to write its sale type.
        slipNo = records.takeDocketNumber();
        records.appendHeader(pos::DocketHeader::opened(1, slipNo, "101", clock.today()));
    }

    // Opens a screen the way the tests need it by default, with EFTPOS switched on in the first
    // setting. Everything is filled in before FormActivate, because activation reads the tender
    // code, total and settings to decide which buttons to offer.
    std::unique_ptr<EftposTender> screen(const QString& code, double total, const QString& eftProv,
                                         const QString& ocxLoc = "COM3")
    {
        auto s = std::make_unique<EftposTender>(provider, records, programDir);
        s->amounts.sPayType = code;
        s->amounts.dTotal = total;
        s->dCurrSlipNo = slipNo;
        s->settings = {1, eftProv, ocxLoc, "", false, ""};
        s->FormActivate();
        return s;
    }

    // Reads the row again on each call, so a check sees what the screen has written to the table
    // by then. The result is dereferenced unchecked, which relies on the constructor having
    // appended the header.
    pos::DocketHeader header() const { return *records.header(slipNo); }

    FakeClock clock;
    ScriptedDialogs dialogs;
    FakeEftposProvider provider;
    // Opened on the folder that the base class has already set up, since bases are constructed
    // before members.
    pos::SaleRecords records{dataDir, 1};
    double slipNo = 0;
};

// A provider as the settings name it, the number selectProvider gives for that name, and the
// milliseconds between two polls for its answer.
struct ProviderKind {
    const char* eftProv;
    int number;
    int intervalMs;
};

// Several names can share one number and still differ in timing: TWOWAY polls at 2300 ms, TWOWAY1
// and Wolfstrike at 800 ms, all as kTwoWay. SmartConnect has interval 0 because its answer arrives
// inside the send and no poll is awaited.
const ProviderKind kKinds[] = {
    {"Payment Express", kDps, 1000}, {"NZEFTPOS", kNzEftpos, 150}, {"SmartLink", kSmartLink, 500},
    {"NITRO", kNitro, 1000},         {"TWOWAY", kTwoWay, 2300},    {"TWOWAY1", kTwoWay, 800},
    {"Wolfstrike", kTwoWay, 800},    {"VXLink", kVxLink, 1000},    {"SmartConnect", kSmartConnect, 0},
};

// The poll interval of the provider of an EFTPROV name.
int intervalOf(const char* eftProv)
{
    for (const auto& k : kKinds)
        if (QString(k.eftProv) == eftProv)
            return k.intervalMs;
    // An unknown name gives 0, which would leave the clock standing still, so a name used in a
    // timed case has to be listed in kKinds.
    return 0;
}

} // namespace

// The same link is passed through all the calls, so the checks also show that a selection replaces
// what an earlier one left behind.
TEST(EftposTender, ProviderSelection)
{
    EftposTenderLink link;
    for (const auto& k : kKinds)
        EXPECT_EQ(selectProvider(k.eftProv, "COM3", "7", link), k.number) << k.eftProv;
    // Names are matched by exact case: "Smartlink" is not "SmartLink" and selects nothing.
    EXPECT_EQ(selectProvider("Smartlink", "x", "", link), kNoProvider);
    EXPECT_EQ(selectProvider("", "x", "", link), kNoProvider);
    selectProvider("Wolfstrike", "COM3", "", link);
    EXPECT_EQ(link.sEFTPOSId, "WS");
    // Written without C++ escapes this is \\.\COM3, the Windows device form of the configured
    // port.
    EXPECT_EQ(link.sDevName, "\\\\.\\COM3");
    EXPECT_FALSE(link.bictTerm);
    selectProvider("TWOWAY1", "COM4", "", link);
    EXPECT_TRUE(link.bictTerm);
    selectProvider("Payment Express", "/cfg.xml", "12", link);
    EXPECT_EQ(link.sLocStr, "/cfg.xml");
    EXPECT_EQ(link.sMerchId, "12");
    // The COM4 device of the selection before must be gone, as this provider is given a
    // configuration path and not a serial port.
    EXPECT_EQ(link.sDevName, "");
}

// Each case breaks exactly one of four conditions: a port or location is set, EFTPOS is switched
// on, the provider is configured, and it is connected. Any one of them missing must hide the card
// buttons.
TEST(EftposTender, NoLinkOffersNoCardButton)
{
    const struct {
        int eftposOn;
        const char* ocxLoc;
        bool configured;
        bool connected;
    } cases[] = {{1, "", true, true}, {0, "COM3", true, true}, {1, "COM3", false, true}, {1, "COM3", true, false}};
    for (const auto& c : cases) {
        CardLane lane;
        lane.provider.tenderConfigured = c.configured;
        lane.provider.tenderConnected = c.connected;
        // Built by hand because CardLane::screen always switches EFTPOS on, while one case needs
        // it off.
        auto s = std::make_unique<EftposTender>(lane.provider, lane.records, lane.programDir);
        s->amounts.sPayType = Tender::Eftpos;
        s->amounts.dTotal = 10;
        s->settings = {c.eftposOn, "Payment Express", c.ocxLoc, "", false, ""};
        s->FormActivate();
        EXPECT_FALSE(s->bEFTPOSOn);
        EXPECT_FALSE(s->amounts.toPinpadVisible);
        EXPECT_FALSE(s->amounts.acceptVisible);
        EXPECT_FALSE(s->amounts.lastReceiptVisible);
    }
}

// Runs three tender codes over the nine provider names, 27 lanes in all. It checks the amount sent
// to the terminal separately from the amount stored: CASHEFTPOS of 30.00 with 10.00 in cash sends
// 20.00 and stores 30.00 as tendered.
TEST(EftposTender, ApprovalsByTenderCodeAndProvider)
{
    const struct {
        const char* code;
        double total;
        const char* cash;
        double sent;
        const char* saleType;
        double tendered;
    } codes[] = {
        {"EFTPOS", 10, nullptr, 10, "EFTPOS", 10},
        {"CC", 10, nullptr, 10, "CREDITCARD", 10},
        {"CASHEFTPOS", 30, "10", 20, "CASHEFTPOS", 30},
    };
    for (const auto& code : codes) {
        for (const auto& kind : kKinds) {
            SCOPED_TRACE(std::string(code.code) + " " + kind.eftProv);
            CardLane lane;
            // SmartConnect gets its approval within the send. The others get a silent poll first,
            // so that the test can see the screen stay open for one interval and close on the
            // second.
            if (kind.number == kSmartConnect)
                lane.provider.answerInSend = FakeEftposProvider::approve(code.sent);
            else
                lane.provider.tenderSteps = {FakeEftposProvider::silent(), FakeEftposProvider::approve(code.sent)};
            auto s = lane.screen(code.code, code.total, kind.eftProv);
            ASSERT_TRUE(s->bEFTPOSOn);
            EXPECT_TRUE(s->amounts.toPinpadVisible);
            EXPECT_TRUE(s->amounts.toPinpadEnabled);
            EXPECT_FALSE(s->amounts.acceptVisible);
            // For CASHEFTPOS field 1 is the cash, and the rest of the total falls to the card. For
            // plain EFTPOS the same field holds the card amount, as the part payment tests use it.
            if (code.cash)
                s->amounts.setText(1, code.cash);
            s->BitBtn3Click();
            // Asserted, not merely expected, because the next lines index the first request and
            // would read past the end of an empty list.
            ASSERT_EQ(lane.provider.sent.size(), 1u);
            EXPECT_DOUBLE_EQ(lane.provider.sent[0].amount, code.sent);
            EXPECT_DOUBLE_EQ(lane.provider.sent[0].slipNo, lane.slipNo);
            if (kind.number != kSmartConnect) {
                EXPECT_TRUE(s->timerActive());
                EXPECT_FALSE(s->amounts.toPinpadEnabled);
                lane.clock.advance(kind.intervalMs);
                EXPECT_FALSE(s->closed());
                lane.clock.advance(kind.intervalMs);
            }
            EXPECT_TRUE(s->closed());
            EXPECT_TRUE(s->amounts.bAccept);
            EXPECT_TRUE(s->amounts.bTranOk);
            // The paid amount covers cash and card together, so the CASHEFTPOS case gives 30.00
            // here although only 20.00 was approved.
            EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, code.total);
            EXPECT_FALSE(s->timerActive());
            EXPECT_EQ(lane.header().saleType, code.saleType);
            EXPECT_DOUBLE_EQ(lane.header().tendered, code.tendered);
            if (QString(code.code) == "CASHEFTPOS") {
                EXPECT_EQ(s->amounts.Label4, "Balance to pay: 0.00. Paid so far: 30.00");
            }
            s->FormClose();
            EXPECT_EQ(lane.provider.calls.last(), "tenderDisconnect");
            // After closing, the provider must no longer hold the screen as its host, or a later
            // answer would reach a screen that has been destroyed.
            EXPECT_EQ(lane.provider.tenderHost(), nullptr);
        }
    }
}

// A decline stops the polling but changes no amount: 10.00 is still due and still filled in, so
// the cashier can press the same button again at once.
TEST(EftposTender, DeclineLeavesTheTenderOpenForAnotherTry)
{
    CardLane lane;
    lane.provider.tenderSteps = {FakeEftposProvider::decline(10)};
    auto s = lane.screen(Tender::Eftpos, 10, "Payment Express");
    s->BitBtn3Click();
    lane.clock.advance(1000);
    EXPECT_FALSE(s->closed());
    EXPECT_FALSE(s->timerActive());
    EXPECT_TRUE(s->amounts.toPinpadEnabled);
    EXPECT_EQ(s->amounts.Label4, "To tender: $10.00. Tendered : $0.00");
    EXPECT_EQ(s->amounts.Edit1, "10.00");
    // The first script was used up by the decline, so the second attempt needs its own answer
    // before the clock moves.
    lane.provider.tenderSteps = {FakeEftposProvider::approve(10)};
    s->BitBtn3Click();
    lane.clock.advance(1000);
    EXPECT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bAccept);
}

// With 10.00 of 30.00 approved the screen stays open and fills in the remaining 20.00 itself. The
// second press therefore sends 20.00 without anything being typed, and the paid amount adds up to
// 30.00.
TEST(EftposTender, PartApprovalCarriesThePaidSoFar)
{
    CardLane lane;
    lane.provider.tenderSteps = {FakeEftposProvider::approve(10)};
    auto s = lane.screen(Tender::Eftpos, 30, "SmartLink");
    s->amounts.setText(1, "10");
    s->BitBtn3Click();
    lane.clock.advance(500);
    EXPECT_FALSE(s->closed());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    EXPECT_EQ(s->amounts.Edit1, "20.00");
    EXPECT_EQ(s->amounts.Label4, "To tender: $20.00. Tendered : $10.00");
    EXPECT_TRUE(s->amounts.toPinpadEnabled);
    lane.provider.tenderSteps = {FakeEftposProvider::approve(20)};
    s->BitBtn3Click();
    EXPECT_DOUBLE_EQ(lane.provider.sent.back().amount, 20);
    lane.clock.advance(500);
    EXPECT_TRUE(s->closed());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 30);
}

// No answer is scripted, so each provider runs into its own limit, counted in polls: 80 polls of
// 2300 ms are 184000 ms for TWOWAY, 61 of 1000 ms are 61000 ms for VXLink.
TEST(EftposTender, EveryWaitGivesUpWithAMessage)
{
    const struct {
        const char* eftProv;
        int ticks;
        const char* line1;
        const char* line2;
        bool timerStops;
    } cases[] = {
        {"TWOWAY", 80, "TRANSACTION FAILURE", "TRY AGAIN?", true},
        {"TWOWAY1", 225, "TRANSACTION FAILURE", "TRY AGAIN?", true},
        {"Wolfstrike", 225, "TRANSACTION FAILURE", "TRY AGAIN?", true},
        {"VXLink", 61, "No response from terminal.", "Check connections.", false},
        {"Payment Express", 1001, "Problem with DPS client.", "Press 'Accepted' if transaction is accepted.", false},
        // The purchase is still awaited: its result is unknown (not a
        // plain "try again"), and the provider lets it go.
        {"SmartLink", kTerminalGiveUpMs / 500, "Result unknown.", "Check the terminal.", true},
        {"NZEFTPOS", kTerminalGiveUpMs / 150, "Result unknown.", "Check the terminal.", true},
        {"NITRO", kTerminalGiveUpMs / 1000, "Result unknown.", "Check the terminal.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eftProv);
        CardLane lane;
        auto s = lane.screen(Tender::Eftpos, 10, c.eftProv);
        s->BitBtn3Click();
        ASSERT_TRUE(s->timerActive());
        const int interval = intervalOf(c.eftProv);
        // Stops one poll short of the limit to show that the message does not come early, then the
        // next single interval must bring it. The count is widened to 64 bits before it is
        // multiplied.
        lane.clock.advance(qint64(interval) * (c.ticks - 1));
        EXPECT_EQ(s->edMessage, "");
        lane.clock.advance(interval);
        EXPECT_EQ(s->edMessage, c.line1);
        EXPECT_EQ(s->edMessage2, c.line2);
        // VXLink and Payment Express go on polling after their message; the other providers stop.
        EXPECT_EQ(s->timerActive(), !c.timerStops);
        EXPECT_TRUE(s->cancelEnabled);
        EXPECT_FALSE(s->closed());
        // The provider is told to let the purchase go in just those cases whose result is reported
        // as unknown; a plain "try again" or a connection hint must not do it.
        EXPECT_EQ(lane.provider.calls.contains("tenderAbandon"), QString(c.line1) == EftposText::ResultUnknown1);
    }
}

// A purchase cancelled at the screen and never answered: the give-up
// leaves its result unknown (the cancel was not confirmed), and only then
// may the screen be left.
TEST(EftposTender, CancelledPurchaseNeverAnsweredIsResultUnknown)
{
    const struct {
        const char* eftProv;
        int ticks;
    } cases[] = {{"TWOWAY", 80}, {"Wolfstrike", 225}, {"VXLink", 61}, {"Payment Express", 1001}, {"NITRO", 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eftProv);
        CardLane lane;
        auto s = lane.screen(Tender::Eftpos, 10, c.eftProv);
        s->BitBtn3Click();
        s->Button13Click();
        ASSERT_TRUE(s->cancelPending);
        const int interval = intervalOf(c.eftProv);
        lane.clock.advance(qint64(interval) * (c.ticks - 1));
        // A second press before the limit must not close the screen, as the terminal could still
        // approve the purchase.
        s->Button13Click();
        EXPECT_FALSE(s->closed()) << "still with the terminal";
        lane.clock.advance(interval);
        EXPECT_EQ(s->edMessage, EftposText::ResultUnknown1);
        EXPECT_FALSE(s->timerActive());
        EXPECT_FALSE(s->cancelPending);
        EXPECT_TRUE(lane.provider.calls.contains("tenderAbandon"));
        // With nothing pending any more, the same button now simply leaves, and the sale is not
        // accepted.
        s->Button13Click();
        EXPECT_TRUE(s->closed());
        EXPECT_FALSE(s->amounts.bAccept);
    }
}

// The terminal reported the transaction complete but never delivered an approval. At the limit of
// 80 polls the screen therefore offers Accept to the cashier instead of reporting a failure.
TEST(EftposTender, TwoWayThatReportedCompletionOffersAccept)
{
    CardLane lane;
    lane.provider.tenderSteps = {[](EftposTenderHost& h) {
        h.setTranComplete();
        return true;
    }};
    auto s = lane.screen(Tender::Eftpos, 10, "TWOWAY");
    s->BitBtn3Click();
    lane.clock.advance(2300 * 80);
    EXPECT_EQ(s->edMessage, "APPROVED");
    EXPECT_EQ(s->edMessage2, "Click Accept");
    EXPECT_TRUE(s->amounts.acceptEnabled);
    // Cancel now asks whether to refund; No keeps the sale.
    lane.dialogs.answer(Answer::No, EftposText::RefundQuestion);
    // Cancel must not silently lose a payment the terminal completed: after the answer No the
    // screen closes with the sale accepted.
    s->Button13Click();
    EXPECT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bAccept);
}

// In each case 10.00 of 30.00 is approved before Cancel is pressed. Only an approved reversal
// brings the paid amount back to 0; a refused reversal, the answer No, or a provider for which no
// question is asked all close with 10.00 kept and accepted, and the cashier is told which it was.
TEST(EftposTender, CancelAfterAPartWasApprovedNeverDropsIt)
{
    const struct {
        const char* eftProv;
        int intervalMs;
        std::optional<Answer> question;
        std::optional<bool> reversed;
        bool reverseCalled;
        bool accepted;
        double paid;
        const char* told;
    } cases[] = {
        {"Payment Express", 1000, Answer::Yes, true, true, false, 0, "The card payment of $10.00 was reversed."},
        {"TWOWAY", 2300, Answer::Yes, false, true, true, 10,
         "The reversal was not approved: the card payment of $10.00 stays paid."},
        {"NITRO", 1000, Answer::No, std::nullopt, false, true, 10,
         "The card payment of $10.00 already approved stays paid."},
        {"SmartLink", 500, std::nullopt, std::nullopt, false, true, 10,
         "The card payment of $10.00 already approved stays paid."},
        {"VXLink", 1000, std::nullopt, std::nullopt, false, true, 10,
         "The card payment of $10.00 already approved stays paid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eftProv);
        CardLane lane;
        lane.provider.tenderSteps = {FakeEftposProvider::approve(10)};
        auto s = lane.screen(Tender::Eftpos, 30, c.eftProv);
        // The counter hears of a reversal before the terminal has it (it
        // notes it on the sale's journal).
        int heardFirst = 0;
        // Counts 1 only if the callback runs while no reversal is among the provider's calls yet;
        // a call that came too late adds 0. Returning true lets the reversal go ahead.
        s->onReversing = [&] {
            heardFirst += lane.provider.calls.contains("tenderReverse") ? 0 : 1;
            return true;
        };
        s->amounts.setText(1, "10");
        s->BitBtn3Click();
        lane.clock.advance(c.intervalMs);
        ASSERT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
        ASSERT_FALSE(s->timerActive());
        if (c.question)
            lane.dialogs.answer(*c.question, EftposText::RefundQuestion);
        // Tests whether a reversal answer is present, not whether it is an approval: the TWOWAY
        // case holds false and must still script its refusal. The same holds for the check after
        // the press.
        if (c.reversed)
            lane.provider.tenderSteps = {FakeEftposProvider::reversalAnswer(*c.reversed)};
        s->Button13Click();
        EXPECT_EQ(lane.provider.calls.contains("tenderReverse"), c.reverseCalled);
        EXPECT_EQ(heardFirst, c.reverseCalled ? 1 : 0);
        if (c.reversed) {
            // The reversal is a request of its own with its own wait, so the screen stays open
            // until the next poll brings the answer.
            EXPECT_TRUE(s->timerActive());
            EXPECT_FALSE(s->closed());
            lane.clock.advance(c.intervalMs);
        }
        EXPECT_TRUE(s->closed());
        EXPECT_EQ(s->amounts.bAccept, c.accepted);
        EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, c.paid);
        EXPECT_TRUE(lane.dialogs.texts().contains(c.told)) << lane.dialogs.texts().join(" | ").toStdString();
    }
}

// Three situations: cancelled and then declined, cancelled but approved all the same, and
// cancelled before anything was sent. Only the last may close the screen at once.
TEST(EftposTender, CancelWithNothingPaid)
{
    {
        CardLane lane;
        auto s = lane.screen(Tender::Eftpos, 10, "Payment Express");
        s->BitBtn3Click();
        lane.clock.advance(1000);
        s->Button13Click();
        EXPECT_TRUE(lane.provider.calls.contains("tenderCancel"));
        EXPECT_FALSE(lane.provider.calls.contains("tenderReverse"));
        // The request may still be approved: the screen waits for the
        // terminal's answer to the cancel.
        EXPECT_FALSE(s->closed());
        EXPECT_TRUE(s->cancelPending);
        EXPECT_EQ(s->edMessage, "CANCELLING TRANS.");
        // The decline stands for the terminal's answer to the cancel, and it is what finally lets
        // the screen close unpaid.
        lane.provider.tenderSteps = {FakeEftposProvider::decline(10)};
        lane.clock.advance(1000);
        EXPECT_TRUE(s->closed());
        EXPECT_FALSE(s->amounts.bAccept);
        EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
    }
    {
        // Cancelled, then approved after all: reversed where the provider
        // can, kept as paid (with its message) where it cannot.
        const struct {
            const char* eftProv;
            int intervalMs;
            bool reversal;
        } kinds[] = {{"Payment Express", 1000, true}, {"NITRO", 1000, true}, {"NZEFTPOS", 150, true},
                     {"SmartLink", 500, false}};
        for (const auto& k : kinds) {
            SCOPED_TRACE(k.eftProv);
            CardLane lane;
            // Tells the fake whether it can pay back, which decides between the two endings
            // checked below.
            lane.provider.reversalOffered = k.reversal;
            auto s = lane.screen(Tender::Eftpos, 10, k.eftProv);
            int heardFirst = 0;
            s->onReversing = [&] {
                heardFirst += lane.provider.calls.contains("tenderReverse") ? 0 : 1;
                return true;
            };
            s->BitBtn3Click();
            s->Button13Click();
            ASSERT_FALSE(s->closed());
            // The first poll takes the approval, which starts the reversal, and the second takes
            // the reversal's answer. Without a reversal the screen closes on the first poll and
            // the second step is never used.
            lane.provider.tenderSteps = {FakeEftposProvider::approve(10), FakeEftposProvider::reversalAnswer(true)};
            lane.clock.advance(k.intervalMs);
            EXPECT_EQ(heardFirst, k.reversal ? 1 : 0) << "the counter heard of the reversal before the terminal";
            if (k.reversal) {
                EXPECT_TRUE(lane.provider.calls.contains("tenderReverse"));
                EXPECT_FALSE(s->closed());
                lane.clock.advance(k.intervalMs);
                EXPECT_TRUE(s->closed());
                EXPECT_FALSE(s->amounts.bAccept);
                EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::reversed(10)));
            } else {
                EXPECT_TRUE(s->closed());
                EXPECT_TRUE(s->amounts.bAccept);
                EXPECT_TRUE(s->amounts.bTranOk);
                EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::keptPaid(10)));
            }
        }
    }
    {
        CardLane lane;
        auto s = lane.screen(Tender::Eftpos, 10, "Payment Express");
        // No purchase is under way, so there is no answer to wait for.
        s->Button13Click();
        EXPECT_TRUE(s->closed());
        EXPECT_FALSE(s->amounts.bAccept);
        EXPECT_FALSE(s->amounts.bTranOk);
    }
}

// Caught: an approval that came after "Cancel" was reversed though the
// counter could not note the reversal on the sale's journal (the data
// folder away for a moment): another lane then stored the sale as paid by
// the card the terminal paid back.  No reversal is sent then; the payment
// stands, said so, and is stored.
TEST(EftposTender, CancelledApprovalIsKeptWhenTheCounterCannotNoteItsReversal)
{
    const struct {
        const char* eftProv;
        int intervalMs;
    } kinds[] = {{"Payment Express", 1000}, {"NITRO", 1000}, {"NZEFTPOS", 150}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.eftProv);
        CardLane lane;
        lane.provider.reversalOffered = true;
        auto s = lane.screen(Tender::Eftpos, 10, k.eftProv);
        int asked = 0;
        s->onReversing = [&] {
            ++asked;
            return false;
        };
        s->BitBtn3Click();
        s->Button13Click();
        ASSERT_FALSE(s->closed());
        lane.provider.tenderSteps = {FakeEftposProvider::approve(10), FakeEftposProvider::reversalAnswer(true)};
        lane.clock.advance(k.intervalMs);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(lane.provider.calls.contains("tenderReverse")) << "a reversal no lane can tell of was sent";
        EXPECT_TRUE(s->closed());
        EXPECT_TRUE(s->amounts.bAccept);
        EXPECT_TRUE(s->amounts.bTranOk);
        EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
        EXPECT_TRUE(lane.dialogs.texts().contains(EftposText::keptPaid(10)));
    }
}

// Three refusals at different points: the amounts do not fit, the send fails, and the port cannot
// be reopened. None may leave the timer running or a request that the screen believes is under
// way.
TEST(EftposTender, RefusalsBeforeSending)
{
    {
        CardLane lane;
        auto s = lane.screen(Tender::CashEftpos, 30, "Payment Express");
        s->amounts.setText(1, "10");
        // 10.00 in cash and 30.00 on the card make 40.00 for a docket of 30.00, so the press is
        // refused before the provider is called.
        s->amounts.setText(2, "30");
        s->BitBtn3Click();
        EXPECT_TRUE(lane.provider.sent.empty());
        EXPECT_FALSE(s->timerActive());
        EXPECT_EQ(lane.dialogs.texts(), QStringList{EftposText::TooLarge});
        EXPECT_EQ(lane.dialogs.beeps(), 2);
    }
    {
        CardLane lane;
        // The request does not get out, so there is nothing to poll for, and the button must stay
        // usable for another try.
        lane.provider.sendLeaves = false;
        auto s = lane.screen(Tender::Eftpos, 10, "NITRO");
        s->BitBtn3Click();
        EXPECT_FALSE(s->timerActive());
        EXPECT_TRUE(s->amounts.toPinpadEnabled);
        EXPECT_EQ(lane.dialogs.texts(), QStringList{EftposText::CouldNotSend});
    }
    {
        CardLane lane;
        // VXLink's port is reopened on the press, ahead of the send, which is why no request is
        // recorded.
        lane.provider.portReopens = false;
        auto s = lane.screen(Tender::Eftpos, 10, "VXLink");
        s->BitBtn3Click();
        EXPECT_TRUE(lane.provider.sent.empty());
        EXPECT_EQ(lane.dialogs.texts(), QStringList{EftposText::CouldNotConnect});
    }
}

// A poll that reports false ends the wait on its first tick, at 2300 ms, and not after the 80
// polls that mere silence is given.
TEST(EftposTender, SerialLinkFailureIsShown)
{
    CardLane lane;
    lane.provider.tenderSteps = {FakeEftposProvider::silent(false)};
    auto s = lane.screen(Tender::Eftpos, 10, "TWOWAY");
    s->BitBtn3Click();
    lane.clock.advance(2300);
    EXPECT_FALSE(s->timerActive());
    EXPECT_EQ(s->edMessage, "CONNECTION FAILED.");
    EXPECT_EQ(s->edMessage2, "CONNECT AND TRY AGAIN.");
    EXPECT_TRUE(s->amounts.toPinpadEnabled);
}

TEST(EftposTender, LastReceiptIsIgnoredWhileWaiting)
{
    CardLane lane;
    auto s = lane.screen(Tender::Eftpos, 10, "SmartLink");
    EXPECT_TRUE(s->amounts.lastReceiptVisible);
    s->BitBtn3Click();
    s->AdvSmoothButton13Click();
    EXPECT_FALSE(lane.provider.calls.contains("tenderLastReceipt"));
    s->Button13Click();
    // A second screen on the same lane, with no purchase sent from it, passes the request on. The
    // check for no call had to come first, because the lane's call list keeps growing.
    auto t = lane.screen(Tender::Eftpos, 10, "SmartLink");
    t->AdvSmoothButton13Click();
    EXPECT_TRUE(lane.provider.calls.contains("tenderLastReceipt"));
    EXPECT_TRUE(t->bReprint);
}

// The step acts as the terminal's side: it writes a trace line and hands the result of stamping
// the docket to the screen's signature flag. The stamp is then read back from the header as SIG.
TEST(EftposTender, SignatureStampAndTraceFiles)
{
    CardLane lane;
    lane.provider.tenderSteps = {[](EftposTenderHost& h) {
        h.trace("SIG REQUIRED");
        h.setSignatureRequired(h.SetReceiptSigStamp());
        return true;
    }};
    auto s = lane.screen(Tender::Eftpos, 10, "TWOWAY");
    EXPECT_TRUE(QFile::exists(lane.programDir + "/Twowaylog.txt"));
    s->BitBtn3Click();
    lane.clock.advance(2300);
    EXPECT_TRUE(s->bSigReq);
    EXPECT_EQ(lane.header().linkCode, "SIG");
    // The log is read after the screen is closed, and must hold both the screen's own send line
    // and the text traced by the provider.
    s->FormClose();
    QFile log(lane.programDir + "/Twowaylog.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("send EFTPOS 10.00"));
    EXPECT_TRUE(text.contains("SIG REQUIRED"));

    // Needs a lane of its own. Activation alone creates NITRO's log, and with nothing sent the
    // file stays empty.
    CardLane nitro;
    auto n = nitro.screen(Tender::Eftpos, 10, "NITRO");
    QFile empty(nitro.programDir + "/Nitrolog.txt");
    ASSERT_TRUE(empty.exists());
    EXPECT_EQ(empty.size(), 0);
}

// A cash tender must ignore the configured provider completely. Accepting 12.36 without typing
// anything records 12.40, the cash rounding to 10 cents.
TEST(EftposTender, CashNeedsNoTerminal)
{
    CardLane lane;
    auto s = lane.screen(Tender::Cash, 12.36, "Payment Express");
    EXPECT_FALSE(s->amounts.toPinpadVisible);
    EXPECT_FALSE(s->amounts.lastReceiptVisible);
    EXPECT_EQ(s->amounts.focused, 1);
    s->Button11Click();
    EXPECT_TRUE(s->closed());
    EXPECT_TRUE(s->amounts.bAccept);
    EXPECT_DOUBLE_EQ(s->amounts.dCashPaid, 12.40);
    EXPECT_TRUE(lane.provider.sent.empty());
}

TEST(EftposTender, CashOutGoesWithThePartApprovedFirst)
{
    CardLane lane;
    lane.provider.tenderSteps = {FakeEftposProvider::approve(30)};
    auto s = lane.screen(Tender::Eftpos, 30, "Payment Express");
    s->amounts.setText(3, "20");
    s->amounts.setText(1, "10");
    s->BitBtn3Click();
    ASSERT_EQ(lane.provider.sent.size(), 1u);
    EXPECT_DOUBLE_EQ(lane.provider.sent[0].amount, 30);
    EXPECT_DOUBLE_EQ(lane.provider.sent[0].cashOut, 20);
    lane.clock.advance(1000);
    EXPECT_FALSE(s->closed());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    EXPECT_EQ(s->amounts.Edit1, "20.00");
    // The cash-out field is cleared after the approval, so that the second card is charged 20.00
    // and not 40.00 and the cash is not handed out twice. The amount already taken stays in
    // dCashOut.
    EXPECT_EQ(s->amounts.CashOutEdit, "0.00");
    EXPECT_DOUBLE_EQ(s->amounts.dTotCashOut, 0);
    lane.provider.tenderSteps = {FakeEftposProvider::approve(20)};
    s->BitBtn3Click();
    ASSERT_EQ(lane.provider.sent.size(), 2u);
    EXPECT_DOUBLE_EQ(lane.provider.sent[1].amount, 20);
    lane.clock.advance(1000);
    EXPECT_TRUE(s->closed());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 30);
    EXPECT_DOUBLE_EQ(s->amounts.dCashOut, 20) << "the cash-out the first part took";
}

// Crosses four tender codes, four providers and three events, 48 lanes. EFTCOUPON works like
// CASHEFTPOS in its split: 5.00 of coupon on 30.00 leaves 25.00 for the card.
TEST(EftposTender, EventsByTenderCodeAndProvider)
{
    enum class Event { Approve, Decline, CancelWhileWaiting };
    const struct {
        const char* code;
        double total;
        const char* cash;
        double card;
    } codes[] = {{"EFTPOS", 10, nullptr, 10}, {"CC", 10, nullptr, 10}, {"CASHEFTPOS", 30, "10", 20},
                 {"EFTCOUPON", 30, "5", 25}};
    // All four of these answer on a poll, so one advance by the interval is enough to deliver the
    // scripted answer.
    const ProviderKind kinds[] = {{"Payment Express", kDps, 1000}, {"SmartLink", kSmartLink, 500},
                                  {"TWOWAY1", kTwoWay, 800}, {"NZEFTPOS", kNzEftpos, 150}};
    for (const auto& code : codes) {
        for (const auto& kind : kinds) {
            for (const Event event : {Event::Approve, Event::Decline, Event::CancelWhileWaiting}) {
                SCOPED_TRACE(std::string(code.code) + " " + kind.eftProv + " " + std::to_string(int(event)));
                CardLane lane;
                // The cancel case gets no script yet, so that the purchase is still unanswered
                // when Cancel is pressed.
                if (event == Event::Approve)
                    lane.provider.tenderSteps = {FakeEftposProvider::approve(code.card)};
                else if (event == Event::Decline)
                    lane.provider.tenderSteps = {FakeEftposProvider::decline(code.card)};
                auto s = lane.screen(code.code, code.total, kind.eftProv);
                if (code.cash)
                    s->amounts.setText(1, code.cash);
                s->BitBtn3Click();
                ASSERT_EQ(lane.provider.sent.size(), 1u);
                EXPECT_DOUBLE_EQ(lane.provider.sent[0].amount, code.card);
                if (event == Event::CancelWhileWaiting) {
                    s->Button13Click();
                    EXPECT_FALSE(s->closed()) << "waits for the terminal's answer";
                    lane.provider.tenderSteps = {FakeEftposProvider::decline(code.card)};
                    lane.clock.advance(kind.intervalMs);
                    EXPECT_TRUE(s->closed());
                    EXPECT_FALSE(s->amounts.bAccept);
                    // Of these providers only Payment Express is sent a cancel; for the others the
                    // screen just waits for the purchase's own answer.
                    EXPECT_EQ(lane.provider.calls.contains("tenderCancel"), kind.number == kDps);
                    // The sale type is written only on an approval, so a cancelled docket must
                    // still have none.
                    EXPECT_EQ(lane.header().saleType, "");
                    continue;
                }
                lane.clock.advance(kind.intervalMs);
                EXPECT_FALSE(s->timerActive());
                if (event == Event::Approve) {
                    EXPECT_TRUE(s->closed());
                    EXPECT_TRUE(s->amounts.bAccept);
                    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, code.total);
                    EXPECT_EQ(lane.header().saleType, QString(code.code) == "CC" ? "CREDITCARD" : code.code);
                } else {
                    // (bAccept may stand for "the amounts balance" while open.)
                    EXPECT_FALSE(s->closed());
                    EXPECT_FALSE(s->amounts.bTranOk);
                    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);
                    EXPECT_TRUE(s->amounts.toPinpadEnabled);
                    EXPECT_EQ(lane.header().saleType, "");
                }
            }
        }
    }
}

} // namespace eftpos_tender_test
