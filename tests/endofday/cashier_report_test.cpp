// The cashier sales report: each cashier's total, the docket and line bands
// switched by the dialog's boxes, a selected cashier, and the pre-check.
#include "day_fixture.h"

#include "data/Table.h"
#include "data/sql/Connection.h"
#include "endofday/CashierReport.h"
#include "endofday/ReportFrame.h"
#include "endofday/forms/SalesTypeDialogs.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace cashier_report_test {

// Seeds a small week of cashier dockets into a test day's tables and checks the cashier sales
// report from the stored rows to the printed text. Every test starts from cashierWeek, so its
// amounts and dates are the source of the totals expected further down. A choice of period,
// cashier and bands goes to cashierEntriesExist, which says whether anything matches, and to
// readCashierReport, whose data layOutCashierReport turns into pages. The last test presses the
// dialog's preview button instead and reads the texts of the preview it opens.
void cashierDocket(TestDay& day, int coy, double slip, const QDate& date, const char* cashier, double netAmt)
{
    day.insert("CshSales.dbf", {{"COYCODE", coy},
                                {"SLIPNO", slip},
                                {"SLIPCOY", QStringLiteral("%1-%2").arg(slip).arg(coy)},
                                {"SLIPDATE", date},
                                {"SALETYPE", "CASH"},
                                {"CASHIER", cashier},
                                {"NETAMT", netAmt}});
}

// The line is tied to its docket by SLIPCOY, built from number and company, so a line can be
// written for a docket that has no header. SALEDATE is the same for every line, whatever day its
// docket has.
void cashierLine(TestDay& day, int coy, int slip, const char* code, const char* desc, double net)
{
    day.insert("SalesDet.dbf", {{"COYCODE", coy}, {"SLIPNO", slip}, {"SLIPCOY", pos::docketKey(slip, coy)},
                                {"MATCODE", code}, {"SALEDESC", desc}, {"NETPRICE", net},
                                {"SALEDATE", QDate(2024, 3, 15)}});
}

// Cashiers 101 (Ann Smith) and 102 (no user row); an old docket, one after
// the end date and one of company 2.
void cashierWeek(TestDay& day)
{
    day.insert("Vuxpword.DBF", {{"USERNO", "101"}, {"FNAME", "Ann"}, {"LNAME", "Smith"}});
    const QDate d = day.today();
    cashierDocket(day, 1, 501, d.addDays(-400), "101", 4);
    cashierDocket(day, 1, 502, d.addDays(-2), "102", 30);
    cashierDocket(day, 1, 503, d.addDays(-1), "101", 12.5);
    cashierDocket(day, 1, 504, d, "101", -2.5);
    cashierDocket(day, 1, 505, d.addDays(1), "101", 100);
    cashierDocket(day, 2, 506, d, "101", 77);
    cashierLine(day, 1, 503, "ZZ", "Zebra cake", 10);
    cashierLine(day, 1, 503, "AA", "Apple", 2.5);
    // Docket 506 belongs to company 2, but this line is filed under company 1, where no docket 506
    // exists. Its text must therefore stay off company 1's report.
    cashierLine(day, 1, 506, "XX", "Other company", 77);
}

// One setting of the two boxes with the bands it must print. Four dockets count: 501, 503 and 504
// of cashier 101 and 502 of cashier 102. The two lines are those of 503, the only one of the four
// with any. Details print nothing unless dockets are on too.
struct BandCase {
    const char* name;
    bool dockets, details;
    int docketPrints, linePrints;
};

TEST(CashierReport, TotalsPerCashierWithTheBandsTheBoxesTurnOn)
{
    const BandCase cases[] = {
        {"totals only", false, false, 0, 0},
        {"details without dockets", false, true, 0, 0},
        {"dockets", true, false, 4, 0},
        {"dockets and details", true, true, 4, 2},
    };
    // One seeded day serves all four cases, because only the two band flags differ between them.
    // The totals must come out the same whichever bands are on.
    TestDay day;
    cashierWeek(day);
    data::sql::Connection db(day.dataDir);
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a from date the period reaches back to the 400-day-old docket 501, and the empty
        // cashier field takes in every cashier.
        const CashierChoice choice{std::nullopt, day.today(), {}, c.dockets, c.details};
        ASSERT_TRUE(cashierEntriesExist(db, 1, choice));
        const CashierReportData d = readCashierReport(db, day.dataDir, 1, choice);
        ASSERT_EQ(d.cashiers.size(), 2u);
        EXPECT_EQ(d.cashiers[0].name, "Ann Smith");
        EXPECT_DOUBLE_EQ(d.cashiers[0].total, 14);   // 4 + 12.50 - 2.50, from 1900 on
        // A cashier without a user row is still listed, with an empty name and the full total of
        // docket 502.
        EXPECT_EQ(d.cashiers[1].name, "");
        EXPECT_DOUBLE_EQ(d.cashiers[1].total, 30);

        const report::PageList pages = layOutCashierReport(d);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(pages.title, "Cashier sales");
        EXPECT_EQ(pages.bandCount("cashier"), 2);
        EXPECT_EQ(pages.bandCount("docket"), c.docketPrints);
        EXPECT_EQ(pages.bandCount("docketLine"), c.linePrints);
        const QStringList texts = pages.allTexts();
        EXPECT_TRUE(texts.contains("Cashier's - sales value to : " + reportShortDateText(day.today())));
        EXPECT_TRUE(texts.contains("Cashier : Ann Smith"));
        EXPECT_TRUE(texts.contains("Page :  1"));
        EXPECT_TRUE(texts.contains("14.00"));
        EXPECT_TRUE(texts.contains("30.00"));
        EXPECT_EQ(texts.contains("Zebra cake"), c.linePrints > 0);
        EXPECT_FALSE(texts.contains("Other company"));
        // 100.00 is docket 505, dated the day after the end date.
        EXPECT_FALSE(texts.contains("100.00"));
    }
}

TEST(CashierReport, DocketLinesFollowTheirDocketInCodeOrder)
{
    TestDay day;
    cashierWeek(day);
    data::sql::Connection db(day.dataDir);
    // Seven days back leaves out docket 501, so cashier 101 keeps 503 and 504: 12.50 - 2.50 = 10.
    const CashierChoice choice{day.today().addDays(-7), day.today(), QStringLiteral("101"), true, true};
    const CashierReportData d = readCashierReport(db, day.dataDir, 1, choice);
    ASSERT_EQ(d.cashiers.size(), 1u);
    ASSERT_EQ(d.cashiers[0].dockets.size(), 2u);
    EXPECT_DOUBLE_EQ(d.cashiers[0].total, 10);
    const CashierDocket& k = d.cashiers[0].dockets[0];
    EXPECT_EQ(k.slipNo, "503");
    ASSERT_EQ(k.lines.size(), 2u);
    EXPECT_EQ(k.lines[0].matCode, "AA");
    EXPECT_EQ(k.lines[1].matCode, "ZZ");
    const QStringList texts = layOutCashierReport(d).allTexts();
    // indexOf gives -1 for a text that is not there. Since slip must be at least 0 and each later
    // position greater than the one before, the single check below also proves that all four texts
    // were printed.
    const int slip = int(texts.indexOf("503")), apple = int(texts.indexOf("Apple")),
              zebra = int(texts.indexOf("Zebra cake")), next = int(texts.indexOf("504"));
    EXPECT_TRUE(slip >= 0 && slip < apple && apple < zebra && zebra < next) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Cashier's - sales value for the period : " + reportShortDateText(day.today().addDays(-7))
                               + " to " + reportShortDateText(day.today())));
}

// A docket's lines as the report reads them by the docket's key: a code
// rung twice keeps the order written, an empty code comes first, a row of
// another company filed under the key and a deleted line are left out.
TEST(CashierReport, DocketLinesOfOneCodeKeepTheOrderWrittenAndOnlyTheCompanysLiveRows)
{
    TestDay day;
    cashierWeek(day);
    const char* codes[][2] = {{"MM", "First milk"}, {"BB", "Bread"}, {"MM", "Second milk"}, {"", "No code"},
                              {"MM", "Third milk"}};
    for (const auto& [code, desc] : codes)
        cashierLine(day, 1, 504, code, desc, 1);
    // The key says company 1 and COYCODE says company 2, so matching on the key alone would let
    // this row in, between the empty code and BB.
    day.insert("SalesDet.dbf", {{"COYCODE", 2}, {"SLIPNO", 504}, {"SLIPCOY", pos::docketKey(504, 1)},
                                {"MATCODE", "AB"}, {"SALEDESC", "Filed under company 1"}, {"NETPRICE", 3}});
    cashierLine(day, 1, 504, "CC", "Taken back", 2);
    {
        // The block ends the table object before the connection is made, so the report reads after
        // the test has finished with the file.
        data::Table t;
        t.open(day.dataDir, "SalesDet.dbf");
        ASSERT_TRUE(t.locate({"SALEDESC"}, {"Taken back"}));
        t.deleteRecord();
    }
    data::sql::Connection db(day.dataDir);
    // The same day at both ends is a period of one day, which includes that day. Only docket 504
    // is left, as 503 is from the day before.
    const CashierChoice choice{day.today(), day.today(), QStringLiteral("101"), true, true};
    const CashierReportData d = readCashierReport(db, day.dataDir, 1, choice);
    ASSERT_EQ(d.cashiers.size(), 1u);
    ASSERT_EQ(d.cashiers[0].dockets.size(), 1u);
    // Code and description are joined so that one comparison checks the order, the repeated code
    // and the absence of the two rows that must not appear.
    QStringList read;
    for (const CashierLine& l : d.cashiers[0].dockets[0].lines)
        read << l.matCode + QLatin1Char('/') + l.saleDesc;
    EXPECT_EQ(read, QStringList({"/No code", "BB/Bread", "MM/First milk", "MM/Second milk", "MM/Third milk"}));
}

// A selected cashier without dockets in the period: no match, even though
// another cashier sold.
TEST(CashierReport, ASelectedCashierWithoutDocketsMatchesNothing)
{
    TestDay day;
    cashierWeek(day);
    data::sql::Connection db(day.dataDir);
    // Cashier 102's only docket is two days old, one day before this period starts. The same
    // period without a cashier finds 503 and 504.
    const CashierChoice choice{day.today().addDays(-1), day.today(), QStringLiteral("102"), false, false};
    EXPECT_FALSE(cashierEntriesExist(db, 1, choice));
    const CashierChoice other{day.today().addDays(-1), day.today(), {}, false, false};
    EXPECT_TRUE(cashierEntriesExist(db, 1, other));
    // Reading and laying out without heeding the pre-check must also be harmless: no match gives
    // no pages rather than an empty one.
    EXPECT_EQ(layOutCashierReport(readCashierReport(db, day.dataDir, 1, choice)).pageCount(), 0);
}

// Through the dialog: no docket of the selected cashier gives one beep and
// the message, and nothing is previewed; with dockets included the preview
// holds them.
TEST(TCashierRptDiaForm, RefusesWithoutMatchingDocketsAndPreviewsTheBandsChosen)
{
    TestDay day;
    cashierWeek(day);
    TCashierRptDiaForm form(day.dataDir, 1, 2);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Cashier sales report.");
    EXPECT_FALSE(form.CheckBox4->isVisible());
    QStringList previewed;
    // The hook stands in for the user at the preview: it copies the texts and closes the window.
    // If it never runs, previewed stays empty, which is how the refusal is checked.
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        previewed = preview.pages().allTexts();
        preview.close();
    });
    // This box turns on the choice of one cashier, and no docket carries the code 999.
    form.CheckBox2->setChecked(true);
    form.cashier->setCode("999");
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    EXPECT_TRUE(previewed.isEmpty());
    EXPECT_EQ(day.dialogs.texts(), QStringList({"No cashier entries match what you have selected."}));

    // With the box off again the code 999 no longer limits the report. Ticking CheckBox3 for the
    // dockets brings up CheckBox4, which stays unticked, so 503 prints without its lines.
    form.CheckBox2->setChecked(false);
    form.CheckBox3->setChecked(true);
    EXPECT_TRUE(form.CheckBox4->isVisible());
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    // The hook is set on the class and holds a reference to the local previewed, so it has to be
    // cleared before this test returns.
    ReportDialog::setPreviewWait({});
    EXPECT_TRUE(previewed.contains("Cashier : Ann Smith"));
    EXPECT_TRUE(previewed.contains("503"));
    EXPECT_FALSE(previewed.contains("Zebra cake"));
}

} // namespace cashier_report_test
