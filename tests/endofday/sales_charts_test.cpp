// The sales graphs: the item's and the cashier's sales folded per day, the
// stock line's sales lines one bar each, the selections that choose them
// and the window that draws them.
#include "day_fixture.h"

#include "data/sql/Connection.h"
#include "endofday/CashierReport.h"
#include "endofday/SalesCharts.h"
#include "endofday/forms/SalesChartsForm.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;
namespace Tender = brindle::pos::TenderCode;

namespace sales_charts_test {

// Pairs can be compared and printed by EXPECT_EQ as whole vectors, so a missing, extra or
// misplaced bar fails along with a wrong value.
std::vector<std::pair<QDate, double>> bars(const std::vector<ChartBar>& series)
{
    std::vector<std::pair<QDate, double>> out;
    for (const ChartBar& b : series)
        out.emplace_back(b.day, b.value);
    return out;
}

TEST(FoldPerDay, OneBarPerDayHoldingTheSum)
{
    // No rows give no bars, and a day without rows gets no bar of its own: in the last case the
    // day between the two bars is simply absent.
    const QDate d(2024, 3, 10);
    const struct {
        std::vector<ChartBar> rows;
        std::vector<std::pair<QDate, double>> expected;
    } cases[] = {
        {{}, {}},
        {{{d, 1}, {d, 2}}, {{d, 3}}},
        {{{d, 5}, {d, -2}, {d.addDays(1), 1}}, {{d, 3}, {d.addDays(1), 1}}},   // a refund lowers its day
        {{{d, 1}, {d.addDays(2), 4}, {d.addDays(2), 1}}, {{d, 1}, {d.addDays(2), 5}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bars(foldPerDay(c.rows)), c.expected);
}

// Company 1 sells bread (two lines three days ago, a refund two days ago)
// and, in the dairy line, milk and cheese on one day; company 2 sells bread
// and milk too.  Cashier 101 takes two dockets on one day and one refund.
void chartWeek(TestDay& day)
{
    // The days are counted back from the fixture's own today, so the rows keep their place in the
    // charts' date window whatever day that is.
    const QDate d = day.today();
    day.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "DAIRY"}, {"STKCOY", "DAIRY-1"}, {"STKDESC", "Dairy"}});
    day.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "EMPTY"}, {"STKCOY", "EMPTY-1"}, {"STKDESC", "Empty"}});
    // Bread has an empty stock line, so it must stay out of the DAIRY chart. Milk exists in both
    // companies under one code and one line, which shows up a look-up that forgets the company.
    const struct {
        int coy;
        const char* code;
        const char* desc;
        const char* line;
    } items[] = {{1, "BREAD", "White bread", ""},
                 {1, "CHEESE", "Cheddar", "DAIRY"},
                 {1, "MILK", "Milk 1l", "DAIRY"},
                 {2, "MILK", "Company 2's milk", "DAIRY"}};
    for (const auto& i : items)
        day.insert("Materials.DBF", {{"COYCODE", i.coy},
                                     {"MATCODE", i.code},
                                     {"MATCODECOY", QStringLiteral("%1-%2").arg(QLatin1String(i.code)).arg(i.coy)},
                                     {"MATDESC", i.desc},
                                     {"STKLINE", i.line}});
    // The 90 days old bread lies outside the 60 days a chart starts with. Company 2's counts of 50
    // and 70 are large enough to stand out in any sum they leak into.
    const struct {
        int coy;
        const char* code;
        int daysAgo;
        double items;
    } sales[] = {{1, "BREAD", 3, 1}, {1, "BREAD", 3, 2}, {1, "BREAD", 2, -1}, {1, "BREAD", 90, 9},
                 {1, "MILK", 1, 2},  {1, "CHEESE", 1, 1}, {2, "BREAD", 3, 50}, {2, "MILK", 1, 70}};
    for (const auto& s : sales)
        // A refund line as the counter writes it: a positive count, a
        // negative value.
        day.insert("SalesDet.dbf", {{"COYCODE", s.coy}, {"MATCODE", s.code}, {"SALEDATE", d.addDays(-s.daysAgo)},
                                    {"NOITEMS", std::fabs(s.items)}, {"NETPRICE", s.items * 2}});
    day.insert("Vuxpword.DBF", {{"USERNO", "101"}, {"FNAME", "Ann"}, {"LNAME", "Smith"}});
    day.insert("Vuxpword.DBF", {{"USERNO", "102"}, {"FNAME", "Bo"}, {"LNAME", "Ngata"}});
    // For cashier 101 in company 1 this gives 10 + 5.5 = 15.5 four days ago and -3 yesterday. The
    // 99 belongs to company 2 and the 7 to cashier 102.
    const struct {
        int coy;
        const char* cashier;
        int daysAgo;
        double amount;
    } dockets[] = {{1, "101", 4, 10}, {1, "101", 4, 5.5}, {1, "101", 1, -3}, {2, "101", 4, 99}, {1, "102", 4, 7}};
    // The number is raised before use, so the dockets are 901 to 905 and the open one below is
    // 906. Counted by mistake, its 20.00 would lift the 15.5 to 35.5.
    int slip = 900;
    for (const auto& k : dockets)
        day.insert("CshSales.dbf", {{"COYCODE", k.coy}, {"SLIPNO", ++slip}, {"CASHIER", k.cashier},
                                    {"SLIPDATE", d.addDays(-k.daysAgo)}, {"NETAMT", k.amount}, {"SALETYPE", "CASH"}});
    // A docket still open (no sale type) is no sale.
    day.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", ++slip}, {"CASHIER", "101"}, {"SLIPDATE", d.addDays(-4)},
                                {"NETAMT", 20.0}});
}

TEST(SalesChartModel, StartsOnTheFirstRowsAndFoldsTheCompanysSales)
{
    TestDay day;
    chartWeek(day);
    const QDate d = day.today();
    SalesChartModel m(day.dataDir, 1);
    m.start(d);
    // The opening window reaches from 60 days back up to the day passed to start().
    EXPECT_EQ(m.from(), d.addDays(-60));
    EXPECT_EQ(m.to(), d);
    EXPECT_EQ(m.code(SalesChart::Item), "BREAD");
    EXPECT_EQ(m.text(SalesChart::Item), "White bread");
    EXPECT_EQ(m.code(SalesChart::Cashier), "101");
    EXPECT_EQ(m.text(SalesChart::Cashier), "Ann Smith");
    EXPECT_EQ(m.code(SalesChart::Line), "DAIRY");
    using Bars = std::vector<std::pair<QDate, double>>;
    // The two bread lines of three days ago fold to 1 + 2 = 3, and the refund stays a negative bar
    // on its own day because nothing else was sold then.
    EXPECT_EQ(bars(m.series(SalesChart::Item)), (Bars{{d.addDays(-3), 3}, {d.addDays(-2), -1}}));
    EXPECT_EQ(bars(m.series(SalesChart::Cashier)), (Bars{{d.addDays(-4), 15.5}, {d.addDays(-1), -3}}));
    // One bar per sales line, two on one day (by item code within the day);
    // company 2's milk is not ours.
    EXPECT_EQ(bars(m.series(SalesChart::Line)), (Bars{{d.addDays(-1), 1}, {d.addDays(-1), 2}}));
    // Starting sets both dates and a selection, yet each chart may be drawn just once for it.
    for (SalesChart c : {SalesChart::Item, SalesChart::Cashier, SalesChart::Line})
        EXPECT_EQ(m.redraws(c), 1);
}

TEST(SalesChartModel, TypedCodesRedrawOnlyWhenFoundAndDatesRedrawEveryChart)
{
    TestDay day;
    chartWeek(day);
    const QDate d = day.today();
    SalesChartModel m(day.dataDir, 1);
    m.start(d);
    // Copied by value, so it still holds the bread bars after the model has handled the codes that
    // follow.
    const auto before = bars(m.series(SalesChart::Item));

    EXPECT_FALSE(m.select(SalesChart::Item, "NOPE"));
    EXPECT_EQ(bars(m.series(SalesChart::Item)), before) << "a code not found leaves the chart";
    EXPECT_EQ(m.text(SalesChart::Item), "White bread");
    EXPECT_EQ(m.redraws(SalesChart::Item), 1);
    // The line chart answers an unknown code differently from the item chart: its text becomes a
    // message, while the item keeps the description it had. Neither counts as a redraw.
    EXPECT_FALSE(m.select(SalesChart::Line, "NOPE"));
    EXPECT_EQ(m.text(SalesChart::Line), SalesChartText::LineNotFound);
    EXPECT_EQ(m.redraws(SalesChart::Line), 1);
    EXPECT_FALSE(m.select(SalesChart::Item, ""));
    EXPECT_EQ(m.text(SalesChart::Item), "") << "an empty code clears the text";

    // Blanks around a typed code are dropped before the look-up, and code() gives back the trimmed
    // form.
    EXPECT_TRUE(m.select(SalesChart::Item, " MILK "));
    EXPECT_EQ(m.code(SalesChart::Item), "MILK");
    EXPECT_EQ(m.text(SalesChart::Item), "Milk 1l") << "company 1's milk";
    EXPECT_EQ(bars(m.series(SalesChart::Item)), (std::vector<std::pair<QDate, double>>{{d.addDays(-1), 2}}));
    // A line that exists but has no sales is still found: select() returns true and the chart is
    // redrawn empty. The result tells whether the code exists, not whether there is anything to
    // draw.
    EXPECT_TRUE(m.select(SalesChart::Line, "EMPTY"));
    EXPECT_TRUE(m.series(SalesChart::Line).empty());
    // Stepping to the next row selects it as typing its code would, so the text changes and the
    // chart is drawn a second time.
    EXPECT_EQ(m.next(SalesChart::Cashier), QString("102"));
    EXPECT_EQ(m.text(SalesChart::Cashier), "Bo Ngata");
    EXPECT_EQ(m.redraws(SalesChart::Cashier), 2);

    // This window holds nothing but the bread of 90 days ago, and the selections are now MILK,
    // cashier 102 and the EMPTY line, so all three charts come out empty.
    m.setDates(d.addDays(-100), d.addDays(-80));
    for (SalesChart c : {SalesChart::Item, SalesChart::Cashier, SalesChart::Line})
        EXPECT_TRUE(m.series(c).empty());
    // Each chart has been drawn for the start, for one successful selection and for the new dates.
    // The codes that were not found add nothing, which makes 3 for the item too.
    EXPECT_EQ(m.redraws(SalesChart::Item), 3);
    EXPECT_EQ(m.redraws(SalesChart::Cashier), 3);
    EXPECT_EQ(m.redraws(SalesChart::Line), 3);
    // A later selection uses the dates set last, not the opening ones, so the 9 that was out of
    // reach at the start now appears.
    m.select(SalesChart::Item, "BREAD");
    EXPECT_EQ(bars(m.series(SalesChart::Item)), (std::vector<std::pair<QDate, double>>{{d.addDays(-90), 9}}));
}

// Reads the numbers back from the drawn chart instead of the model. Unless there is exactly one
// bar series with exactly one set in it, the result is empty, so a test that expects values fails
// without reading past the end.
std::vector<double> chartValues(QChart* chart)
{
    std::vector<double> out;
    const auto series = chart->series();
    if (series.size() != 1)
        return out;
    // The cast gives null for a series of another kind, which is caught before its sets are asked
    // for.
    auto* bars = qobject_cast<QBarSeries*>(series.front());
    if (!bars || bars->barSets().size() != 1)
        return out;
    QBarSet* set = bars->barSets().front();
    for (int i = 0; i < set->count(); ++i)
        out.push_back(set->at(i));
    return out;
}

TEST(TTCStockSalesGraph, DrawsTheSeriesAndFollowsTheSelections)
{
    TestDay day;
    chartWeek(day);
    TTCStockSalesGraph form(day.dataDir, 1);
    // The window has to be shown, or the check at the end that the button hid it would pass
    // without the button doing anything.
    form.show();
    EXPECT_EQ(form.windowTitle(), "Sales graphs for : Corner Shop");
    EXPECT_EQ(form.edit(SalesChart::Item)->text(), "BREAD");
    EXPECT_EQ(form.label(SalesChart::Item)->text(), "White bread");
    EXPECT_EQ(form.edit(SalesChart::Line)->text(), "DAIRY");
    EXPECT_EQ(form.chart(SalesChart::Item)->title(), SalesChartText::ItemTitle);
    EXPECT_EQ(chartValues(form.chart(SalesChart::Item)), (std::vector<double>{3, -1}));
    EXPECT_EQ(chartValues(form.chart(SalesChart::Cashier)), (std::vector<double>{15.5, -3}));
    // Cheese (1) comes before milk (2), since bars of the same day follow the item code.
    EXPECT_EQ(chartValues(form.chart(SalesChart::Line)), (std::vector<double>{1, 2}));

    // The field is emptied first because key clicks add to the text already there, which would
    // give BREADMILK.
    form.edit(SalesChart::Item)->clear();
    QTest::keyClicks(form.edit(SalesChart::Item), "MILK");
    EXPECT_EQ(chartValues(form.chart(SalesChart::Item)), (std::vector<double>{2}));
    EXPECT_EQ(form.label(SalesChart::Item)->text(), "Milk 1l");
    // Setting the text is enough to start the look-up; neither Enter nor a change of focus is
    // needed.
    form.edit(SalesChart::Line)->setText("NOPE");
    EXPECT_EQ(form.label(SalesChart::Line)->text(), SalesChartText::LineNotFound);
    EXPECT_EQ(chartValues(form.chart(SalesChart::Line)), (std::vector<double>{1, 2}));
    QTest::mouseClick(form.navigatorButton(SalesChart::Cashier, "Last"), Qt::LeftButton);
    EXPECT_EQ(form.edit(SalesChart::Cashier)->text(), "102");
    EXPECT_EQ(chartValues(form.chart(SalesChart::Cashier)), (std::vector<double>{7}));

    // The count so far depends on how often the typing above caused a drawing, so the test takes
    // it as a base and checks the difference.
    const int itemDraws = form.model.redraws(SalesChart::Item);
    form.DateFrom->setDate(day.today().addDays(-2));
    EXPECT_EQ(form.model.redraws(SalesChart::Item), itemDraws + 1) << "a change of date redraws each chart once";
    // The field still reads NOPE, yet the redraw shows the dairy sales: a code that isn't found
    // leaves the last good selection in force for later changes too.
    EXPECT_EQ(chartValues(form.chart(SalesChart::Line)), (std::vector<double>{1, 2}));
    QTest::mouseClick(form.CloseBtn, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

// Regression: the cashier bar summed the dockets' NETAMT, so the cash a
// "CASH OUT" line handed over counted as a sale (25.00 for a 5.00 jar),
// while the cashier report gave 5.00.  Each day is rung up at the counter.
TEST(SalesChartModel, TheCashierBarIsTheCashierReportsSalesValue)
{
    // A way to ring up a day, with the sales value expected from it. Cash handed out is left out
    // of that value, and a refund is taken off.
    struct Day {
        const char* name;
        std::function<void(TestDay&, uint32_t till)> sell;
        double salesValue;
    };
    // The tender covers goods and cash out together, 5.00 + 20 = 25.00 and 2.50 + 20 = 22.50,
    // while the expected value holds the goods alone. In the last case 16.50 - 12.00 leaves 4.50.
    const Day days[] = {
        {"a jar and a cash out on one docket",
         [](TestDay& d, uint32_t till) {
             const double slip = d.docket(1, {5.00}, "JAR");
             d.cashOutLine(1, slip, 20);
             d.tender(1, till, slip, Tender::Cash, 25.00, {.cash = 25.00});
         },
         5.00},
        {"a cash out paid by card",
         [](TestDay& d, uint32_t till) {
             const double slip = d.docket(1, {2.50}, "JAR");
             d.cashOutLine(1, slip, 20);
             d.tender(1, till, slip, Tender::Eftpos, 22.50, {.eftpos = 22.50});
         },
         2.50},
        {"a sale and a refund",
         [](TestDay& d, uint32_t till) {
             d.counterSale(1, till, Tender::Cash, 16.50, {.cash = 20});
             d.counterSale(1, till, Tender::Cash, -12.00, {.cash = 12});
         },
         4.50},
    };
    for (const Day& c : days) {
        SCOPED_TRACE(c.name);
        TestDay day;
        day.insert("Vuxpword.DBF", {{"USERNO", "101"}, {"FNAME", "Ann"}, {"LNAME", "Smith"}});
        // The float is opened first, as the argument of the call, because the dockets are tendered
        // against the till number it returns.
        c.sell(day, day.openFloat(1, "101", 150));

        data::sql::Connection db(day.dataDir);
        const CashierReportData report =
            readCashierReport(db, day.dataDir, 1, CashierChoice{day.today(), day.today(), "101", false, false});
        // This must stop the test when it fails, since the lines below take the first cashier
        // without looking at the size.
        ASSERT_EQ(report.cashiers.size(), 1u);
        EXPECT_NEAR(report.cashiers[0].total, c.salesValue, 0.001);

        SalesChartModel m(day.dataDir, 1);
        m.start(day.today());
        // Makes sure that the chart opened on the cashier the report was read for; otherwise the
        // two totals would not be comparable.
        ASSERT_EQ(m.code(SalesChart::Cashier), "101");
        double bar = 0;
        for (const ChartBar& b : m.series(SalesChart::Cashier))
            bar += b.value;
        // The chart is held against the report's own total, so the two cannot drift apart even
        // within a change that moves both.
        EXPECT_NEAR(bar, report.cashiers[0].total, 0.001) << "the chart is its report";
    }
}

} // namespace sales_charts_test
