// The stock line reports: the stock-line selection of the line dialogs, the
// one-pass item sums against the per-item statements, the line and group
// report live and library, and the stock line sales summary and detail.
#include "day_fixture.h"

#include "data/catalogue/Catalogue.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/LineSalesReports.h"
#include "endofday/ReportFrame.h"
#include "endofday/ReportLookups.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace line_sales_reports_test {

QDate march(int day) { return QDate(2024, 3, day); }

// Company 1's lines FRUIT, DRINK and EMPTY (no items) and company 2's OTHER;
// FRUIT's groups APL, CIT (its item sold nothing) and NONE (no items).
// APPLE2 is filed under "fruit"/"apl"; LOOSE under FRUIT with no group and
// sold under the code "loose"; SODA1 sold and refunded for the same amount.
// The same lines are in the live and the library tables.
struct LineMonth : TestDay {
    LineMonth()
    {
        data::createCatalogueTable(dataDir, *data::schema::findTable("RSalesDet.dbf"), false);
        const auto line = [&](int coy, const char* code, const char* desc) {
            insert("StkLine.dbf", {{"COYCODE", coy}, {"CNTRLCODE", code}, {"STKDESC", desc}});
        };
        line(1, "FRUIT", "Fruit and vegetables");
        line(1, "DRINK", "Drinks");
        line(2, "OTHER", "Other company");
        line(1, "EMPTY", "Nothing filed");
        const auto group = [&](const char* line, const char* code, const char* desc) {
            insert("StckGrp.DBF", {{"COYCODE", 1}, {"CNTRLCODE", line}, {"STKGRP", code}, {"GRPDESC", desc}});
        };
        group("FRUIT", "APL", "Apples");
        group("FRUIT", "CIT", "Citrus");
        group("FRUIT", "NONE", "No items");
        group("DRINK", "SODA", "Soda");
        const auto item = [&](const char* code, const char* desc, const char* line, const char* grp) {
            insert("Materials.DBF",
                   {{"COYCODE", 1}, {"MATCODE", code}, {"MATDESC", desc}, {"STKLINE", line}, {"STKGROUP", grp}});
        };
        item("APPLE1", "Red apples", "FRUIT", "APL");
        item("APPLE2", "Green apples", "fruit", "apl");
        item("LEMON", "Lemons", "FRUIT", "CIT");
        item("SODA1", "Lemonade", "DRINK", "SODA");
        item("LOOSE", "Loose fruit", "FRUIT", "");
        for (const char* t : {"SalesDet.dbf", "RSalesDet.dbf"}) {
            const auto sale = [&](const char* code, double noItems, double net, const QDate& date, int coy = 1) {
                insert(t, {{"COYCODE", coy}, {"MATCODE", code}, {"NOITEMS", noItems}, {"NETPRICE", net}, {"SALEDATE", date}});
            };
            sale("APPLE1", 2, 4.0, march(1));
            sale("APPLE1", 1, -2.0, march(31));   // refund, the last day
            sale("APPLE2", 3, 6.0, march(2));
            sale("SODA1", 1, 1.1, march(3));
            sale("SODA1", 1, 2.2, march(4));
            sale("SODA1", 2, -3.3, march(5));     // the two refunded
            sale("loose", 1, 5.0, march(6));
            sale("APPLE1", 7, 14.0, QDate(2024, 4, 1));   // after the month
            sale("APPLE1", 5, 10.0, march(7), 2);         // company 2
        }
    }
};

TEST(StockLineSelection, ExactLookUpAndResetAtEveryActivation)
{
    LineMonth day;
    data::sql::Connection db(day.dataDir);
    StockLineSelection sel(db, 1);
    sel.activated();
    EXPECT_FALSE(sel.checked());
    EXPECT_FALSE(sel.request(1, march(1), march(31)).line.has_value());
    sel.setChecked(true);   // the browser's first line
    EXPECT_TRUE(sel.fieldsShown());
    EXPECT_EQ(sel.text(), "FRUIT");
    EXPECT_EQ(sel.label(), "Fruit and vegetables");
    const struct {
        const char* typed;
        const char* label;
    } typed[] = {{"DRINK", "Drinks"}, {"fruit", "Could not find this stock line."}, {"OTHER", "Could not find this stock line."},
                 {"", ""}, {"EMPTY", "Nothing filed"}};
    for (const auto& t : typed) {
        sel.setText(t.typed);
        EXPECT_EQ(sel.label(), t.label) << t.typed;
    }
    sel.step(LineStep::Prior);
    EXPECT_EQ(sel.text(), "DRINK");
    sel.step(LineStep::Last);
    EXPECT_EQ(sel.text(), "EMPTY");
    sel.step(LineStep::Next);   // stays on the last
    EXPECT_EQ(sel.text(), "EMPTY");
    sel.picked("FRUIT");
    const LineReportRequest q = sel.request(1, march(1), march(31));
    EXPECT_EQ(q.line.value_or(""), "FRUIT");
    EXPECT_EQ(q.lineLabel, "Fruit and vegetables");
    // A preview closes: the box is cleared; ticked again, the line last
    // chosen comes back.
    sel.activated();
    EXPECT_FALSE(sel.checked());
    sel.setChecked(true);
    EXPECT_EQ(sel.text(), "FRUIT");
    sel.step(LineStep::First);
    EXPECT_EQ(sel.text(), "FRUIT");
}

TEST(PeriodItemSales, SumsEqualThePerItemStatements)
{
    LineMonth day;
    data::sql::Connection db(day.dataDir);
    for (const bool library : {false, true}) {
        const QString table = library ? "RSALESDET" : "SALESDET";
        const PeriodItemSales sums = PeriodItemSales::read(db, table, !library, 1, march(1), march(31));
        const QString codeLine = library ? "AND MATCODE =:sMatCode" : "AND UPPER(MATCODE) = UPPER(:sMatCode)";
        for (const char* code : {"APPLE1", "APPLE2", "SODA1", "LOOSE", "LEMON", "apple1"}) {
            SCOPED_TRACE((QString(code) + " " + table).toStdString());
            double expected[3] = {0, 0, 0};
            for (int refundsOnly = 0; refundsOnly < 2; ++refundsOnly) {
                DayStatement s{"per item",
                               {"SELECT SUM(NETPRICE), SUM(NOITEMS) FROM " + table, "WHERE COYCODE =:iCoyCode", codeLine,
                                "AND (SALEDATE BETWEEN :StartDate AND :EndDate)"},
                               {{"iCoyCode", 1}, {"sMatCode", QString(code)}, {"StartDate", reportDate(march(1))},
                                {"EndDate", reportDate(march(31))}}};
                if (refundsOnly) {
                    s.lines << "AND NETPRICE <:dNetPrice";
                    s.params.emplace_back("dNetPrice", 0.0);
                }
                data::sql::Query q(db);
                openStatement(q, s);
                q.first();
                if (refundsOnly)
                    expected[2] = q.field(1).asFloat();
                else {
                    expected[0] = q.field(0).asFloat();
                    expected[1] = q.field(1).asFloat();
                }
            }
            // A refund line carries a positive count: the items sold are
            // all the items less those of the lines below zero.
            const ItemPeriodSums got = sums.of(code);
            EXPECT_NEAR(got.value, expected[0], 1e-9);
            EXPECT_DOUBLE_EQ(got.soldItems, expected[1] - expected[2]);
            EXPECT_DOUBLE_EQ(got.refundItems, expected[2]);
            EXPECT_DOUBLE_EQ(got.netItems(), expected[1] - 2 * expected[2]);
        }
    }
}

struct GroupExpect {
    const char* line;
    const char* group;
    const char* value;
    const char* items;
};

TEST(LineGroupReport, LiveAndLibraryOverTheMonth)
{
    // Live: APPLE2 filed under "fruit"/"apl" counts; the refund's item is
    // left out of the count.  Library: exact codes, the refund's item left
    // out as well (the library once counted it as a sale).  SODA1's sale
    // and refund cancel, so DRINK prints no totals.
    const struct {
        bool library;
        std::vector<GroupExpect> groups;
        const char* fruitTotal;
        const char* fruitItems;
    } cases[] = {
        {false, {{"FRUIT", "APL", "8.00", "5.00"}, {"FRUIT", "CIT", "0.00", "0.00"}, {"DRINK", "SODA", "0.00", "0.00"}},
         "8.00", "5.00"},
        {true, {{"FRUIT", "APL", "2.00", "2.00"}, {"FRUIT", "CIT", "0.00", "0.00"}, {"DRINK", "SODA", "0.00", "0.00"}},
         "2.00", "2.00"},
    };
    LineMonth day;
    data::sql::Connection db(day.dataDir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library ? "library" : "live");
        const LineGroupData d = readLineGroupSales(db, lineGroupMember(c.library), {1, march(1), march(31), {}, {}});
        ASSERT_EQ(d.lines.size(), 3u);
        EXPECT_EQ(d.lines[0].code, "FRUIT");
        EXPECT_EQ(d.lines[1].code, "DRINK");
        EXPECT_EQ(d.lines[2].code, "EMPTY");
        size_t n = 0;
        for (const LineSalesRow& l : d.lines)
            for (const GroupSalesRow& g : l.groups) {
                ASSERT_LT(n, c.groups.size());
                EXPECT_EQ(l.code, c.groups[n].line);
                EXPECT_EQ(g.code, c.groups[n].group);
                EXPECT_EQ(reportAmount(g.value), c.groups[n].value) << g.code.toStdString();
                EXPECT_EQ(reportAmount(g.items), c.groups[n].items) << g.code.toStdString();
                ++n;
            }
        EXPECT_EQ(n, c.groups.size());
        EXPECT_TRUE(d.lines[0].footer);
        EXPECT_EQ(reportAmount(d.lines[0].value), c.fruitTotal);
        EXPECT_EQ(reportAmount(d.lines[0].items), c.fruitItems);
        EXPECT_FALSE(d.lines[1].footer);
        EXPECT_FALSE(d.lines[2].footer);
        const report::PageList pages = layOutLineGroupSales(d);
        EXPECT_EQ(pages.bandCount("lineBand"), 3);
        EXPECT_EQ(pages.bandCount("groupBand"), 3);
        EXPECT_EQ(pages.bandCount("lineFooter"), 1);
        const QStringList texts = pages.allTexts();
        EXPECT_TRUE(texts.contains("Sales for all stock lines and groups."));
        EXPECT_FALSE(texts.contains("No items"));
        EXPECT_TRUE(texts.contains("Page : 1"));
    }
}

TEST(LineGroupReport, TypedLineNotFoundOrEmptyPrintsOnlyTheTitle)
{
    LineMonth day;
    data::sql::Connection db(day.dataDir);
    for (const char* typed : {"fruit", ""}) {
        const QString label = *typed ? LookupText::LineNotFound : QString();
        const LineGroupData d = readLineGroupSales(db, lineGroupMember(false), {1, march(1), march(31), QString(typed), label});
        EXPECT_TRUE(d.lines.empty()) << typed;
        EXPECT_EQ(d.heading.value(0), "Selected stock line sales report for line :" + QString(typed) + " " + label);
        EXPECT_EQ(layOutLineGroupSales(d).bandCount("lineBand"), 0);
    }
    const LineGroupData one = readLineGroupSales(db, lineGroupMember(false), {1, march(1), march(31), QString("DRINK"), "Drinks"});
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(one.lines[0].code, "DRINK");
}

TEST(LineSalesReports, SummaryAndDetailOverTheMonth)
{
    // FRUIT (exact line code): APPLE1 2.00, 2 items sold, 1 refunded (net
    // 1); LEMON sold nothing; LOOSE sold as "loose" 5.00.  APPLE2 is under
    // "fruit" and is reached by no line.  DRINK: SODA1 cancels out; its 2
    // refunded items count in the summary only.  EMPTY has no items.
    const struct {
        bool detail;
        const char* drinkRefunds;
        const char* totalRefunds;
        int itemBands;
    } cases[] = {{false, "2.00", "3.00", 0}, {true, "0.00", "1.00", 2}};
    LineMonth day;
    data::sql::Connection db(day.dataDir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail ? "detail" : "summary");
        const LineSalesData d = readLineSales(db, c.detail, {1, march(1), march(31), {}, {}});
        ASSERT_EQ(d.lines.size(), 3u);
        const LineBlock& fruit = d.lines[0];
        const LineBlock& drink = d.lines[1];
        const LineBlock& empty = d.lines[2];
        EXPECT_EQ(reportAmount(fruit.value), "7.00");
        EXPECT_EQ(reportAmount(fruit.count), "2.00");   // net items sold
        EXPECT_EQ(reportAmount(fruit.refunds), "1.00");
        ASSERT_EQ(fruit.items.size(), 2u);
        EXPECT_EQ(fruit.items[0].description, "Red apples");
        EXPECT_EQ(fruit.items[1].description, "Loose fruit");
        EXPECT_TRUE(drink.hasItems);
        EXPECT_TRUE(drink.items.empty());
        EXPECT_EQ(reportAmount(drink.value), "0.00");
        EXPECT_EQ(reportAmount(drink.refunds), c.drinkRefunds);
        EXPECT_FALSE(empty.hasItems);
        EXPECT_EQ(reportAmount(d.value), "7.00");
        EXPECT_EQ(reportAmount(d.count), "2.00");
        EXPECT_EQ(reportAmount(d.refunds), c.totalRefunds);
        const report::PageList pages = layOutLineSales(d);
        EXPECT_EQ(pages.bandCount("lineBand"), 3);
        EXPECT_EQ(pages.bandCount("itemBand"), c.itemBands);
        EXPECT_EQ(pages.bandCount(c.detail ? "itemsFooter" : "totalsBand"), 2);   // not for EMPTY
        const QStringList texts = pages.allTexts();
        EXPECT_TRUE(texts.contains(c.detail ? "Detail sales for all stock lines." : "Sales for all stock lines."));
        EXPECT_FALSE(texts.contains("Lemons"));
        EXPECT_TRUE(texts.contains(c.detail ? "Total refunds:  " + QString(c.totalRefunds)
                                            : "Total items refunded: " + QString(c.totalRefunds)));
    }
}

TEST(LineSalesReports, OneTypedLineHeadsWithItsLabel)
{
    LineMonth day;
    data::sql::Connection db(day.dataDir);
    const LineSalesData d = readLineSales(db, true, {1, march(1), march(31), QString("DRINK"), "Drinks"});
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.heading.value(0), "Detail sales report for stock line :DRINK Drinks");
    EXPECT_TRUE(d.heading.value(1).startsWith("Sales between : "));
}

} // namespace line_sales_reports_test
