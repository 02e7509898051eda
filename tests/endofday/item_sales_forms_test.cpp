// The item sales, margin and linked items dialogs: the live dialog's
// switches on its check boxes, the report each previews, and the linked
// items dialog's look-up and its refusal without a linking code.
#include "day_fixture.h"

#include "endofday/forms/ItemSalesForms.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace item_sales_forms_test {

// Rows go in under COYCODE 1, and MATCODECOY joins code and company, so APPLE is stored as
// APPLE-1. The alt argument lands in SRCHNAME, which the linked items dialog shows as the linking
// code; an empty alt means the item has none.
void formItem(TestDay& day, const char* code, const char* desc, int active, const char* alt)
{
    day.insert("Materials.DBF", {{"COYCODE", 1},
                                 {"MATCODE", code},
                                 {"MATCODECOY", QStringLiteral("%1-1").arg(QLatin1String(code))},
                                 {"MATDESC", desc},
                                 {"MATACTIVE", active},
                                 {"SRCHNAME", alt}});
}

// A line of an item carrying GST at the shop's 15 %, as the counter
// writes it.
void formLine(TestDay& day, const char* code, double noItems, double netPrice)
{
    // NETPRICE is the total of the line with GST in it, not a unit price. The GST part is price *
    // 15 / 115, so a 46.00 line holds 6.00 of GST and is worth 40.00 without it.
    day.insert("SalesDet.dbf", {{"COYCODE", 1},
                                {"MATCODE", code},
                                {"NOITEMS", noItems},
                                {"NETPRICE", netPrice},
                                {"GSTAMT", netPrice * 15 / 115},
                                {"SALEDATE", day.today()},
                                {"SALEDESC", "Bread run"}});
}

// Clicks the form's preview button and returns the texts of the pages it shows. If no preview
// opens the list comes back empty, so a check that some text is absent proves something only
// beside a check that another is present.
QStringList previewOf(ReportDialog& form)
{
    QStringList texts;
    // The texts must be copied before close, while the preview's pages are still there to read.
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        texts = preview.pages().allTexts();
        preview.close();
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    // The hook holds a reference to the local list, so it has to be taken out before this function
    // returns.
    ReportDialog::setPreviewWait({});
    return texts;
}

TEST(TSalesDiaForm, SwitchesOnTheBoxesChooseTheReportAndComeBackAfterPreview)
{
    TestDay day;
    formItem(day, "APPLE", "Apples", 1, "");
    formItem(day, "PEAR", "Pears", 0, "");
    formLine(day, "APPLE", 2, 6.0);
    day.payOut(1, 20, "Bread run");
    TSalesDiaForm form(day.dataDir, 1, 2, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Sales reports for : Corner Shop");
    EXPECT_TRUE(form.CheckBox3->isChecked());
    EXPECT_FALSE(form.GroupBox1->isVisible());

    // Ticking the item box reveals the group and fills in a code at once, without the user typing
    // one.
    form.CheckBox2->click();
    EXPECT_TRUE(form.GroupBox1->isVisible());
    EXPECT_EQ(form.CodeEdit->code(), "APPLE");
    form.CodeEdit->setCode("PEAR");
    EXPECT_EQ(form.CodeEdit->label()->text(), "Pears. Discontinued item.");

    // Ticked first so that the pay-outs click has a free-items tick to clear.
    form.CheckBox4->click();
    form.CheckBox5->click();   // pay-outs untick summary, item and free
    EXPECT_FALSE(form.CheckBox3->isChecked());
    EXPECT_FALSE(form.CheckBox2->isChecked());
    EXPECT_FALSE(form.CheckBox4->isChecked());
    EXPECT_FALSE(form.GroupBox1->isVisible());
    const QStringList payouts = previewOf(form);
    // The apple line carries the same description, so it is the 20.00 below that ties this page to
    // the pay-out.
    EXPECT_TRUE(payouts.contains("Bread run"));
    EXPECT_TRUE(payouts.contains("20.00"));
    EXPECT_TRUE(payouts.contains("Pay outs report to  " + day.today().toString("d MMMM yyyy")));
    // Back from the preview: summary ticked again, pay-outs kept.
    EXPECT_TRUE(form.CheckBox3->isChecked());
    EXPECT_TRUE(form.CheckBox5->isChecked());

    // With pay-outs unticked, the summary tick that came back after the preview decides the
    // report.
    form.CheckBox5->click();
    const QStringList summary = previewOf(form);
    EXPECT_TRUE(summary.contains("Stock Item : APPLE"));
    // The pay-out is on the pay-out report, not among the sales.
    EXPECT_FALSE(summary.contains("Stock Item : EXPENSE"));
    EXPECT_TRUE(summary.contains("No. 2.00"));
}

TEST(TSalesMarDiaForm, PreviewsTheMarginOfTheSelectedItem)
{
    TestDay day;
    // Inserted directly because formItem sets no buy price, which the margin needs.
    day.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "JAM"}, {"MATCODECOY", "JAM-1"}, {"MATDESC", "Jam"},
                                 {"MATACTIVE", 1}, {"MATBUY", 11.5}});
    formItem(day, "TEA", "Tea", 1, "");
    formLine(day, "JAM", 2, 46.0);
    formLine(day, "TEA", 1, 5.0);
    TSalesMarDiaForm form(day.dataDir, 1, 2);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Sales margins report for : Corner Shop");
    form.SelectedItem->click();
    EXPECT_EQ(form.CodeEdit->code(), "JAM");
    form.ExcludeGst->click();
    const QStringList texts = previewOf(form);
    // Buying at 11.50 is 10.00 without GST, so two cost 20.00; the 46.00 sale is 40.00 without
    // GST, leaving a margin of 20.00. With GST left in it would be 23.00.
    EXPECT_TRUE(texts.contains("Stock Item : JAM"));
    EXPECT_FALSE(texts.contains("Stock Item : TEA"));
    EXPECT_TRUE(texts.contains("Margin : 20.00"));
    EXPECT_FALSE(form.ExcludeGst->isChecked());   // unticked again on return
}

TEST(TLinkedSalesDiaForm, LooksUpTheLinkingCodeAndRefusesWithoutOne)
{
    TestDay day;
    formItem(day, "TEA1", "Tea 100", 1, "TEA");
    formItem(day, "TEA2", "Tea 200", 1, "TEA");
    // SOAP goes in last, yet it is the item the dialog opens on, so insertion order does not
    // decide the first item.
    formItem(day, "SOAP", "Soap", 1, "");
    formLine(day, "TEA2", 1, 4.0);
    TLinkedSalesDiaForm form(day.dataDir, 1, 2);
    form.show();
    // The company's first item has no linking code.
    EXPECT_EQ(form.CodeEdit->code(), "SOAP");
    EXPECT_EQ(form.LinkLabel->text(), "No linked alternate code.");
    EXPECT_TRUE(form.sAltCode.isEmpty());
    form.CodeEdit->setCode("TEA1");
    EXPECT_EQ(form.LinkLabel->text(), "Linking (alternate) code is: TEA");
    EXPECT_EQ(form.sAltCode, "TEA");
    const QStringList texts = previewOf(form);
    // TEA1 has no sale but is still listed, because the report takes in the items sharing the code
    // whether sold or not.
    EXPECT_TRUE(texts.contains("Stock Item : TEA1"));
    EXPECT_TRUE(texts.contains("Stock Item : TEA2"));
    EXPECT_EQ(form.CodeEdit->code(), "TEA1");   // kept after the preview

    // A code not found or an emptied box clears the linking code too.
    for (const char* code : {"SOAP", "NOSUCH", ""}) {
        // Sets a linking code first, so that the check below shows it being cleared and not merely
        // still empty from the pass before.
        form.CodeEdit->setCode("TEA1");
        form.CodeEdit->setCode(code);
        EXPECT_TRUE(form.sAltCode.isEmpty()) << code;
        // Empties the recorded messages and beeps so that the counts below belong to this pass
        // alone.
        day.dialogs.clearRecord();
        bool previewed = false;
        // The hook closes the preview even though none is expected, so a wrongly opened one fails
        // the check and does not stay open.
        ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
            previewed = true;
            preview.close();
        });
        QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
        ReportDialog::setPreviewWait({});
        EXPECT_FALSE(previewed) << code;
        EXPECT_EQ(day.dialogs.texts(), QStringList({ItemSalesText::NoAltCode})) << code;
        EXPECT_EQ(day.dialogs.beeps(), 1) << code;
    }
    form.CodeEdit->setCode("NOSUCH");
    EXPECT_EQ(form.CodeEdit->label()->text(), "Code not found.");
}

} // namespace item_sales_forms_test
