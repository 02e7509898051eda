#include "counter_fixture.h"
#include "tender/PayMethod.h"
#include "support/FakePrinters.h"

#include "pos/SaleJournal.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <deque>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::payment;
using brindle::testing::CounterFakes;
using brindle::testing::FakeClock;
using brindle::testing::PosDataFolder;
using brindle::testing::ScopedFakePrinters;
using brindle::testing::ScriptedDialogs;

namespace {

// A lane with a cashier's float of 100.00 and an open docket of 12.35
// (or the total given), whose tender screens answer from a script.
struct PayLane : PosDataFolder {
    explicit PayLane(double total = 12.35, double floatAmt = 100)
        : PosDataFolder({"JXCntrl.DBF", "Materials.DBF", "StckGrp.DBF", "Vuxpword.DBF", "Seclog.DBF",
                         "StkLine.dbf", "JXSupp.DBF", "WZGlobal.dbf"})
    {
        floatRecNo = records.openFloat("101", floatAmt, clock.today(), "TILL1:00000001").recNo;
        openDocket(total);
    }

    // Starts the next docket of the lane, with one line of total.
    void openDocket(double total)
    {
        const QDate today = clock.today();
        slipNo = records.takeDocketNumber();
        records.appendHeader(pos::DocketHeader::opened(1, slipNo, "101", today));
        pos::DocketLine line;
        line.coyCode = 1;
        line.slipCoy = pos::docketKey(slipNo, 1);
        line.slipNo = int(slipNo);
        line.matCode = "APPLE";
        line.saleDesc = "Apples";
        line.netPrice = total;
        line.noItems = 1;
        line.saleDate = today;
        records.appendLine(line);
    }

    std::unique_ptr<PayMethodRules> screen(double total, const QString& country = "NZ",
                                           const QString& refundKind = {})
    {
        PayMethodContext ctx(records, steps, fakes.prompts, fakes.display, fakes.documents);
        ctx.iCoyCode = 1;
        ctx.dCurrSlipNo = slipNo;
        ctx.sCashier = "101";
        ctx.sCountry = country;
        ctx.floatRecNo = floatRecNo;
        ctx.programDir = programDir;
        ctx.bLineDispOk = lineDisplay;
        auto s = std::make_unique<PayMethodRules>(
            ctx,
            [this](const pos::TenderRequest& r) {
                requests.push_back(r);
                if (duringTender)
                    duringTender(r);
                if (outcomes.empty())
                    return TenderOutcome{};
                TenderOutcome o = outcomes.front();
                outcomes.pop_front();
                return o;
            },
            [refundKind] { return refundKind; });
        s->dChkTotal = total;
        s->FormActivate();
        return s;
    }

    void tenderAnswers(double edit1, double edit2 = 0)
    {
        outcomes.push_back({true, true, edit1 + edit2, edit1, edit2, 0, 0});
    }

    pos::TillFloat till() const { return *pos::tillFloatAt(records, floatRecNo); }
    pos::DocketHeader header() const { return *records.header(slipNo); }
    std::vector<pos::PaymentRow> payments() const { return brindle::testing::paymentRows(dataDir); }
    int drawerOpenings() const
    {
        int n = 0;
        for (const auto& job : const_cast<ScopedFakePrinters&>(printers).driver().jobs)
            n += job.empty ? 1 : 0;
        return n;
    }

    FakeClock clock;
    ScriptedDialogs dialogs;
    ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    CounterFakes fakes;
    pos::SaleRecords records{dataDir, 1};
    pos::CompletionSteps steps;
    uint32_t floatRecNo = 0;
    double slipNo = 0;
    bool lineDisplay = false;
    std::deque<TenderOutcome> outcomes;
    std::vector<pos::TenderRequest> requests;
    // Runs while the tender screen is open (a card approved there).
    std::function<void(const pos::TenderRequest&)> duringTender;
};

} // namespace

TEST(PayMethod, EachTenderWritesItsRows)
{
    const struct {
        const char* button;
        const char* country;
        double edit1, edit2;
        const char* saleType;
        double cash, eftpos, coupon, cc3;
        const char* cc3Name;
        double change;
        double floatTendered;
        int drawer;
    } cases[] = {
        {"Cash / Coupon", "NZ", 5, 10, "Cash/Coupon", 10, 0, 5, 0, "", 2.60, 10, 1},
        {"Cash / Coupon", "Fiji", 5, 10, "Cash/Coupon", 10, 0, 5, 0, "", 2.65, 0, 1},
        {"Cash / Coupon", "NZ", 12.35, 0, "Coupon", 0, 0, 12.35, 0, "", 0, 0, 1},
        {"Coupon", "NZ", 12.35, 0, "Coupon", 0, 0, 12.35, 0, "", 0, 0, 1},
        {"Offline EFTPOS", "NZ", 12.35, 0, "MANEFTCC", 0, 0, 0, 12.35, "Manual EFT/Credit ca", 0, 0, 0},
        {"EFTPOS / Coupon", "NZ", 2.35, 10, "EFTPOS/Coupon", 0, 10, 2.35, 0, "", 0, 0, 1},
        {"EFTPOS / Coupon", "Fiji", 2.35, 10, "", 0, 10, 2.35, 0, "", 0, 10, 0},
        // A coupon worth more than the sale: the change is handed out in cash.
        {"Coupon", "NZ", 20, 0, "Coupon", 0, 0, 20, 0, "", 7.60, 0, 1},
        {"Cash / Coupon", "NZ", 20, 0, "Coupon", 0, 0, 20, 0, "", 7.60, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.country + " " + c.saleType);
        PayLane lane;
        lane.tenderAnswers(c.edit1, c.edit2);
        lane.fakes.prompts.answerConfirm(false);
        auto s = lane.screen(12.35, c.country);
        const QString button = c.button;
        if (button == "Cash / Coupon")
            s->BitBtn8Click();
        else if (button == "Coupon")
            s->BitBtn13Click();
        else if (button == "Offline EFTPOS")
            s->BitBtn16Click();
        else
            s->BitBtn10Click();
        ASSERT_EQ(lane.requests.size(), 1u);
        EXPECT_DOUBLE_EQ(lane.requests[0].dTotal, 12.35);
        EXPECT_TRUE(s->closed);
        EXPECT_TRUE(s->bSaveOk);
        EXPECT_EQ(s->edChange, pos::Money::text(c.change));

        const pos::DocketHeader h = lane.header();
        EXPECT_EQ(h.saleType, c.saleType);
        EXPECT_DOUBLE_EQ(h.netAmt, 12.35);
        EXPECT_DOUBLE_EQ(h.tendered, c.edit1 + c.edit2);
        EXPECT_DOUBLE_EQ(h.change, c.change);
        EXPECT_DOUBLE_EQ(h.cashIn, c.cash);
        EXPECT_EQ(h.cashier, "101");

        const auto rows = lane.payments();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].receiptNo, pos::docketNumberText(lane.slipNo));
        EXPECT_EQ(rows[0].coyCode, "1");
        EXPECT_EQ(rows[0].recDate, lane.clock.today());
        EXPECT_DOUBLE_EQ(rows[0].cash, c.cash);
        EXPECT_DOUBLE_EQ(rows[0].eftpos, c.eftpos);
        EXPECT_DOUBLE_EQ(rows[0].coupon, c.coupon);
        EXPECT_DOUBLE_EQ(rows[0].cc3, c.cc3);
        EXPECT_EQ(rows[0].cc3Name, c.cc3Name);
        EXPECT_DOUBLE_EQ(rows[0].credNote, 0);

        const pos::TillFloat f = lane.till();
        EXPECT_DOUBLE_EQ(f.totSales, 12.35);
        EXPECT_DOUBLE_EQ(f.tendered, c.floatTendered);
        // Change given leaves the till whatever was tendered.
        EXPECT_NEAR(f.change, c.change, 1e-9);
        EXPECT_NEAR(f.totInTill, 100 + c.cash - c.change, 1e-9);

        EXPECT_EQ(lane.drawerOpenings(), c.drawer);
        const QStringList changeShown = c.change != 0 ? QStringList{"confirm: Print sales receipt?",
                                                                    QString("change: %1").arg(c.change, 0, 'f', 2)}
                                                      : QStringList{"confirm: Print sales receipt?"};
        EXPECT_EQ(lane.fakes.prompts.shown, changeShown);
    }
}

TEST(PayMethod, RefundsByKind)
{
    const struct {
        const char* kind;
        double total;
        const char* saleType;
        double credNote, eftpos, totSales, totRefunds, totInTill;
        int drawer;
    } cases[] = {
        // CREDNOTE holds the amount refunded, positive, as the sale screen
        // stores it and the receipt reads it.
        {"CASH", -20, "Refund", 20, 0, -20, 20, 80, 1},
        {"CASH", -12.36, "Refund", 12.40, 0, -12.36, 12.40, 87.60, 1},
        {"EFTPOS", -20, "EFTPOS", 20, -20, 0, 0, 100, 0},
        {"CREDIT", -20, "Credit Note", 20, 0, 0, 0, 100, 0},
        {"", -20, "", 20, 0, 0, 0, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.total));
        PayLane lane(c.total);
        lane.fakes.prompts.answerConfirm(false);
        auto s = lane.screen(c.total, "NZ", c.kind);
        EXPECT_TRUE(s->acceptVisible);
        EXPECT_TRUE(s->bRefCr);
        s->Button1Click();
        EXPECT_TRUE(s->bSaveOk);
        EXPECT_TRUE(s->closed);
        EXPECT_EQ(lane.header().saleType, c.saleType);
        const auto rows = lane.payments();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(rows[0].credNote, c.credNote);
        EXPECT_DOUBLE_EQ(rows[0].eftpos, c.eftpos);
        EXPECT_DOUBLE_EQ(rows[0].cash, 0);
        const pos::TillFloat f = lane.till();
        EXPECT_NEAR(f.totSales, c.totSales, 1e-9);
        EXPECT_NEAR(f.totRefunds, c.totRefunds, 1e-9);
        EXPECT_NEAR(f.totInTill, c.totInTill, 1e-9);
        EXPECT_EQ(lane.drawerOpenings(), c.drawer);
    }
}

TEST(PayMethod, TenderButtonsRefuseARefundDocket)
{
    PayLane lane(-20);
    auto s = lane.screen(-20, "NZ", "CASH");
    s->BitBtn8Click();
    s->BitBtn13Click();
    EXPECT_TRUE(lane.requests.empty());
    EXPECT_EQ(lane.dialogs.texts(), (QStringList{PayMethodText::IsRefund, PayMethodText::IsRefund}));
    EXPECT_EQ(lane.dialogs.beeps(), 2);
}

TEST(PayMethod, NothingTenderedIsNotStored)
{
    PayLane lane;
    auto s = lane.screen(12.35);
    lane.outcomes.push_back({});  // the tender screen is cancelled
    s->BitBtn8Click();
    EXPECT_EQ(s->Label13, "0.00");
    s->FormKeyDown(Qt::Key_F2);
    EXPECT_FALSE(s->bSaveOk);
    EXPECT_FALSE(s->closed);
    EXPECT_EQ(lane.dialogs.texts(), (QStringList{PayMethodText::CheckTendered, PayMethodText::NotCompleted}));
    EXPECT_TRUE(lane.payments().empty());
    EXPECT_DOUBLE_EQ(lane.till().totSales, 0);
    EXPECT_EQ(lane.header().saleType, "");
}

TEST(PayMethod, AcceptAgainAfterAFailureStoresEachRowOnce)
{
    PayLane lane;
    // The header cannot be found at the first try.
    {
        data::Table t;
        t.open(lane.dataDir, pos::kDocketHeaderTable);
        t.first();
        t.deleteRecord();
    }
    lane.tenderAnswers(5, 10);
    lane.fakes.prompts.answerConfirm(false);
    auto s = lane.screen(12.35);
    s->BitBtn8Click();
    EXPECT_FALSE(s->bSaveOk);
    EXPECT_FALSE(s->closed);
    EXPECT_EQ(lane.dialogs.texts(), QStringList{PayMethodText::NotCompleted});
    // Nothing of the sale is stored while its docket cannot take it.
    EXPECT_DOUBLE_EQ(lane.till().totSales, 0);
    EXPECT_EQ(lane.payments().size(), 0u);
    {
        data::Table t;
        t.open(lane.dataDir, pos::kDocketHeaderTable);
        t.setShowDeleted(true);
        t.first();
        t.recall();
    }
    s->Button1Click();
    EXPECT_TRUE(s->bSaveOk);
    EXPECT_TRUE(s->closed);
    EXPECT_DOUBLE_EQ(lane.till().totSales, 12.35);
    EXPECT_NEAR(lane.till().totInTill, 107.40, 1e-9);
    EXPECT_DOUBLE_EQ(lane.till().tendered, 10);
    EXPECT_EQ(lane.payments().size(), 1u);
    EXPECT_EQ(lane.header().saleType, "Cash/Coupon");
    EXPECT_FALSE(QFile::exists(lane.programDir + "/" + pos::SaleJournal::kFileName));
}

TEST(PayMethod, ASaleLeftInTheJournalIsStoredOnceByTheNextStart)
{
    PayLane lane;
    lane.tenderAnswers(5, 10);
    // The header is locked by another lane until the lock wait runs out, so
    // the float and the payment row go in and the header does not.
    data::Table other;
    other.open(lane.dataDir, pos::kDocketHeaderTable);
    other.first();
    other.edit();
    auto s = lane.screen(12.35);
    s->BitBtn8Click();
    EXPECT_FALSE(s->bSaveOk);
    other.cancel();
    EXPECT_DOUBLE_EQ(lane.till().totSales, 12.35);
    EXPECT_EQ(lane.payments().size(), 1u);
    ASSERT_TRUE(QFile::exists(lane.programDir + "/" + pos::SaleJournal::kFileName));

    pos::SaleJournal journal(lane.programDir);
    EXPECT_EQ(pos::completeInterruptedSale(lane.records, journal), std::optional<double>(lane.slipNo));
    EXPECT_DOUBLE_EQ(lane.till().totSales, 12.35);
    EXPECT_NEAR(lane.till().totInTill, 107.40, 1e-9);
    EXPECT_EQ(lane.payments().size(), 1u);
    EXPECT_EQ(lane.header().saleType, "Cash/Coupon");
    EXPECT_FALSE(QFile::exists(journal.path()));
}

TEST(PayMethod, ARetryFindsAPaymentRowThatWentInAfterAll)
{
    PayLane lane;
    lane.tenderAnswers(12.35);
    lane.fakes.prompts.answerConfirm(false);
    // An earlier try stored the row but was not told so.
    lane.steps.forDocket(lane.slipNo);
    EXPECT_THROW(lane.steps.run(pos::CompletionSteps::PaymentRow,
                                [&] {
                                    lane.records.appendPayment(
                                        pos::PaymentRow::forDocket(1, lane.slipNo, lane.clock.today()));
                                    throw std::runtime_error("lost answer");
                                }),
                 std::runtime_error);
    auto s = lane.screen(12.35);
    s->BitBtn16Click();
    EXPECT_TRUE(s->bSaveOk);
    EXPECT_EQ(lane.payments().size(), 1u);
    EXPECT_TRUE(lane.steps.complete());
}

TEST(PayMethod, CompletionStepsStartAgainForAnotherDocket)
{
    pos::CompletionSteps steps;
    steps.forDocket(7).run(pos::CompletionSteps::FloatTotals, [] {});
    EXPECT_TRUE(steps.done(pos::CompletionSteps::FloatTotals));
    int runs = 0;
    steps.forDocket(7).run(pos::CompletionSteps::FloatTotals, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    steps.forDocket(8).run(pos::CompletionSteps::FloatTotals, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(steps.complete());
}

TEST(PayMethod, FloatKeepsTheDaysCashInAndCashOut)
{
    PayLane lane;
    pos::editTillFloat(lane.records, lane.floatRecNo, [](pos::TillFloat& f) {
        f.cashIn = 40;
        f.cashOut = 25;
    });
    lane.tenderAnswers(5, 10);
    lane.fakes.prompts.answerConfirm(false);
    lane.screen(12.35)->BitBtn8Click();
    // The day's cash in goes on, with the 10.00 cash taken, as the sale
    // screen's tenders count it; no cash-out.
    EXPECT_DOUBLE_EQ(lane.till().cashIn, 50);
    EXPECT_DOUBLE_EQ(lane.till().cashOut, 25);
}

TEST(PayMethod, PrintedReceiptKeepsTheDrawerShutAndShowsTheChangeOnThePole)
{
    PayLane lane;
    lane.lineDisplay = true;
    lane.tenderAnswers(5, 10);
    lane.fakes.prompts.answerConfirm(true);
    lane.screen(12.35)->BitBtn8Click();
    ASSERT_EQ(lane.fakes.documents.receipts.size(), 1u);
    EXPECT_DOUBLE_EQ(lane.fakes.documents.receipts[0].dSlipNo, lane.slipNo);
    EXPECT_EQ(lane.fakes.documents.receipts[0].iCoyCode, 1);
    EXPECT_EQ(lane.drawerOpenings(), 0);
    EXPECT_TRUE(lane.fakes.display.calls.contains("text 1,0 Change: 2.60"));
    EXPECT_EQ(lane.fakes.display.calls.last(), "release");
}

TEST(PayMethod, ChangeBeyondTheTillIsWarned)
{
    PayLane lane(12.35, 1.00);
    lane.tenderAnswers(5, 10);
    lane.fakes.prompts.answerConfirm(false);
    lane.screen(12.35)->BitBtn8Click();
    EXPECT_TRUE(lane.dialogs.texts().contains(PayMethodText::TillShort));
}

// Regression: change given on a coupon was shown and stored in the header
// but left in the till's TOTINTILL, so the till check counted cash that had
// been handed out.
TEST(PayMethod, ChangeOnACouponLeavesTheTillAndTheTillCheckCountsIt)
{
    PayLane lane(12.35, 10.00);
    lane.fakes.prompts.answerConfirm(false);
    lane.tenderAnswers(20);
    lane.screen(12.35)->BitBtn13Click();
    EXPECT_NEAR(lane.till().totInTill, 2.40, 1e-9);
    EXPECT_NEAR(lane.till().change, 7.60, 1e-9);
    EXPECT_FALSE(lane.dialogs.texts().contains(PayMethodText::TillShort));

    // 5.00 change on the next docket is more than the 2.40 left.
    lane.openDocket(15);
    lane.fakes.prompts.answerConfirm(false);
    lane.tenderAnswers(20);
    lane.screen(15)->BitBtn13Click();
    EXPECT_TRUE(lane.dialogs.texts().contains(PayMethodText::TillShort));
    EXPECT_NEAR(lane.till().totInTill, -2.60, 1e-9);
    EXPECT_NEAR(lane.till().change, 12.60, 1e-9);
}

TEST(PayMethod, SetPayMethodComposesTheSaleType)
{
    PayLane lane;
    auto s = lane.screen(12.35);
    s->bOffLine = true;
    s->dManEFTCC = 3;
    s->bEFTPOSCoup = true;
    s->SetPayMethod();
    EXPECT_EQ(s->sPayMethod, "EFTPOS/Coupon/MANEFTCC");
    s->bEFTPOSCoup = s->bOffLine = false;
    s->bCoupon = true;
    s->dCoupon = 2;
    s->SetPayMethod();
    EXPECT_EQ(s->sPayMethod, "Coupon");
    s->bCoupon = false;
    s->SetPayMethod();
    EXPECT_EQ(s->sPayMethod, "");
}

// Regression: "EFTPOS / Coupon" built its tender request without the
// approval hook the sale screen's tender keys use: coupon 2.00 and card
// 8.00 approved, the lane killed before this screen stored the sale, and
// the next start stored nothing (the docket stamped, the 8.00 charged and
// recorded nowhere).  The approval is journalled before the docket is
// stamped, so the next start stores the sale it paid.
TEST(PayMethod, ACardApprovedOnEftposCouponIsStoredByTheNextStartAfterAKill)
{
    PayLane lane(10);
    lane.duringTender = [&](const pos::TenderRequest& r) {
        if (!r.approved)
            return;
        pos::TenderResult approved;
        approved.bAccept = approved.bTranOk = true;
        approved.dAmtPaid = 10;   // the card 8.00 beside the coupon 2.00
        approved.dEdit1 = 2;
        r.approved(approved);
        std::raise(SIGKILL);   // the lane stops as the tender screen stamps the docket
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = lane.screen(10);
        s->BitBtn10Click();   // "EFTPOS / Coupon"
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the approval reached the hook";

    // The next start.
    pos::SaleJournal journal(lane.programDir);
    ASSERT_TRUE(QFile::exists(journal.path())) << "journalled at the approval";
    EXPECT_EQ(pos::completeInterruptedSale(lane.records, journal), std::optional<double>(lane.slipNo));
    const auto rows = lane.payments();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].eftpos, 8);
    EXPECT_DOUBLE_EQ(rows[0].coupon, 2);
    const pos::DocketHeader h = lane.header();
    EXPECT_EQ(h.saleType, PayMethodSaleType::EftposCoupon);
    EXPECT_DOUBLE_EQ(h.tendered, 10);
    EXPECT_DOUBLE_EQ(lane.till().totSales, 10);
    EXPECT_FALSE(QFile::exists(journal.path()));
}

// Caught: the data folder away at a card's approval on this screen (the
// share gone while the card was asked for) left the approval journalled
// nowhere: the sale was worked out from the docket's tables at the
// approval, they could not be read, and the lane killed then lost the card
// it had charged.
TEST(PayMethod, ACardApprovedWhileTheDataFolderIsAwayIsStoredByTheNextStart)
{
    PayLane lane(10);
    const QString away = lane.dataDir + ".away";
    lane.duringTender = [&](const pos::TenderRequest& r) {
        if (!r.approved || !QDir().rename(lane.dataDir, away))
            return;
        pos::TenderResult approved;
        approved.bAccept = approved.bTranOk = true;
        approved.dAmtPaid = 10;   // the card 8.00 beside the coupon 2.00
        approved.dEdit1 = 2;
        r.approved(approved);
        std::raise(SIGKILL);   // the lane stops with its data folder away
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = lane.screen(10);
        s->BitBtn10Click();   // "EFTPOS / Coupon"
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the approval reached the hook";
    ASSERT_TRUE(QDir().rename(away, lane.dataDir));

    // The next start.
    pos::SaleJournal journal(lane.programDir);
    ASSERT_TRUE(QFile::exists(journal.path())) << "journalled at the approval";
    EXPECT_EQ(pos::completeInterruptedSale(lane.records, journal), std::optional<double>(lane.slipNo));
    const auto rows = lane.payments();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].eftpos, 8);
    EXPECT_DOUBLE_EQ(rows[0].coupon, 2);
    EXPECT_DOUBLE_EQ(lane.header().tendered, 10);
}

// The same approval on a screen that goes on: the sale is stored once with
// the split the approval paid; a tender screen that ends unpaid (its
// approval reversed) leaves no journal behind.
TEST(PayMethod, TheApprovalsJournalIsTheSaleStoredOrGoesWithAReversal)
{
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "stored");
        PayLane lane(10);
        if (!reversed)
            lane.fakes.prompts.answerConfirm(false);
        lane.duringTender = [&](const pos::TenderRequest& r) {
            pos::TenderResult approved;
            approved.bAccept = approved.bTranOk = true;
            approved.dAmtPaid = 10;
            approved.dEdit1 = 2;
            r.approved(approved);
            EXPECT_TRUE(QFile::exists(pos::SaleJournal(lane.programDir).path()));
        };
        if (!reversed)
            lane.tenderAnswers(2, 8);
        else
            lane.outcomes.push_back(TenderOutcome{});
        auto s = lane.screen(10);
        s->BitBtn10Click();
        EXPECT_FALSE(QFile::exists(pos::SaleJournal(lane.programDir).path()));
        EXPECT_EQ(lane.payments().size(), reversed ? 0u : 1u);
        if (!reversed) {
            EXPECT_DOUBLE_EQ(lane.payments()[0].eftpos, 8);
            EXPECT_DOUBLE_EQ(lane.payments()[0].coupon, 2);
            EXPECT_TRUE(s->bSaveOk);
        }
    }
}
