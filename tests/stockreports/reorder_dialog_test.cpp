// "Stock reorder selection.": the choices handed to the report, and the
// open preview refusing a second one and the way out.
#include "report/ReportPreview.h"
#include "stock/stock_fixture.h"
#include "stockreports/forms/StockReportDialogs.h"
#include "support/QtPrinting.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace reorder_dialog_test {

using namespace brindle;
using namespace brindle::stockreports::forms;
using brindle::testing::StockShop;

TEST(ReorderDialog, PreviewsTheChosenLayoutOnceAtATime)
{
    StockShop shop;
    // ZED is low, with 1 in stock at a level of 5, but has MATACTIVE 0, so it is listed only once
    // the box is cleared.
    shop.item(1, "ZED", "Discontinued low", "", 1.00, 0.40, 1, 5, {{"MATACTIVE", 0}});
    TReOrderStockForm form(shop.dataDir(), 1);
    EXPECT_TRUE(form.ReceiptButton->isChecked());
    EXPECT_TRUE(form.NoDiscontinuedBox->isChecked());
    // Both choices are moved off their defaults, so the preview shows that the form hands on what
    // was chosen.
    form.A4Button->setChecked(true);
    form.NoDiscontinuedBox->setChecked(false);
    form.PreviewButtonClick();
    report::ReportPreview* preview = report::ReportPreview::find(QStringLiteral("Stock reorder"));
    ASSERT_NE(preview, nullptr);
    const report::Page& page = preview->pages().pages.at(0);
    // A4 is 210 mm wide, where the receipt layout would give 80.
    EXPECT_NEAR(page.widthMm, 210, 0.1);
    EXPECT_EQ(page.texts("MATCODE"), (QStringList{"BANANA", "ZED"}));

    form.PreviewButtonClick();
    form.ExitButtonClick();
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"The preview is already active.  Reselect it.",
                                                 "The preview is still active.  Close it."}));
    // The count runs over both refusals together, the second preview and the exit.
    EXPECT_EQ(shop.dialogs.beeps(), 4);
    preview->close();
    delete preview;
    // The title must be free again, since the form refuses a preview while one of that title is
    // active.
    EXPECT_FALSE(report::ReportPreview::isActive(QStringLiteral("Stock reorder")));
}

}  // namespace reorder_dialog_test
