// The sales reports over the rows the counter writes (counter_till.h): a
// refund line's positive count taken off in every report, live and library;
// a pay-out's amount; a docket paid by coupon alone; the margin report's
// GST on GST-free items and tax-exempt dockets; two packages on one docket.
#include "counter_till.h"

#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/sql/Connection.h"
#include "endofday/BankingPosting.h"
#include "endofday/CouponReports.h"
#include "endofday/DayTotals.h"
#include "endofday/Housekeeping.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/LineSalesReports.h"
#include "endofday/ReportFrame.h"
#include "endofday/SalesCharts.h"
#include "endofday/SalesStatistics.h"
#include "endofday/StockTurnReports.h"
#include "endofday/SupplierSalesReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::CounterTill;
using brindle::testing::TestDay;

namespace sales_report_rows_test {

// The reports run from the 1st to the 15th, and the rows rung up on the fixture's day must fall
// inside that range.
QDate march(int day) { return QDate(2024, 3, day); }

// 3 apples sold on one docket and 1 refunded on another (the shelf lost 2):
// APPLE (2.00, bought at 2.00 from FRU) in line FRUIT, group APL, ordered on
// the 10th of March.
struct RefundDay : TestDay {
    RefundDay()
    {
        // These tables are created empty before anything uses them: the inserts below need the
        // order tables, and the library copy at the end of the test needs the others. A name added
        // here has to be in the schema, because the result of the look-up is dereferenced at once.
        for (const char* name : {"StkOrder.DBF", "OrdDetail.dbf", "RCashSales.dbf", "RSalesDet.dbf", "RReceipt.dbf"})
            data::createCatalogueTable(dataDir, *data::schema::findTable(name), false);
        insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "FRU"}, {"BUSNAME", "Fruit Co"}});
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "FRUIT"}, {"STKDESC", "Fruit"}});
        insert("StckGrp.DBF", {{"COYCODE", 1}, {"CNTRLCODE", "FRUIT"}, {"STKGRP", "APL"}, {"GRPDESC", "Apples"}});
        insert("StkOrder.DBF", {{"COYCODE", "1"}, {"ORDERNO", "PO1"}, {"ORDCOYNO", "PO1-1"}, {"ORDDATE", march(10)}});
        insert("OrdDetail.dbf", {{"COYCODE", 1}, {"ORDNUM", "PO1"}, {"ORDLINENUM", 1}, {"STOCKNO", "APPLE"},
                                 {"LINEDESC", "Apples"}});
        // The first tender closes the sale, so the refund starts a docket of its own. What remains
        // is 3 - 1 = 2 apples, worth 6.00 - 2.00 = 4.00.
        CounterTill till(*this);
        till.item("APPLE", 2.00, {{"MATBUY", 2.00}, {"SUPPCODE", "FRU"}, {"STKLINE", "FRUIT"}, {"STKGROUP", "APL"}});
        till.sell("APPLE", 3);
        till.tender();
        till.refund("APPLE", 1);
        till.tender();
    }
};

// Reduces a report to a single number, so that reports with quite different results can share one
// loop. The name identifies the report when its number is wrong.
struct CountCase {
    const char* report;
    std::function<double(RefundDay&, data::sql::Connection&)> count;
    double expected;
};

TEST(CounterRows, ARefundLineIsTakenOffTheItemsSoldInEveryReport)
{
    RefundDay day;
    {
        // The counter's refund line: a positive count and a negative value.
        data::Table lines;
        lines.open(day.dataDir, "SalesDet.dbf");
        // Record numbers start at 1, so the sale is record 1 and the refund record 2. If the
        // counter wrote the refund in another form, the cases below would prove nothing about it.
        ASSERT_EQ(lines.recordCount(), 2u);
        lines.goTo(2);
        EXPECT_DOUBLE_EQ(lines.field("NOITEMS").asFloat(), 1);
        EXPECT_DOUBLE_EQ(lines.field("NETPRICE").asFloat(), -2);
    }
    // Both requests are captured by reference in the cases below, so they have to live until the
    // loop has run.
    const ItemSalesRequest period{1, march(1), march(15), std::nullopt};
    const LineReportRequest lines{1, march(1), march(15), {}, {}};
    const CountCase cases[] = {
        {"item sales summary",
         [&](RefundDay& d, data::sql::Connection& db) {
             return readItemSales(db, d.dataDir, itemSalesMember("TSaleSummaryReportForm"), period).quantity;
         },
         2},
        {"statistics' Sales Totals",
         [](RefundDay&, data::sql::Connection& db) {
             return readSalesStats(db, salesStatsForm("TSalesStatsAllForm"), {1, march(1), march(15)}).totalCount;
         },
         2},
        {"supplier's items sold",
         [](RefundDay& d, data::sql::Connection& db) {
             return readSupplierSales(db, d.dataDir, 1, {std::nullopt, march(15), "FRU"}).itemsSold;
         },
         2},
        {"supplier's buy value",
         [](RefundDay& d, data::sql::Connection& db) {
             // The two apples left over at their buying price of 2.00 make 4.00; adding the refund
             // instead of taking it off would give 8.00.
             return readSupplierSales(db, d.dataDir, 1, {std::nullopt, march(15), "FRU"}).buyValue;
         },
         4.00},
        {"item chart's bar",
         [](RefundDay& d, data::sql::Connection&) {
             SalesChartModel m(d.dataDir, 1);
             m.start(march(15));
             EXPECT_TRUE(m.select(SalesChart::Item, "APPLE"));
             // The sale and the refund fall on one day, so the item chart folds them into one bar
             // of 3 - 1 = 2. The size is checked first, and an empty series returns 0 instead of
             // reading a bar that isn't there.
             const auto& bars = m.series(SalesChart::Item);
             EXPECT_EQ(bars.size(), 1u);
             return bars.empty() ? 0 : bars.front().value;
         },
         2},
        {"stock line chart's bars",
         [](RefundDay& d, data::sql::Connection&) {
             SalesChartModel m(d.dataDir, 1);
             m.start(march(15));
             // The line chart keeps a bar for each sales line, here 3 and -1, so it takes the sum
             // to compare it with the other reports.
             double sum = 0;
             for (const ChartBar& b : m.series(SalesChart::Line))
                 sum += b.value;
             return sum;
         },
         2},
        {"stock turn's No. Sold",
         [](RefundDay& d, data::sql::Connection& db) {
             const StockTurnData t = readStockTurn(db, d.dataDir, 1, march(1), march(15));
             EXPECT_EQ(t.lines.size(), 1u);
             return t.lines.empty() ? 0 : t.lines.front().sold;
         },
         2},
        {"margin report's items sold",
         [&](RefundDay& d, data::sql::Connection& db) { return readMargin(db, d.dataDir, {period, false}).items.quantity; },
         2},
        // The line and group report counts the items sold, the refunded one
        // left out.
        {"line and group report",
         [&](RefundDay&, data::sql::Connection& db) {
             // With at() an empty report throws, which the test framework records as a failure;
             // plain indexing would read outside the vector.
             return readLineGroupSales(db, lineGroupMember(false), lines).lines.at(0).items;
         },
         3},
        {"stock line summary's Net items sold",
         [&](RefundDay&, data::sql::Connection& db) { return readLineSales(db, false, lines).count; }, 2},
        {"stock line detail's Net items sold",
         [&](RefundDay&, data::sql::Connection& db) { return readLineSales(db, true, lines).count; }, 2},
    };
    data::sql::Connection db(day.dataDir);
    for (const CountCase& c : cases)
        EXPECT_NEAR(c.count(day, db), c.expected, 1e-9) << c.report;

    // The same rows in the library, once the day is banked: its twins count
    // as the live reports do.
    DepositRequest bank;
    // The deposit has to carry the rows it was counted from, so they are read from the day just
    // before posting.
    bank.coyCode = 1;
    bank.day = bank.bankedOn = day.today();
    bank.counted = readDayRows(db, 1, DayRange::unbanked(day.today()));
    ASSERT_EQ(postDeposit(day.dataDir, bank).kind, DepositOutcome::Posted);
    // The copy comes after the posting, and both must succeed before the library reports mean
    // anything. They are read over the connection opened earlier, which has to see the rows copied
    // since.
    ASSERT_TRUE(LibraryCopy(day.dataDir).run().ok());
    EXPECT_DOUBLE_EQ(readLineGroupSales(db, lineGroupMember(true), lines).lines.at(0).items, 3);
    EXPECT_DOUBLE_EQ(readItemSales(db, day.dataDir, itemSalesMember("TLibSaleSummaryReportForm"), period).quantity, 2);
    EXPECT_DOUBLE_EQ(readSalesStats(db, salesStatsForm("TLibSalesStatsAllSumForm"), {1, march(1), march(15)}).totalCount,
                     2);
}

TEST(CounterRows, ThePayOutReportShowsTheAmountPaidOut)
{
    TestDay day;
    CounterTill till(day);
    till.payOut(20, "Milk");
    data::sql::Connection db(day.dataDir);
    // The pay-out carries its reason as text and its amount as a positive value, although money
    // left the till.
    const ItemSalesData d =
        readItemSales(db, day.dataDir, itemSalesMember("TPayoutReportForm"), {1, march(1), march(15), std::nullopt});
    ASSERT_EQ(d.groups.size(), 1u);
    ASSERT_EQ(d.groups[0].lines.size(), 1u);
    EXPECT_EQ(d.groups[0].lines[0].reason, "Milk");
    EXPECT_DOUBLE_EQ(d.groups[0].lines[0].value, 20);
    EXPECT_DOUBLE_EQ(d.value, 20);
    // Looks at the laid-out page as well, since a right value in the data could still be missing
    // from the print.
    EXPECT_TRUE(layOutItemSales(d).allTexts().contains("20.00"));
}

TEST(CounterRows, ADocketPaidByCouponAloneIsACouponSale)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    // The coupon is worth 10 and the sale 7.50; the total below must be the sale, not the face
    // value of the coupon.
    const double slip = day.payMethod(1, till, 7.50, "COUPON", 10);
    data::sql::Connection db(day.dataDir);
    const CouponReportData d = readCouponReport(db, day.dataDir, 1, {std::nullopt, march(15), {}});
    ASSERT_EQ(d.dockets.size(), 1u);
    // Formatting a double this way keeps six significant digits, so the comparison relies on slip
    // numbers below a million.
    EXPECT_EQ(d.dockets[0].number, QString::number(slip));
    EXPECT_DOUBLE_EQ(d.total, 7.50);
}

TEST(CounterRows, TheMarginReportTakesOffTheGstTheLinesCarry)
{
    // Stamps are in a group without GST; the jam sells on a tax-exempt
    // docket (23.00 less its GST); the tea carries GST at 15 %.
    TestDay day;
    // The group has to exist before items refer to it, as its NO is what frees the stamps from
    // GST.
    day.insert("StckGrp.DBF", {{"COYCODE", 1}, {"STKGRP", "EXEMPT"}, {"STKSUBGRP", "NO"}});
    CounterTill till(day);
    till.item("STAMPS", 3.00, {{"STKGROUP", "EXEMPT"}});
    till.item("JAM", 23.00);
    till.item("TEA", 11.50);
    till.sell("STAMPS");
    till.sell("TEA");
    till.tender();
    // The exemption applies to a docket, so the jam gets one of its own, after the tea has been
    // tendered with its GST.
    till.taxExempt();
    till.sell("JAM");
    till.tender();
    data::sql::Connection db(day.dataDir);
    const MarginData d = readMargin(db, day.dataDir, {{1, march(1), march(15), std::nullopt}, true});
    ASSERT_EQ(d.items.groups.size(), 3u);
    // The rows come in order of code, not of sale. The jam was sold for 23.00 / 1.15 = 20.00, so
    // both columns agree and nothing is taken off twice; the tea keeps 11.50 and drops to 10.00
    // without GST.
    const struct {
        const char* code;
        const char* value;
        const char* valueNoGst;
    } expected[] = {{"JAM", "20.00", "20.00"}, {"STAMPS", "3.00", "3.00"}, {"TEA", "11.50", "10.00"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(d.items.groups[i].code, expected[i].code);
        // Amounts are compared as the report prints them, with two decimals, so tiny rounding
        // differences in the doubles don't matter.
        EXPECT_EQ(reportAmount(d.items.groups[i].value), expected[i].value) << expected[i].code;
        EXPECT_EQ(reportAmount(d.items.groups[i].valueNoGst), expected[i].valueNoGst) << expected[i].code;
    }
    // The foot adds the values without GST: 20.00 + 3.00 + 10.00.
    EXPECT_EQ(reportAmount(d.valueNoGst), "33.00");
    EXPECT_TRUE(layOutMargin(d).allTexts().contains("Value (excl G.S.T.) : 3.00"));
}

// Regression: "Item disc" on a GST-free item posted the line with 15 % GST
// (0.70 on 5.40), and the margin report took it off the value.
TEST(CounterRows, AnItemDiscountOnAGstFreeItemAddsNoGst)
{
    TestDay day;
    day.insert("StckGrp.DBF", {{"COYCODE", 1}, {"STKGRP", "EXEMPT"}, {"STKSUBGRP", "NO"}});
    CounterTill till(day);
    till.item("STAMPS", 3.00, {{"STKGROUP", "EXEMPT"}});
    till.sell("STAMPS", 2);
    // Two stamps at 3.00 make 6.00, and 10 % off leaves 5.40 with no GST in it.
    till.itemDiscount("STAMPS", 10);
    // The docket number is taken while the docket is still open, so that header and line can be
    // checked before the tender.
    const double slip = till.docket();
    const std::optional<pos::DocketLine> line = till.line("STAMPS");
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->netPrice, 5.40);
    EXPECT_DOUBLE_EQ(line->gstAmt, 0);
    EXPECT_DOUBLE_EQ(day.records(1).header(slip)->gstAmt, 0) << "the header agrees with its line";
    till.tender();
    data::sql::Connection db(day.dataDir);
    const MarginData d = readMargin(db, day.dataDir, {{1, march(1), march(15), std::nullopt}, true});
    ASSERT_EQ(d.items.groups.size(), 1u);
    EXPECT_EQ(reportAmount(d.items.groups[0].value), "5.40");
    EXPECT_EQ(reportAmount(d.items.groups[0].valueNoGst), "5.40");
}

TEST(CounterRows, TwoPackagesOnOneDocketReportAllTheirComponents)
{
    // HAMPER holds 2 jars of JAM and 1 box of TEA; two hampers on one
    // docket, the second keyed again.
    TestDay day;
    CounterTill till(day);
    till.item("HAMPER", 12.00, {{"SUBGROUP", "PACKAGE"}});
    till.item("JAM", 4.00);
    till.item("TEA", 3.00);
    // The components share out the package price: 8.00 for two jars and 4.00 for the tea make the
    // hamper's 12.00.
    till.component("HAMPER", "JAM", 2, 8.00);
    till.component("HAMPER", "TEA", 1, 4.00);
    till.sell("HAMPER");
    till.sell("HAMPER");
    till.tender();
    data::sql::Connection db(day.dataDir);
    const ItemSalesData d = readItemSales(db, day.dataDir, itemSalesMember("TSaleSummaryReportForm"),
                                          {1, march(1), march(15), std::nullopt});
    ASSERT_EQ(d.groups.size(), 3u);
    EXPECT_EQ(d.groups[0].code, "HAMPER");
    EXPECT_DOUBLE_EQ(d.groups[0].quantity, 2);
    EXPECT_EQ(d.groups[1].code, "JAM");
    // Two hampers with 2 jars each give 4. A report that counted the components once for each
    // docket would show 2.
    EXPECT_DOUBLE_EQ(d.groups[1].quantity, 4);
    EXPECT_EQ(d.groups[2].code, "TEA");
    EXPECT_DOUBLE_EQ(d.groups[2].quantity, 2);
    const SalesStatsData stats = readSalesStats(db, salesStatsForm("TSalesStatsAllSumForm"), {1, march(1), march(15)});
    ASSERT_EQ(stats.groups.size(), 3u);
    EXPECT_DOUBLE_EQ(stats.groups[1].footCount, 4);
    // The total counts the packages and their contents alike: 2 hampers, 4 jars and 2 boxes of tea
    // make 8.
    EXPECT_DOUBLE_EQ(stats.totalCount, 8);
}

} // namespace sales_report_rows_test
