// The item sales reports, the sales margin report and the linked items
// report: the quantity and GST rules, each family member over one fixture
// month, the dialog's switches, the margin figures and the linked items.
#include "day_fixture.h"

#include "data/catalogue/Catalogue.h"
#include "data/sql/Connection.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/ReportFrame.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace item_sales_reports_test {

// The table argument chooses between the shop's sales and the library's. A refund is passed as a
// positive noItems with a negative netPrice, which is how the reports tell it from a sale; a zero
// netPrice makes a free line.
void saleLine(TestDay& day, const char* table, int coy, const char* code, double noItems, double netPrice,
              const QDate& date, const char* desc = "", double gst = 0)
{
    day.insert(table, {{"COYCODE", coy},
                       {"MATCODE", code},
                       {"NOITEMS", noItems},
                       {"NETPRICE", netPrice},
                       {"GSTAMT", gst},
                       {"SALEDATE", date},
                       {"SALEDESC", desc}});
}

// The barcode lets a library line stored under that code find its item, and alt is the linking
// code of the linked items report. An active of 0 makes the reports print the item as
// discontinued.
void item(TestDay& day, const char* code, const char* desc, const char* supp, int active, double buy = 0,
          const char* barcode = "", const char* alt = "", int coy = 1)
{
    day.insert("Materials.DBF", {{"COYCODE", coy},
                                 {"MATCODE", code},
                                 {"MATDESC", desc},
                                 {"SUPPCODE", supp},
                                 {"MATACTIVE", active},
                                 {"MATBUY", buy},
                                 {"BARCODE", barcode},
                                 {"SRCHNAME", alt}});
}

// March 2024 of company 1: apples sold, given away and refunded; a
// discontinued can; a pay-out; a code that is no item; a sale after the
// 15th and one of company 2; in the library, a bar's line kept under its
// bar code.
struct SalesMonth : TestDay {
    // Expected figures in the family tests are added up from these rows, so a row added or changed
    // here alters the totals there.
    SalesMonth()
    {
        // The library table has to exist before its rows are inserted below. The schema look-up is
        // dereferenced directly, so the name must be one the schema knows.
        data::createCatalogueTable(dataDir, *data::schema::findTable("RSalesDet.dbf"), false);
        item(*this, "APPLE", "Apples", "FRU", 1, 1.0, "9400001");
        item(*this, "OLDCAN", "Old can", "CAN", 0);
        // The bar code here must equal the MATCODE of the library line below, or that line would
        // not be matched to BAR.
        item(*this, "BAR", "Chocolate bar", "SWE", 1, 0, "9412345");
        const auto d = [](int day) { return QDate(2024, 3, day); };
        saleLine(*this, "SalesDet.dbf", 1, "APPLE", 2, 6.0, d(1));
        saleLine(*this, "SalesDet.dbf", 1, "APPLE", 1, 0.0, d(5));           // free
        // Cancels the sale of the 1st: the apples up to the 15th come to 2 + 1 - 2 = 1 item and
        // 6.00 + 0.00 - 6.00 = 0.00.
        saleLine(*this, "SalesDet.dbf", 1, "APPLE", 2, -6.0, d(10));         // refund
        saleLine(*this, "SalesDet.dbf", 1, "APPLE", 3, 9.0, d(20));          // after the 15th
        saleLine(*this, "SalesDet.dbf", 1, "OLDCAN", 1, 2.5, d(8));
        // A pay-out as the counter writes it: the amount in NETPRICE, no
        // items, CASHOUT 0.
        saleLine(*this, "SalesDet.dbf", 1, "EXPENSE", 0, 20.0, d(9), "Milk");
        // No Materials row has this code; the sales report still counts the line and gives it the
        // status "Not a stock sale."
        saleLine(*this, "SalesDet.dbf", 1, "ZZNOTITEM", 1, 4.0, d(12));
        saleLine(*this, "SalesDet.dbf", 1, "OLDCAN", 4, 0.0, d(14));         // free
        saleLine(*this, "SalesDet.dbf", 2, "APPLE", 5, 15.0, d(3));          // company 2
        saleLine(*this, "RSalesDet.dbf", 1, "9412345", 2, 3.0, d(2));        // the bar, by bar code
        saleLine(*this, "RSalesDet.dbf", 1, "APPLE", 1, 4.0, d(6));
        // Together with the line before, this leaves library apples at 0 items and 0.00, yet the
        // item is still listed and both its lines are printed.
        saleLine(*this, "RSalesDet.dbf", 1, "APPLE", 1, -4.0, d(7));         // refund
    }
};

// The sign comes from the price, not from the stored quantity, which is positive for refunds as
// well.
TEST(ItemSalesRules, QuantityRuleNegatesRefundLinesOnly)
{
    EXPECT_DOUBLE_EQ(signedQuantity(6.0, 2), 2);
    EXPECT_DOUBLE_EQ(signedQuantity(0.0, 2), 2);   // a free line counts up
    EXPECT_DOUBLE_EQ(signedQuantity(-6.0, 2), -2);
}

TEST(ItemSalesRules, GstContentOnlyWhenRegistered)
{
    // The price includes the GST, so the content is 23.00 * 15 / 115 = 3.00, not 15 % of 23.00.
    EXPECT_NEAR(gstContent(23.0, true, 15), 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(gstContent(23.0, false, 15), 0);
    EXPECT_DOUBLE_EQ(gstContent(23.0, true, 0), 0);
}

TEST(ItemSalesRules, HeadingWithFromDateOrToOnly)
{
    EXPECT_EQ(periodHeading("For the period  ", "To  ", QDate(2024, 3, 1), QDate(2024, 3, 15)),
              "For the period  1 March 2024 to15 March 2024");
    // Without a from date the first text is dropped and the heading is the second text followed by
    // the end date.
    EXPECT_EQ(periodHeading("For the period  ", "To  ", std::nullopt, QDate(2024, 3, 15)), "To  15 March 2024");
}

// One report run and what it must give. The four lists run in parallel, one entry for an item
// group, so they must be equally long. The period figures are the sums over the groups, and
// printedLines is 0 for the summaries, which print no sale lines.
struct MemberCase {
    const char* form;
    bool fromDate;
    const char* itemCode;    // "" = every item
    QStringList codes;       // the header codes in order
    QStringList statuses;
    QStringList quantities;  // per item
    QStringList values;
    double periodQty;
    double periodValue;
    int printedLines;
};

TEST(ItemSalesFamily, EachMemberOverTheFixtureMonth)
{
    const QString none;
    // For the full sales report the groups give 1 + 5 + 1 = 7 items and 0.00 + 2.50 + 4.00 = 6.50,
    // from 3 apple lines, 2 can lines and 1 line without an item. The free reports take just the
    // zero-priced lines: 1 apple and 4 cans, 5 in all. In the library BAR comes before APPLE,
    // although its item code sorts after it.
    const MemberCase cases[] = {
        // A pay-out is no sale: its line is on the pay-out report alone.
        {"TSaleReportForm", true, "", {"APPLE", "OLDCAN", "ZZNOTITEM"},
         {"Active.", "Discontinued.", "Not a stock sale."}, {"1.00", "5.00", "1.00"},
         {"0.00", "2.50", "4.00"}, 7, 6.5, 6},
        // Up to the 15th from 1900, one item typed in another case.
        {"TSaleReportForm", false, "apple", {"APPLE"}, {"Active."}, {"1.00"}, {"0.00"}, 1, 0, 3},
        {"TSaleSummaryReportForm", true, "", {"APPLE", "OLDCAN", "ZZNOTITEM"},
         {"Active.", "Discontinued.", "Not a stock sale."}, {"1.00", "5.00", "1.00"},
         {"0.00", "2.50", "4.00"}, 7, 6.5, 0},
        {"TFreeSaleReportForm", true, "", {"APPLE", "OLDCAN"}, {"Active.", "Discontinued."}, {"1.00", "4.00"},
         {"0.00", "0.00"}, 5, 0, 2},
        // Only the free lines of each item are counted.
        {"TFreeSaleSummaryReportForm", true, "", {"APPLE", "OLDCAN"}, {"Active.", "Discontinued."}, {"1.00", "4.00"},
         {"0.00", "0.00"}, 5, 0, 0},
        {"TPayoutReportForm", true, "APPLE", {""}, {""}, {"0.00"}, {"20.00"}, 0, 20, 1},
        // The bar's library line finds its item by bar code.
        {"TLibSaleReportForm", true, "", {"BAR", "APPLE"}, {"Active.", "Active."}, {"2.00", "0.00"},
         {"3.00", "0.00"}, 2, 3, 3},
        {"TLibSaleSummaryReportForm", true, "", {"BAR", "APPLE"}, {"", ""}, {"2.00", "0.00"}, {"3.00", "0.00"}, 2, 3,
         0},
    };
    // The cases share one fixture and connection, which works because reading and laying out a
    // report adds no rows.
    SalesMonth day;
    data::sql::Connection db(day.dataDir);
    for (const MemberCase& c : cases) {
        // Names the member in a failure message, since the checks below are the same for the whole
        // table.
        SCOPED_TRACE(c.form);
        ItemSalesRequest q;
        q.coyCode = 1;
        if (c.fromDate)
            q.from = QDate(2024, 3, 1);
        q.to = QDate(2024, 3, 15);
        // An empty string leaves the item filter unset. The pay-out case passes APPLE and still
        // expects the 20.00 stored under EXPENSE, so that member ignores the item filter.
        if (*c.itemCode)
            q.itemCode = QString::fromLatin1(c.itemCode);
        // Keeps the last number the reader reports, which must end up equal to the number of item
        // groups.
        int progressed = 0;
        const ItemSalesData d =
            readItemSales(db, day.dataDir, itemSalesMember(c.form), q, [&](int n) { progressed = n; });
        // Asserted, not merely expected, because the loop below indexes the expected lists by
        // group and would run past their end if there were more groups.
        ASSERT_EQ(d.groups.size(), size_t(c.codes.size()));
        for (size_t i = 0; i < d.groups.size(); ++i) {
            EXPECT_EQ(d.groups[i].code, c.codes[int(i)]) << i;
            EXPECT_EQ(d.groups[i].status, c.statuses[int(i)]) << i;
            EXPECT_EQ(reportAmount(d.groups[i].quantity), c.quantities[int(i)]) << i;
            EXPECT_EQ(reportAmount(d.groups[i].value), c.values[int(i)]) << i;
        }
        EXPECT_DOUBLE_EQ(d.quantity, c.periodQty);
        EXPECT_DOUBLE_EQ(d.value, c.periodValue);

        // The layout works from the data already read and needs no database, so the figures
        // checked above are the ones printed here.
        const report::PageList pages = layOutItemSales(d);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(pages.bandCount("line"), c.printedLines);
        const QStringList texts = pages.allTexts();
        EXPECT_TRUE(texts.contains("Corner Shop"));
        const ItemSalesMember& m = itemSalesMember(c.form);
        EXPECT_TRUE(texts.contains(periodHeading(m.periodText, m.toText, q.from, q.to)));
        EXPECT_TRUE(texts.contains(QString::fromLatin1(m.pageCaption) + " 1"));
        // The pay-out report gathers its lines into one group with an empty code, so item headers
        // and item counts do not apply to it; the reason column is checked instead.
        if (m.totals != ItemTotals::Payout) {
            EXPECT_EQ(progressed, int(c.codes.size()));
            EXPECT_EQ(pages.bandCount("itemHeader"), c.codes.size());
            EXPECT_TRUE(texts.contains("Stock Item : " + c.codes[0]));
            EXPECT_TRUE(texts.contains("No of Items"));
            EXPECT_TRUE(texts.contains(reportAmount(c.periodQty)));
        } else {
            EXPECT_TRUE(texts.contains("Milk"));
            EXPECT_TRUE(texts.contains("Reason for payout"));
        }
    }
}

// The refund line shows its quantity as -2.00 although 2 is stored, and the item totals follow
// from it: 2 + 1 - 2 = 1.00 items and a value of 0.00.
TEST(ItemSalesFamily, DetailPrintsRefundQuantityNegatedAndMemberCaptions)
{
    SalesMonth day;
    data::sql::Connection db(day.dataDir);
    // Fields are given by position: company, from, to, item code.
    ItemSalesRequest q{1, QDate(2024, 3, 1), QDate(2024, 3, 15), QString("APPLE")};
    const report::PageList pages = layOutItemSales(readItemSales(db, day.dataDir, itemSalesMember("TSaleReportForm"), q));
    const QStringList texts = pages.allTexts();
    EXPECT_TRUE(texts.contains("-2.00"));
    EXPECT_TRUE(texts.contains("-6.00"));
    EXPECT_TRUE(texts.contains("No.: 1.00"));
    EXPECT_TRUE(texts.contains("Value : 0.00"));
    EXPECT_TRUE(texts.contains("Period totals : "));
}

// A period without sales gives no groups but is still laid out as one page, with column headings
// and totals of 0.00, and not as an empty report.
TEST(ItemSalesFamily, EmptyPeriodPrintsTitleHeadingsAndZeroTotals)
{
    SalesMonth day;
    data::sql::Connection db(day.dataDir);
    ItemSalesRequest q{1, QDate(2023, 1, 1), QDate(2023, 1, 31), std::nullopt};
    const ItemSalesData d = readItemSales(db, day.dataDir, itemSalesMember("TSaleReportForm"), q);
    EXPECT_TRUE(d.groups.empty());
    const report::PageList pages = layOutItemSales(d);
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.bandCount("itemHeader"), 0);
    EXPECT_TRUE(pages.allTexts().contains("Sale Price"));
    EXPECT_TRUE(pages.allTexts().contains("0.00"));
}

TEST(ItemSalesFamily, LongRunRepeatsColumnHeadingsAndNumbersPages)
{
    TestDay day;
    item(day, "APPLE", "Apples", "FRU", 1);
    // i % 14 spreads the lines over 1 to 14 March, so all 80 fall inside the period that ends on
    // the 15th. They belong to one item, so its group has to run across a page break.
    for (int i = 0; i < 80; ++i)
        saleLine(day, "SalesDet.dbf", 1, "APPLE", 1, 3.0, QDate(2024, 3, 1).addDays(i % 14));
    data::sql::Connection db(day.dataDir);
    ItemSalesRequest q{1, std::nullopt, QDate(2024, 3, 15), std::nullopt};
    const report::PageList pages = layOutItemSales(readItemSales(db, day.dataDir, itemSalesMember("TSaleReportForm"), q));
    // Without a second page the loop below would prove nothing about repeated headings.
    ASSERT_GE(pages.pageCount(), 2);
    // Exactly 80 shows that no line is lost or printed twice where the page turns.
    EXPECT_EQ(pages.bandCount("line"), 80);
    for (int p = 0; p < pages.pageCount(); ++p) {
        const QStringList texts = pages.pages[size_t(p)].texts();
        EXPECT_TRUE(texts.contains("No of Items")) << p;
        EXPECT_TRUE(texts.contains(QString("Page : %1").arg(p + 1))) << p;
    }
}

// The steps are applied in order to a fresh set of switches; the four flags and the form name are
// what must hold after the last one.
struct SwitchCase {
    std::vector<std::pair<SalesSwitch, bool>> steps;
    bool summary, selected, freeOnly, payouts;
    const char* chosen;
};

// The order of ticks matters. Pay-outs clears summary, selected item and free items when ticked,
// and ticking selected item clears pay-outs, while ticking free items leaves pay-outs on.
// Unticking pay-outs does not bring summary back, so the last case ends on the detailed report.
TEST(ItemSalesDialog, SwitchesInterlockAndChooseTheReport)
{
    using S = SalesSwitch;
    const SwitchCase cases[] = {
        {{}, true, false, false, false, "TSaleSummaryReportForm"},
        {{{S::Summary, false}}, false, false, false, false, "TSaleReportForm"},
        {{{S::FreeOnly, true}, {S::PayoutsOnly, true}}, false, false, false, true, "TPayoutReportForm"},
        // Free items ticked after pay-outs leaves pay-outs ticked; free wins.
        {{{S::PayoutsOnly, true}, {S::FreeOnly, true}}, false, false, true, true, "TFreeSaleReportForm"},
        {{{S::PayoutsOnly, true}, {S::SelectedItem, true}}, false, true, false, false, "TSaleReportForm"},
        {{{S::SelectedItem, true}, {S::PayoutsOnly, true}}, false, false, false, true, "TPayoutReportForm"},
        {{{S::FreeOnly, true}}, true, false, true, false, "TFreeSaleSummaryReportForm"},
        {{{S::PayoutsOnly, true}, {S::PayoutsOnly, false}}, false, false, false, false, "TSaleReportForm"},
    };
    for (const SwitchCase& c : cases) {
        SalesDialogSwitches s;
        // The setter returns the new state and the result is fed into the next step, so clearing
        // done by one tick is carried on to the following ones.
        for (const auto& [which, on] : c.steps)
            s = setSalesSwitch(s, which, on);
        EXPECT_EQ(s.summary, c.summary) << c.chosen;
        EXPECT_EQ(s.selectedItem, c.selected) << c.chosen;
        // The item box has no state of its own to expect: it is shown exactly when selected item
        // is ticked.
        EXPECT_EQ(s.itemBoxShown(), c.selected) << c.chosen;
        EXPECT_EQ(s.freeOnly, c.freeOnly) << c.chosen;
        EXPECT_EQ(s.payoutsOnly, c.payouts) << c.chosen;
        // The form name is a C string, so it is compared by content; a plain equality check would
        // compare pointers.
        EXPECT_STREQ(chosenItemSalesMember(s, false).form, c.chosen);
    }
    // A fresh set has summary ticked, so the library flag alone picks the library summary, and
    // unticking summary picks the library detail report.
    SalesDialogSwitches lib;
    EXPECT_STREQ(chosenItemSalesMember(lib, true).form, "TLibSaleSummaryReportForm");
    lib.summary = false;
    EXPECT_STREQ(chosenItemSalesMember(lib, true).form, "TLibSaleReportForm");
}

TEST(MarginReport, TwoSalesAtTwentyThreeWithGstExcludedAndIncluded)
{
    TestDay day;   // company 1: GST at 15 %
    item(day, "JAM", "Jam", "PRE", 1, 11.5);
    // The stored GST of 3.00 is 23.00 * 15 / 115, so it agrees with the company's 15 % rate.
    saleLine(day, "SalesDet.dbf", 1, "JAM", 1, 23.0, QDate(2024, 3, 4), "", 3.0);   // its GST at 15 %
    saleLine(day, "SalesDet.dbf", 1, "JAM", 1, 23.0, QDate(2024, 3, 5), "", 3.0);
    data::sql::Connection db(day.dataDir);
    MarginRequest q{{1, QDate(2024, 3, 1), QDate(2024, 3, 15), std::nullopt}, true};
    const MarginData ex = readMargin(db, day.dataDir, q);
    ASSERT_EQ(ex.items.groups.size(), 1u);
    const ItemSalesGroup& g = ex.items.groups[0];
    // Without GST the buy price is 11.50 * 100 / 115 = 10.00 and the sales are 46.00 - 6.00 =
    // 40.00. Two items cost 20.00, so the margin is 40.00 - 20.00 = 20.00. The total buy value is
    // kept both ways, 23.00 with GST and 20.00 without.
    EXPECT_EQ(g.buyText, "10.00");
    EXPECT_EQ(reportAmount(g.value), "46.00");
    EXPECT_EQ(reportAmount(g.valueNoGst), "40.00");
    EXPECT_EQ(g.marginText, "20.00");
    EXPECT_EQ(reportAmount(ex.totalBuy), "23.00");
    EXPECT_EQ(reportAmount(ex.totalBuyNoGst), "20.00");
    const QStringList texts = layOutMargin(ex).allTexts();
    EXPECT_TRUE(texts.contains("Current buy price : 10.00"));
    EXPECT_TRUE(texts.contains("Margin : 20.00"));
    EXPECT_TRUE(texts.contains("Value (excl G.S.T.) : 40.00"));
    EXPECT_TRUE(texts.contains("Total sales value (excl G.S.T.) : "));

    // The same request with GST left in: 46.00 - 2 * 11.50 = 23.00. The buy price prints as
    // stored, and the line for the total buy value without GST is left out of the page.
    q.excludeGst = false;
    const MarginData in = readMargin(db, day.dataDir, q);
    EXPECT_EQ(in.items.groups[0].marginText, "23.00");
    EXPECT_EQ(in.items.groups[0].buyText, "11.50");
    EXPECT_FALSE(layOutMargin(in).allTexts().contains("Total buy value (excl G.S.T.) : "));
}

// A buy price below zero is still printed and still enters the total buy value, but the margin
// text falls back to "No buy price", the same text an item without a Materials row gets.
TEST(MarginReport, NegativeBuyPriceCountsButShowsNoMargin)
{
    TestDay day;
    item(day, "ODD", "Odd", "PRE", 1, -2.0);
    saleLine(day, "SalesDet.dbf", 1, "ODD", 3, 9.0, QDate(2024, 3, 4));
    saleLine(day, "SalesDet.dbf", 1, "ODD", 1, -3.0, QDate(2024, 3, 6));   // refund
    saleLine(day, "SalesDet.dbf", 1, "GONE", 1, 5.0, QDate(2024, 3, 6));   // no item row
    data::sql::Connection db(day.dataDir);
    const MarginData d = readMargin(db, day.dataDir, {{1, std::nullopt, QDate(2024, 3, 15), std::nullopt}, false});
    ASSERT_EQ(d.items.groups.size(), 2u);
    // GONE comes first although its line was inserted last. The margin report calls a code without
    // an item row discontinued, where the sales report says "Not a stock sale."
    const ItemSalesGroup& gone = d.items.groups[0];
    EXPECT_EQ(gone.status, "Discontinued.");
    EXPECT_EQ(gone.buyText, "No buy price");
    EXPECT_EQ(gone.marginText, "No buy price");
    const ItemSalesGroup& odd = d.items.groups[1];
    EXPECT_EQ(odd.buyText, "-2.00");
    EXPECT_EQ(odd.marginText, "No buy price");
    // The refund is taken off: 3 - 1 = 2 items. At -2.00 each they make the total buy value -4.00,
    // and GONE adds nothing to it.
    EXPECT_DOUBLE_EQ(odd.quantity, 2);
    EXPECT_DOUBLE_EQ(d.totalBuy, -4.0);
    // ODD brings 9.00 - 3.00 = 6.00 and GONE 5.00, so a line without an item row still counts in
    // the sales value.
    EXPECT_DOUBLE_EQ(d.items.value, 11.0);
}

TEST(LinkedItemsReport, ThreeItemsShareACodeAndTwoSold)
{
    TestDay day;
    item(day, "TEA1", "Tea 100", "BEV", 1, 0, "", "TEA");
    // Inactive, yet it must still be listed: the linking code alone decides which items are taken
    // in.
    item(day, "TEA2", "Tea 200", "BEV", 0, 0, "", "TEA");
    item(day, "TEA3", "Tea 300", "BEV", 1, 0, "", "TEA");
    // Carries another linking code, so its 9.00 sale must stay out of the totals.
    item(day, "COF", "Coffee", "BEV", 1, 0, "", "COFFEE");
    saleLine(day, "SalesDet.dbf", 1, "TEA1", 2, 8.0, QDate(2024, 3, 4));
    saleLine(day, "SalesDet.dbf", 1, "TEA2", 1, -5.0, QDate(2024, 3, 5));
    saleLine(day, "SalesDet.dbf", 1, "TEA2", 3, 15.0, QDate(2024, 3, 6));
    saleLine(day, "SalesDet.dbf", 1, "COF", 1, 9.0, QDate(2024, 3, 6));
    data::sql::Connection db(day.dataDir);
    const ItemSalesData d = readLinked(db, day.dataDir, "TEA", {1, std::nullopt, QDate(2024, 3, 15), std::nullopt});
    // Three groups although two items sold; TEA3 gets a header and no lines.
    ASSERT_EQ(d.groups.size(), 3u);
    EXPECT_EQ(d.groups[1].status, "Discontinued.");
    // The refund lowers TEA2 to 3 - 1 = 2 items and 15.00 - 5.00 = 10.00. With TEA1's 2 items and
    // 8.00 the report comes to 4 items and 18.00.
    EXPECT_DOUBLE_EQ(d.groups[1].quantity, 2);
    EXPECT_TRUE(d.groups[2].lines.empty());
    EXPECT_DOUBLE_EQ(d.quantity, 4);
    EXPECT_DOUBLE_EQ(d.value, 18.0);
    const report::PageList pages = layOutLinked(d);
    EXPECT_EQ(pages.bandCount("itemHeader"), 3);
    EXPECT_EQ(pages.bandCount("line"), 3);
    const QStringList texts = pages.allTexts();
    EXPECT_TRUE(texts.contains("Detailed linked items report to  15 March 2024"));
    EXPECT_TRUE(texts.contains("Page : 1"));
    EXPECT_TRUE(texts.contains("Page # 1"));
    EXPECT_TRUE(texts.contains("Stock Item : TEA3"));

    // A linking code that no item carries does not give an empty result but a single group marked
    // as no stock sale, so a caller cannot test for an empty list to detect it.
    const ItemSalesData nothing = readLinked(db, day.dataDir, "NONE", {1, std::nullopt, QDate(2024, 3, 15), {}});
    ASSERT_EQ(nothing.groups.size(), 1u);
    EXPECT_EQ(nothing.groups[0].status, "Not a stock sale.");
}

} // namespace item_sales_reports_test
