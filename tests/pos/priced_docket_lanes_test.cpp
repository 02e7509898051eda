// A docket another lane takes over is priced as the one rule prices its
// lines, whatever step the lane that rang it up stopped at: the lane that
// rang it up is a process of its own, killed between a posting and the
// pricing of the docket's lines that follows it.
#include "data/LaneProcesses.h"
#include "fixture_shop.h"
#include "holding_lane.h"
#include "lane_fixture.h"
#include "review_fixture.h"
#include "pos/CounterReview.h"
#include "pos/DocketDiscount.h"
#include "pos/LineCommands.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "support/FakePrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <unistd.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace priced_docket_lanes_test {

// Fault it guards: a lane killed after posting a set member's entry or void,
// before the docket's lines were priced again, left the member keyed before
// at the price it had (a sale, a void) or the refund at the unit's price
// alone; the lane that took the docket over showed and charged it so (3.50
// for 3.00; 1.50 for 2.00; 2.00 given back for 1.00).
TEST(PricedDocketLanes, ADocketLeftBetweenAPostingAndItsPricingIsPricedWhenTakenOver)
{
    using Keys = std::function<void(CounterSession&, LineCommands&)>;
    struct Case {
        const char* name;
        const char* first;   // SETA units sold first
        Keys before;         // keyed before the posting the lane dies after
        Keys last;           // the posting the lane dies after
        double seta, others, total;   // as the rule prices them (set of 2 at 1.50 each)
    };
    const auto sell = [](const char* code) {
        return [code](CounterSession& c, LineCommands&) { sellAtCounter(c, code, "1"); };
    };
    const Keys nothing = [](CounterSession&, LineCommands&) {};
    const Case cases[] = {
        {"SETB sold beside SETA", "1", nothing, sell("SETB"), 1.50, 1.50, 3.00},
        {"one SETA of a set refunded", "2", [](CounterSession& c, LineCommands&) { CounterRefunds(c).RefundCredit(); },
         sell("SETA"), 3.00, -1.00, 2.00},
        {"SETB voided beside SETA", "1", sell("SETB"),
         [](CounterSession& c, LineCommands& commands) { commands.voidItem(c.lines().back()); }, 2.00, 0, 2.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop;
        SaleRecords records(shop.dataDir, 1);
        const double slip = records.provisionalDocketNumber();
        const pid_t laneA = startLane([&] {
            LaneChecks checks;
            auto counter = shop.openCounter();
            checks.expect(counter->dCurrSlipNo == slip, "lane A's docket");
            LineCommands commands(*counter);
            checks.expect(sellAtCounter(*counter, "SETA", c.first), "SETA sold");
            c.before(*counter, commands);
            // The lane dies once its posting shows the docket's total, before
            // the docket's lines are priced again.
            shop.fakes.display.onText = [](const QString& text) {
                if (text.startsWith(EntryText::TotalDue))
                    std::raise(SIGKILL);
            };
            c.last(*counter, commands);
            return checks.failures + 1;   // never here: the lane was to die
        });
        ASSERT_EQ(laneResult(laneA), "killed by signal 9");
        ASSERT_EQ(records.lines(slip).size(), c.others != 0 ? 2u : 1u) << "the last posting was made";

        // Another lane takes the docket over through the review.
        auto b = shop.openCounter();
        FakeDocketScreens screens;
        CounterReview review(*b, screens);
        screens.reviews.push_back(reviewChoiceOf(*records.header(slip)));
        review.ReviewSale(false);
        ASSERT_EQ(b->dCurrSlipNo, slip);
        double seta = 0, others = 0;
        const std::vector<DocketLine> lines = records.lines(slip);
        for (const DocketLine& l : lines)
            (l.matCode.trimmed() == "SETA" && !lineIsReturn(l) ? seta : others) += l.netPrice;
        EXPECT_NEAR(seta, c.seta, 0.001);
        EXPECT_NEAR(others, c.others, 0.001);
        EXPECT_NEAR(records.header(slip)->netAmt, c.total, 0.001);
        EXPECT_NEAR(records.header(slip)->gstAmt, docketGst(lines), 1e-9);
        EXPECT_EQ(b->dueText().toStdString(), Money::text(c.total).toStdString());
    }
}

// The back office's edit of every row of the table whose MATCODE is code.
void editRowsOf(const QString& dataDir, const QString& table, const QString& code,
                const std::function<void(data::Table&)>& change)
{
    data::Table t;
    t.open(dataDir, table);
    for (t.first(); !t.eof(); t.next())
        if (t.field("MATCODE").asString().trimmed() == code)
            t.editRow(change);
}

// Fault it guards: a price-break line of units below its first break was
// charged the item's list price as the item table held it when the docket
// was priced, not the list price it was rung up at (BREAK x1 rung up at 4.00,
// raised to 5.00 by the back office while the docket was held: 5.00 once
// released), while a plain line keeps the price of the day it was keyed at
// (PLAIN 2.50, its list price now 3.00).  So did a refund's units beyond
// those sold; a row that kept no list price (an older build's) is priced
// from the item's list price as it stands, as before; and an entry at the
// new list price but the same price of the day (a dollar special since)
// joined the line and took its units to the new list price.
TEST(PricedDocketLanes, ABreakLineKeepsTheListPriceItWasRungUpAt)
{
    using Keys = std::function<void(HoldingLane&)>;
    using BackOffice = std::function<void(const QString& dataDir)>;
    struct Case {
        const char* name;
        Keys held;              // keyed before the hold (PLAIN after it)
        BackOffice more;        // besides BREAK 5.00 and PLAIN 3.00
        Keys released;          // keyed after the release, before NOGST
        double breakSold, breakReturned;
        int breakSaleLines;
    };
    const auto sell = [](const char* code, const char* qty) {
        return [code, qty](HoldingLane& a) { ASSERT_TRUE(a.sell(code, qty)); };
    };
    const auto refund = [](const char* code, const char* qty) {
        return [code, qty](HoldingLane& a) {
            ASSERT_TRUE(CounterRefunds(*a.counter).RefundCredit());
            ASSERT_TRUE(a.sell(code, qty));
            if (a.counter->bRefund)
                CounterRefunds(*a.counter).RefundCredit();
            ASSERT_FALSE(a.counter->bRefund);
        };
    };
    const Keys nothing = [](HoldingLane&) {};
    const BackOffice asIs = [](const QString&) {};
    const Case cases[] = {
        {"BREAK x1 sold", sell("BREAK", "1"), asIs, nothing, 4.00, 0, 1},
        {"BREAK x1 refunded, not sold here", refund("BREAK", "1"), asIs, nothing, 0, -4.00, 0},
        // The unit sold goes back at what it was charged, the one beyond it
        // at the refund's own list price.
        {"BREAK x1 sold, x2 refunded after the release", sell("BREAK", "1"), asIs, refund("BREAK", "2"), 4.00,
         -9.00, 1},
        {"a row that kept no list price", sell("BREAK", "1"),
         [](const QString& dataDir) {
             editRowsOf(dataDir, kDocketLineTable, "BREAK", [](data::Table& row) { row.field("LISTPRICE").setFloat(0); });
         },
         nothing, 5.00, 0, 1},
        // Half units, so that the item's units stay below its first break.
        {"BREAK x0.5 keyed again at the same price of the day", sell("BREAK", "0.5"),
         [](const QString& dataDir) {
             // A dollar special of 1.00 from now: 5.00 - 1.00, the price of
             // the day the first unit was keyed at.
             editRowsOf(dataDir, kItemTable, "BREAK", [](data::Table& row) {
                 row.field("WARNPER").setFloat(1);
                 row.field("ITEMDATE").setDate(FixtureShop::promotionFirstDay());
                 row.field("LAST_ORD").setDate(FixtureShop::promotionLastDay());
                 row.field("ITEMLIFE").setFloat(1.00);
             });
         },
         sell("BREAK", "0.5"), 0.5 * 4.00 + 0.5 * 5.00, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop;
        HoldingLane a(shop);
        c.held(a);
        ASSERT_TRUE(a.sell("PLAIN"));
        const double docket = a.counter->dCurrSlipNo;
        ASSERT_TRUE(a.life->HoldSale());
        const std::string backOffice = inAnotherLane([&] {
            editRowsOf(shop.dataDir, kItemTable, "BREAK", [](data::Table& row) { row.field("MATPRICE").setFloat(5.00); });
            editRowsOf(shop.dataDir, kItemTable, "PLAIN", [](data::Table& row) { row.field("MATPRICE").setFloat(3.00); });
            c.more(shop.dataDir);
        });
        ASSERT_EQ(backOffice, "done");
        ASSERT_TRUE(a.release(docket));
        c.released(a);
        ASSERT_TRUE(a.sell("NOGST"));   // a posting prices the docket again
        double breakSold = 0, breakReturned = 0, plain = 0;
        int breakSaleLines = 0;
        const std::vector<DocketLine> lines = a.counter->records().lines(docket);
        for (const DocketLine& l : lines) {
            const QString code = l.matCode.trimmed();
            if (code == "PLAIN")
                plain += l.netPrice;
            if (code != "BREAK")
                continue;
            (lineIsReturn(l) ? breakReturned : breakSold) += l.netPrice;
            breakSaleLines += lineIsReturn(l) ? 0 : 1;
        }
        EXPECT_NEAR(plain, 2.50, 0.001);
        EXPECT_NEAR(breakSold, c.breakSold, 0.001);
        EXPECT_NEAR(breakReturned, c.breakReturned, 0.001);
        EXPECT_EQ(breakSaleLines, c.breakSaleLines);
        EXPECT_NEAR(a.counter->records().header(docket)->netAmt, c.breakSold + c.breakReturned + 2.50 + 3.00, 0.001);
        EXPECT_NEAR(a.counter->records().header(docket)->gstAmt, docketGst(lines), 1e-9);
    }
}

// Fault it guards: a lane taking a docket decided whether to price it again
// from the header read before it claimed the docket; another lane paying
// part of it in between left the part-paid docket re-priced from the set
// price the back office had changed since (3.00 paid in part, 3.50 after).
TEST(PricedDocketLanes, ADocketPaidInPartBeforeTheClaimKeepsThePricesItWasPaidAt)
{
    ScopedFakePrinters printers;
    ShopOptions noReceipt;
    noReceipt.settings = {{"PROMPTRECP", 1}};
    FixtureShop shop(noReceipt);
    HoldingLane a(shop);
    ASSERT_TRUE(a.sell("SETA"));
    ASSERT_TRUE(a.sell("SETB"));
    const double docket = a.counter->dCurrSlipNo;
    ASSERT_TRUE(a.life->HoldSale());
    // Lane A reads the held docket's header: not tendered.
    const DocketHeader read = *a.counter->records().header(docket);
    ASSERT_EQ(read.tendered, 0);
    ASSERT_NEAR(read.netAmt, 3.00, 0.001);

    // Lane B releases it, has 1.00 of it approved on the card, and stops.
    const std::string laneB = laneResult(startLane([&] {
        LaneChecks checks;
        HoldingLane b(shop);
        checks.expect(b.release(docket), "lane B has the docket");
        shop.fakes.tenders.tenderResults.push_back({true, true, 1.00, 0, 0, 0});
        SaleCompletionFlow(*b.counter).TenderKey(TenderCode::Eftpos);
        const std::optional<DocketHeader> paid = b.counter->records().header(docket);
        checks.expect(paid && paid->tendered == 1.00, "1.00 of it paid");
        return checks.failures;
    }));
    ASSERT_EQ(laneB, "done");
    // The back office raises the set's price.
    ASSERT_EQ(inAnotherLane([&] {
                  data::Table t;
                  t.open(shop.dataDir, stock::kPriceTable);
                  for (t.first(); !t.eof(); t.next())
                      if (t.field("PRODCODE").asString().trimmed().startsWith("SET"))
                          t.editRow([](data::Table& row) { row.field("PRICE1").setFloat(1.75); });
              }),
              "done");

    // Lane A takes the docket with the header it read before.
    ASSERT_TRUE(a.counter->showStoredDocket(read));
    const std::vector<DocketLine> lines = a.counter->records().lines(docket);
    ASSERT_EQ(lines.size(), 2u);
    for (const DocketLine& l : lines)
        EXPECT_NEAR(l.netPrice, 1.50, 0.001) << l.matCode.toStdString();
    const DocketHeader now = *a.counter->records().header(docket);
    EXPECT_NEAR(now.netAmt, 3.00, 0.001);
    EXPECT_EQ(now.tendered, 1.00);
    EXPECT_EQ(a.counter->dueText().toStdString(), "3.00");
}

// Fault it guards: a docket another lane voided whole while this lane was
// taking it was taken from the header read before: the lane showed the 3.00
// no docket owes any more and left its own docket for one without a header,
// on which its next entry failed.
TEST(PricedDocketLanes, ADocketVoidedBeforeTheClaimIsNotTaken)
{
    ScopedFakePrinters printers;
    FixtureShop shop;
    HoldingLane a(shop);
    ASSERT_TRUE(a.sell("SETA"));
    ASSERT_TRUE(a.sell("SETB"));
    const double docket = a.counter->dCurrSlipNo;
    ASSERT_TRUE(a.life->HoldSale());
    const double own = a.counter->dCurrSlipNo;
    ASSERT_NE(own, docket);
    const DocketHeader read = *a.counter->records().header(docket);

    // Lane B releases it and voids its lines: its header goes with the last.
    const std::string laneB = laneResult(startLane([&] {
        LaneChecks checks;
        HoldingLane b(shop);
        checks.expect(b.release(docket), "lane B has the docket");
        for (int i = 0; i < 4 && !b.counter->records().lines(docket).empty(); ++i)
            b.commands->voidItem(b.counter->records().lines(docket).back());
        checks.expect(!b.counter->records().header(docket), "the docket is gone");
        return checks.failures;
    }));
    ASSERT_EQ(laneB, "done");

    EXPECT_FALSE(a.counter->showStoredDocket(read));
    EXPECT_EQ(a.counter->dCurrSlipNo, own);
    EXPECT_EQ(a.counter->dueText().toStdString(), "0.00");
    // The lane goes on with its own docket, still marked as its own.
    ASSERT_TRUE(a.sell("PLAIN"));
    ASSERT_TRUE(a.counter->records().header(own));
    EXPECT_NEAR(a.counter->records().header(own)->netAmt, 2.50, 0.001);
    OtherLane c(shop, "laneC");
    auto laneC = c.open();
    EXPECT_EQ(laneC->claimDocket(own), CounterSession::DocketClaim::OpenElsewhere);
}

// Fault it guards (the pricing after an entry taking what the posting left):
// between an entry's posting and the pricing that follows it, another lane
// sells the same item and the back office changes its price; the lines keep
// the price of the day their entries charged (a set's, a break's kept list
// price, a special the back office ends), the header is the lines' total,
// and the item's counters hold both lanes' units.
TEST(PricedDocketLanes, AnotherLaneBetweenAPostingAndItsPricingChangesNothingItPriced)
{
    using BackOffice = std::function<void(const QString& dataDir)>;
    using Keys = std::function<void(CounterSession&)>;
    struct Case {
        const char* name;
        Keys before;          // keyed first
        const char* code;     // the entry whose posting and pricing lane B comes between
        bool refund;
        BackOffice office;    // what the back office changes besides
        double total;         // the docket as the rules price it
        double moved;         // units of code lane A takes out of stock (a return: back)
        const char* next;     // lane A's next entry, after lane B's sale
        double nextMoves;     // the docket's total moves by: the entry at the
                              // price of the day the back office left, and
                              // a return of the item at what the sale charges
    };
    const auto listPrice = [](const char* code, double price) {
        return [code, price](const QString& dataDir) {
            editRowsOf(dataDir, kItemTable, code, [price](data::Table& row) { row.field("MATPRICE").setFloat(price); });
        };
    };
    const Keys nothing = [](CounterSession&) {};
    const auto sell = [](const char* code) { return [code](CounterSession& a) { ASSERT_TRUE(sellAtCounter(a, code, "1")); }; };
    const Case cases[] = {
        {"PLAIN sold", nothing, "PLAIN", false, listPrice("PLAIN", 3.00), 2.50, 1, "PLAIN", 3.00},
        {"PLAIN refunded", nothing, "PLAIN", true, listPrice("PLAIN", 3.00), -2.50, -1, "PLAIN", 3.00 - 0.50},
        {"SETB completes the set with SETA", sell("SETA"), "SETB", false, listPrice("SETB", 2.60), 3.00, 1, "NOGST", 3.00},
        {"BREAK x1 below its breaks", nothing, "BREAK", false, listPrice("BREAK", 5.00), 4.00, 1, "NOGST", 3.00},
        {"SPECIAL whose special ends", sell("PLAIN"), "SPECIAL", false,
         [](const QString& dataDir) {
             editRowsOf(dataDir, kItemTable, "SPECIAL", [](data::Table& row) {
                 row.field("LAST_ORD").setDate(FixtureShop::promotionLastDay().addDays(-1));
             });
         },
         2.50 + 8.00, 1, "SPECIAL", 10.00},
        // Joined to the PLAIN line before the discount, which takes 10 % of
        // both units; the next entry's line, after it, is not discounted.
        {"PLAIN under a 10 % docket discount",
         [](CounterSession& a) {
             ASSERT_TRUE(sellAtCounter(a, "PLAIN", "1"));
             ASSERT_TRUE(DocketDiscount(a).IncludeVoucherDiscount(DiscountKind::Percent, 10));
         },
         "PLAIN", false, listPrice("PLAIN", 3.00), 5.00 - 0.50, 2, "PLAIN", 3.00},
        // Exempt: the amount less its GST content (2.50 less 0.33).
        {"PLAIN on a tax-exempt docket", [](CounterSession& a) { ASSERT_TRUE(DocketDiscount(a).toggleTaxExempt()); },
         "PLAIN", false, listPrice("PLAIN", 3.00), 2.17, 1, "PLAIN", 3.00 - 0.39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop;
        auto a = shop.openCounter();
        const double docket = a->dCurrSlipNo;
        const double stock = shop.inStock(c.code);
        c.before(*a);
        if (c.refund)
            ASSERT_TRUE(CounterRefunds(*a).RefundCredit());
        bool between = false;
        std::string laneB;
        shop.fakes.display.onText = [&](const QString& text) {
            if (between || !text.startsWith(EntryText::TotalDue))
                return;
            between = true;
            laneB = inAnotherLane([&] {
                OtherLane b(shop, "laneB");
                auto counter = b.open();
                if (!sellAtCounter(*counter, c.code, "2"))
                    throw std::runtime_error("lane B's sale was refused");
                c.office(shop.dataDir);
            });
        };
        ASSERT_TRUE(sellAtCounter(*a, c.code, "1"));
        shop.fakes.display.onText = nullptr;
        if (a->bRefund)
            CounterRefunds(*a).RefundCredit();
        ASSERT_TRUE(between) << "the posting showed its total";
        ASSERT_EQ(laneB, "done");

        const std::vector<DocketLine> lines = a->records().lines(docket);
        const DocketHeader h = *a->records().header(docket);
        EXPECT_EQ(docketTotalCents(lines), Money::cents(c.total));
        EXPECT_EQ(Money::cents(h.netAmt), Money::cents(c.total));
        EXPECT_NEAR(h.gstAmt, docketGst(lines), 1e-9);
        EXPECT_EQ(a->dueText().toStdString(), Money::text(c.total).toStdString());
        EXPECT_DOUBLE_EQ(shop.inStock(c.code), stock - c.moved - 2);
        // The next entry is charged from the item as it is now, its units
        // taken from the stock lane B left, and the docket priced again from
        // what its lines hold.
        ASSERT_TRUE(sellAtCounter(*a, c.next, "1"));
        const std::vector<DocketLine> after = a->records().lines(docket);
        EXPECT_EQ(docketTotalCents(after), Money::cents(c.total + c.nextMoves));
        EXPECT_EQ(Money::cents(a->records().header(docket)->netAmt), Money::cents(c.total + c.nextMoves));
        EXPECT_NEAR(a->records().header(docket)->gstAmt, docketGst(after), 1e-9);
        EXPECT_DOUBLE_EQ(shop.inStock(c.code), stock - c.moved - 2 - (QString(c.next) == c.code ? 1 : 0));
    }
}

} // namespace priced_docket_lanes_test

namespace priced_docket_lanes_test {

// Fault it guards (the lines a lane keeps between its entries): another lane
// changes the docket between two entries of this lane (adds a line to it,
// changes a line's units, voids a line) and the next entry was posted and
// priced from the lines as this lane last left them: the header kept a
// total its lines do not make (8.00 for 10.50, or for 11.00), or the entry
// joined the line the other lane had voided and was refused.
TEST(PricedDocketLanes, AnotherLaneChangingTheDocketBetweenTwoEntriesIsSeenByTheNext)
{
    using Change = std::function<void(const QString& dataDir, double slip)>;
    struct Case {
        const char* name;
        Change other;          // in another lane, after PLAIN x1 and NOGST x1
        double total;          // after this lane's next entry, PLAIN x1
        double plainUnits;     // PLAIN units the docket's lines hold then
    };
    const Case cases[] = {
        {"a PLAIN line added",
         [](const QString& dataDir, double slip) {
             SaleRecords records(dataDir, 1);
             DocketLine copy = records.lines(slip).front();
             copy.tranCount = 0;
             records.appendLine(copy);
         },
         2.50 * 3 + 3.00, 3},
        {"the NOGST line's units changed to 2",
         [](const QString& dataDir, double) {
             editRowsOf(dataDir, kDocketLineTable, "NOGST", [](data::Table& row) {
                 row.field("NOITEMS").setFloat(2);
                 row.field("NETPRICE").setFloat(6.00);
             });
         },
         2.50 * 2 + 6.00, 2},
        {"the PLAIN line voided",
         [](const QString& dataDir, double) {
             data::Table t;
             t.open(dataDir, kDocketLineTable);
             for (t.first(); !t.eof(); t.next())
                 if (t.field("MATCODE").asString().trimmed() == "PLAIN")
                     t.deleteRecord();
         },
         2.50 + 3.00, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop;
        auto a = shop.openCounter();
        const double docket = a->dCurrSlipNo;
        ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "1"));
        ASSERT_TRUE(sellAtCounter(*a, "NOGST", "1"));
        ASSERT_EQ(inAnotherLane([&] { c.other(shop.dataDir, docket); }), "done");

        ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "1"));
        const std::vector<DocketLine> lines = a->records().lines(docket);
        double plain = 0;
        for (const DocketLine& l : lines)
            if (l.matCode.trimmed() == "PLAIN")
                plain += l.noItems;
        EXPECT_DOUBLE_EQ(plain, c.plainUnits);
        EXPECT_EQ(docketTotalCents(lines), Money::cents(c.total));
        const DocketHeader h = *a->records().header(docket);
        EXPECT_EQ(Money::cents(h.netAmt), Money::cents(c.total));
        EXPECT_NEAR(h.gstAmt, docketGst(lines), 1e-9);
        EXPECT_EQ(a->dueText().toStdString(), Money::text(c.total).toStdString());
    }
}

} // namespace priced_docket_lanes_test

namespace priced_docket_lanes_test {

// Fault it guards (the header row a lane finds again by where it found it):
// another lane deletes the docket's header row and writes the header anew
// (a row of the same docket at the end of the table) between two entries;
// the next entry moved the deleted row, or was refused for it, instead of
// the docket's header as it now stands.
TEST(PricedDocketLanes, AHeaderAnotherLaneWroteAnewIsTheOneTheNextEntryMoves)
{
    ScopedFakePrinters printers;
    FixtureShop shop;
    auto a = shop.openCounter();
    const double docket = a->dCurrSlipNo;
    ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "1"));
    ASSERT_TRUE(sellAtCounter(*a, "NOGST", "1"));
    ASSERT_EQ(inAnotherLane([&] {
                  SaleRecords records(shop.dataDir, 1);
                  const DocketHeader h = *records.header(docket);
                  data::Table t;
                  t.open(shop.dataDir, kDocketHeaderTable);
                  for (t.first(); !t.eof(); t.next())
                      if (t.field("SLIPCOY").asString() == h.slipCoy)
                          t.deleteRecord();
                  records.appendHeader(h);
              }),
              "done");

    ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "1"));
    const std::vector<DocketLine> lines = a->records().lines(docket);
    EXPECT_EQ(docketTotalCents(lines), Money::cents(2.50 * 2 + 3.00));
    const DocketHeader h = *a->records().header(docket);
    EXPECT_EQ(Money::cents(h.netAmt), Money::cents(2.50 * 2 + 3.00));
    EXPECT_NEAR(h.gstAmt, docketGst(lines), 1e-9);
    EXPECT_EQ(a->dueText().toStdString(), "8.00");
}

// Another xBase program's write of the docket lines of code, in place, as a
// FoxPro program makes it: the bytes of the row as changed (and its deleted
// flag), written straight to the table file under the row's lock.  Neither
// this program's change mark nor the record count moves; only the file's
// time does.
void writeLinesInPlace(const QString& dataDir, const QString& code, bool deleteThem,
                       const std::function<void(data::Table&)>& change)
{
    data::Table t;
    t.open(dataDir, kDocketLineTable);
    const QString path = t.filePath();
    const size_t length = t.structure().recordLength;
    std::vector<std::pair<uint32_t, QByteArray>> rows;
    for (t.first(); !t.eof(); t.next()) {
        if (t.field("MATCODE").asString().trimmed() != code)
            continue;
        t.edit();
        change(t);
        QByteArray bytes(reinterpret_cast<const char*>(t.recordData()), qsizetype(length));
        t.cancel();
        if (deleteThem)
            bytes[0] = '*';
        rows.emplace_back(t.recNo(), bytes);
    }
    t.close();
    QFile head(path);
    if (!head.open(QIODevice::ReadOnly))
        throw std::runtime_error("the line table cannot be read");
    const QByteArray h = head.read(10);
    const off_t headerLength = off_t(uint8_t(h[8]) | uint8_t(h[9]) << 8);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    if (fd < 0 || rows.empty())
        throw std::runtime_error("no line of " + code.toStdString() + " to write");
    for (const auto& [recno, bytes] : rows)
        if (::pwrite(fd, bytes.constData(), size_t(bytes.size()), headerLength + off_t(recno - 1) * off_t(length))
            != bytes.size())
            throw std::runtime_error("the line could not be written");
    ::close(fd);
}

// Fault it guards (the lines a lane keeps between its entries): another
// program (a FoxPro program of the back office) changes a line of the
// docket in place between two entries of this lane.  Its write moves
// neither this program's change mark nor the record count, and the next
// entry was posted and priced from the lines as the lane last left them:
// the header kept a total its lines do not make (8.00 for 11.00), the
// line's new units were written over with the old, or the entry joined the
// line the other program had deleted and was refused.
TEST(PricedDocketLanes, AnotherProgramChangingALineBetweenTwoEntriesIsSeenByTheNext)
{
    struct Case {
        const char* name;
        const char* code;      // the line the other program writes
        bool deleteIt;
        std::function<void(data::Table&)> change;
        double total;          // after this lane's next entry, PLAIN x1
        double plainUnits, nogstUnits;   // the units the docket's lines hold then
    };
    const auto nothing = [](data::Table&) {};
    const Case cases[] = {
        {"the NOGST line's units changed to 2", "NOGST", false,
         [](data::Table& row) {
             row.field("NOITEMS").setFloat(2);
             row.field("NETPRICE").setFloat(6.00);
         },
         2.50 * 2 + 6.00, 2, 2},
        {"the PLAIN line deleted", "PLAIN", true, nothing, 2.50 + 3.00, 1, 1},
        {"the NOGST line deleted", "NOGST", true, nothing, 2.50 * 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop;
        auto a = shop.openCounter();
        const double docket = a->dCurrSlipNo;
        ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "1"));
        ASSERT_TRUE(sellAtCounter(*a, "NOGST", "1"));
        ASSERT_EQ(inAnotherLane([&] { writeLinesInPlace(shop.dataDir, c.code, c.deleteIt, c.change); }), "done");

        ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "1"));
        const std::vector<DocketLine> lines = a->records().lines(docket);
        double plain = 0, nogst = 0;
        for (const DocketLine& l : lines)
            (l.matCode.trimmed() == "PLAIN" ? plain : nogst) += l.noItems;
        EXPECT_DOUBLE_EQ(plain, c.plainUnits);
        EXPECT_DOUBLE_EQ(nogst, c.nogstUnits);
        EXPECT_EQ(docketTotalCents(lines), Money::cents(c.total));
        const DocketHeader h = *a->records().header(docket);
        EXPECT_EQ(Money::cents(h.netAmt), Money::cents(c.total));
        EXPECT_NEAR(h.gstAmt, docketGst(lines), 1e-9);
        EXPECT_EQ(a->dueText().toStdString(), Money::text(c.total).toStdString());
    }
}

} // namespace priced_docket_lanes_test

namespace priced_docket_lanes_test {

// Another program's in-place change of the NOGST line is seen by the next
// entry whatever this lane keyed just before it: lines the pricing rewrites
// (a set completed, a break crossed, a line changed to another quantity),
// lines it leaves (a plain sale, a refund, the same item on a second line),
// and a hold and release of the docket.  The NOGST units are what the
// other program left, and the header and the amount due are the lines'.
TEST(PricedDocketLanes, AnotherProgramsChangeIsSeenAfterWhateverWasKeyedBeforeIt)
{
    using Keys = std::function<void(HoldingLane&)>;
    const auto sell = [](const char* code, const char* qty) {
        return [code, qty](HoldingLane& a) { ASSERT_TRUE(a.sell(code, qty)); };
    };
    const auto refund = [](const char* code) {
        return [code](HoldingLane& a) {
            ASSERT_TRUE(CounterRefunds(*a.counter).RefundCredit());
            ASSERT_TRUE(a.sell(code, "1"));
            if (a.counter->bRefund)
                CounterRefunds(*a.counter).RefundCredit();
            ASSERT_FALSE(a.counter->bRefund);
        };
    };
    const auto both = [](Keys first, Keys second) {
        return [first, second](HoldingLane& a) {
            first(a);
            second(a);
        };
    };
    const Keys holdAndRelease = [](HoldingLane& a) {
        const double docket = a.counter->dCurrSlipNo;
        ASSERT_TRUE(a.life->HoldSale());
        ASSERT_TRUE(a.release(docket));
    };
    struct Keyed {
        const char* name;
        Keys keys;
    };
    const Keyed keyed[] = {
        {"a plain sale", sell("PLAIN", "1")},
        {"a set completed", both(sell("SETA", "1"), sell("SETB", "1"))},
        {"a break crossed", both(sell("BREAK", "1"), sell("BREAK", "9"))},
        {"a refund", refund("PLAIN")},
        {"a combo's parts", both(sell("BURGER", "1"), sell("FRIES", "1"))},
        {"held and released", both(sell("SETA", "1"), holdAndRelease)},
    };
    struct Change {
        const char* name;
        bool deleteIt;
        double nogstUnits;   // what the next entry finds
    };
    const Change changes[] = {{"units changed to 2", false, 2}, {"deleted", true, 0}};
    for (const Keyed& k : keyed) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(k.name) + ", NOGST " + c.name);
            ScopedFakePrinters printers;
            FixtureShop shop;
            HoldingLane a(shop);
            ASSERT_TRUE(a.sell("NOGST", "1"));
            k.keys(a);
            const double docket = a.counter->dCurrSlipNo;
            ASSERT_EQ(inAnotherLane([&] {
                          writeLinesInPlace(shop.dataDir, "NOGST", c.deleteIt, [](data::Table& row) {
                              row.field("NOITEMS").setFloat(2);
                              row.field("NETPRICE").setFloat(6.00);
                          });
                      }),
                      "done");

            ASSERT_TRUE(a.sell("SERVICE", "1"));
            ASSERT_EQ(a.counter->dCurrSlipNo, docket);
            const std::vector<DocketLine> lines = a.counter->records().lines(docket);
            double nogst = 0;
            for (const DocketLine& l : lines)
                if (l.matCode.trimmed() == "NOGST")
                    nogst += l.noItems;
            EXPECT_DOUBLE_EQ(nogst, c.nogstUnits);
            const DocketHeader h = *a.counter->records().header(docket);
            EXPECT_EQ(Money::cents(h.netAmt), docketTotalCents(lines));
            EXPECT_NEAR(h.gstAmt, docketGst(lines), 1e-9);
            EXPECT_EQ(a.counter->dueText().toStdString(), Money::text(h.netAmt).toStdString());
        }
    }
}

} // namespace priced_docket_lanes_test
