// The sales statistics, line and group and stock line dialogs: what each
// previews from its boxes, and the stock-line selection on the widgets
// (reset after a preview, kept after the picker).
#include "day_fixture.h"

#include "endofday/LineSalesReports.h"
#include "endofday/forms/LineStatsForms.h"
#include "endofday/forms/ReportPickers.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace line_stats_forms_test {

// Presses the form's PreviewBtn and hands back every text of the previewed pages. The wait hook
// runs while the click is being handled, so texts is filled by the time mouseClick returns. If no
// preview opens, the list comes back empty and the caller's contains checks fail.
QStringList linePreviewOf(ReportDialog& form)
{
    QStringList texts;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        texts = preview.pages().allTexts();
        // The hook stands in for the user: it closes the preview so that the form goes on to
        // whatever it does after one.
        preview.close();
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    // The hook holds a reference to the local texts, so it must be taken out before this function
    // returns.
    ReportDialog::setPreviewWait({});
    return texts;
}

// Answers the line picker at once with DRINK, whatever company or parent it is given, so no window
// waits for a user.
struct PickDrink : ReportPickers {
    std::optional<QString> pickLine(int, QWidget*) override { return QStringLiteral("DRINK"); }
};

// Two lines, one item each, each sold today.
struct LineDay : TestDay {
    LineDay()
    {
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "FRUIT"}, {"STKDESC", "Fruit"}});
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "DRINK"}, {"STKDESC", "Drinks"}});
        insert("StckGrp.DBF", {{"COYCODE", 1}, {"CNTRLCODE", "FRUIT"}, {"STKGRP", "APL"}, {"GRPDESC", "Apples"}});
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"MATDESC", "Red apples"}, {"MATACTIVE", 1},
                                 {"STKLINE", "FRUIT"}, {"STKGROUP", "APL"}});
        // COLA has no group and DRINK has no StckGrp row, so Apples is the only group the group
        // report can name.
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "COLA"}, {"MATDESC", "Cola"}, {"MATACTIVE", 1},
                                 {"STKLINE", "DRINK"}, {"STKGROUP", ""}});
        // The two amounts differ so that a total shows which lines went into it: 2.50 is DRINK
        // alone, 6.50 is both.
        for (const auto& [code, net] : {std::pair{"APPLE", 4.0}, std::pair{"COLA", 2.5}})
            insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPNO", 7}, {"MATCODE", code}, {"NOITEMS", 1.0},
                                    {"NETPRICE", net}, {"SALEDATE", today()}});
    }
};

TEST(TLinesDiaForm, SelectionResetsAfterPreviewNotAfterThePicker)
{
    LineDay day;
    PickDrink pickers;
    // The pickers object is local to this test, so the pointer is set back to nullptr at the end.
    // The checks in between are EXPECTs, which carry on after a failure and still reach that
    // reset.
    setReportPickers(&pickers);
    TLinesDiaForm form(day.dataDir, 1, 2);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Report sales by stock lines.");
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.edStkLine->isVisible());
    EXPECT_TRUE(form.CheckBox2->isChecked());

    form.CheckBox1->click();
    EXPECT_TRUE(form.edStkLine->isVisible());
    EXPECT_EQ(form.edStkLine->text(), "FRUIT");
    EXPECT_EQ(form.Label4->text(), "Fruit");
    // The look-up is exact on case: "fruit" does not match the code FRUIT. It also leaves a failed
    // label behind for the picker's choice to replace.
    form.edStkLine->setText("fruit");
    EXPECT_EQ(form.Label4->text(), "Could not find this stock line.");
    form.SpeedButton1->click();   // the picker chooses DRINK and resets nothing
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.edStkLine->text(), "DRINK");
    EXPECT_EQ(form.Label4->text(), "Drinks");
    // The box starts ticked for details, so this click unticks it.
    form.CheckBox2->click();   // the summary
    const QStringList summary = linePreviewOf(form);
    EXPECT_TRUE(summary.contains("Selected stock line sales report for line :DRINK Drinks"));
    EXPECT_TRUE(summary.contains("2.50"));
    // contains compares whole entries of the list, so this looks for a text that is exactly FRUIT.
    EXPECT_FALSE(summary.contains("FRUIT"));
    // Back from the preview: the box cleared, "Include details" ticked.
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.edStkLine->isVisible());
    EXPECT_TRUE(form.CheckBox2->isChecked());
    // Nothing is set before this second preview: it runs on the reset boxes, so both lines' items
    // must appear.
    const QStringList detail = linePreviewOf(form);
    EXPECT_TRUE(detail.contains("Detail sales for all stock lines."));
    EXPECT_TRUE(detail.contains("Red apples"));
    EXPECT_TRUE(detail.contains("Cola"));
    // Ticked again, the line last chosen comes back; the navigator steps.
    form.CheckBox1->click();
    EXPECT_EQ(form.edStkLine->text(), "DRINK");
    form.DBNavigator1->findChild<QPushButton*>("First")->click();
    EXPECT_EQ(form.edStkLine->text(), "FRUIT");
    setReportPickers(nullptr);
}

TEST(TLineGrpsDiaForm, LiveAndLibraryPreviewTheGroups)
{
    LineDay day;
    // The library sales table is created but gets no rows, while the lines, groups and items are
    // shared with the live run.
    data::createCatalogueTable(day.dataDir, *data::schema::findTable("RSalesDet.dbf"), false);
    for (const bool library : {false, true}) {
        TLineGrpsDiaForm form(day.dataDir, 1, 2, library);
        form.show();
        EXPECT_EQ(form.windowTitle(), library ? "Report sales summary by lines and groups"
                                              : "Report sales summary for items with lines and groups");
        const QStringList texts = linePreviewOf(form);
        EXPECT_TRUE(texts.contains("Sales for all stock lines and groups."));
        // A group with items is printed even when its sales are zero, so Apples is expected from
        // the library too.
        EXPECT_TRUE(texts.contains("Apples"));
        // The library lines are empty: nothing sold, no line totals.
        EXPECT_EQ(texts.contains("Stock line totals :"), !library);
    }
}

TEST(TSalesStatsDiaForm, CoverageAndSummaryChooseWhatPreviews)
{
    LineDay day;
    for (const char* t : {"JXInvoice.DBF", "InvDetail.DBF"})
        data::createCatalogueTable(day.dataDir, *data::schema::findTable(t), false);
    // The invoice and its detail row share the number INV9, under INVOICENO here and INVNUM below.
    day.insert("JXInvoice.DBF", {{"COYCODE", "1"}, {"INVOICENO", "INV9"}, {"INVDATE", day.today()}});
    day.insert("InvDetail.DBF", {{"COYCODE", 1.0}, {"INVNUM", "INV9"}, {"STOCKNO", "COLA"}, {"LINEUNITS", 4.0},
                                 {"NETAMT", 10.0}});
    TSalesStatsDiaForm form(day.dataDir, 1, 2, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Sales analysis report for : Corner Shop");
    EXPECT_TRUE(form.CashSales->isChecked());
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.fromPicker()->date(), day.today().addDays(-30));
    const QStringList cash = linePreviewOf(form);
    EXPECT_TRUE(cash.contains("Sales analysis for :  Corner Shop"));
    // Both of today's sales: 4.00 + 2.50.
    EXPECT_TRUE(cash.contains("6.50"));
    EXPECT_FALSE(cash.contains("Receipt"));   // the summary has no column header
    form.InvoicedSales->click();
    // CheckBox1 starts ticked for the summary; unticking it asks for the detail, which prints the
    // invoice number.
    form.CheckBox1->click();
    const QStringList invoiced = linePreviewOf(form);
    EXPECT_TRUE(invoiced.contains("Invoiced sales analysis for :  Corner Shop"));
    EXPECT_TRUE(invoiced.contains("INV9"));
    EXPECT_TRUE(invoiced.contains("10.00"));
}

TEST(TLinesDiaForm, WithoutTheStockLineTableSaysSoAndOpensNothing)
{
    LineDay day;
    ASSERT_TRUE(QFile::remove(day.dataDir + "/StkLine.dbf"));
    // The result tells whether the form name is one this function handles, not whether a dialog
    // opened: it is true here although only a message appears, and false for TReceiptsDiaForm
    // below.
    EXPECT_TRUE(openLineStatsDialog("TLinesDiaForm", day.dataDir, 1, 2, nullptr));
    // An ASSERT, because the next line reads the first message and needs it to exist.
    ASSERT_EQ(day.dialogs.texts().size(), 1);
    EXPECT_TRUE(day.dialogs.texts()[0].startsWith(ReportFrameText::ReportFailed));
    EXPECT_FALSE(openLineStatsDialog("TReceiptsDiaForm", day.dataDir, 1, 2, nullptr));
}

} // namespace line_stats_forms_test
