// The stock report by lines and groups, without grouping and as a text
// list: rows, order, headings, discontinued items and the stock totals.
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "stock/stock_fixture.h"
#include "stockreports/StockListReport.h"
#include "stockreports/forms/StockReportDialogs.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace stock_list_report_test {

using namespace brindle;
using namespace brindle::stockreports;
using brindle::testing::StockShop;

namespace {

// Company 1 of the stock fixture with a line and group, a pear in them and
// a clothing item: stock 10+4+6+3(discontinued)+5, non-stock and negative
// items adding nothing.
void stockListShop(StockShop& shop)
{
    shop.line(1, "FRU", "Fruit");
    shop.group(1, "FRU", "PIP", "Pip fruit");
    // The pear's 5 pieces add 4.00 at cost (5 x 0.80), 5.50 at trade (5 x 1.10) and 10.00 at
    // retail (5 x 2.00). The trade total of 550 cents checked below is therefore the pear's alone.
    shop.item(1, "PEAR", "Pear", "", 2.00, 0.80, 5, 0,
              {{"STKLINE", "FRU"}, {"STKGROUP", "PIP"}, {"MATCOST", 1.10}, {"PUBLISHER", "Orchard"},
               {"AUTHOR", "Large"}, {"EDITION", "Green"}});
}

QStringList stockListCodes(const StockList& list)
{
    QStringList out;
    for (const StockListRow& r : list.rows)
        out << r.matCode;
    return out;
}

}  // namespace

TEST(StockListReport, RowsAndTotalsOfEachLayout)
{
    StockShop shop;
    stockListShop(shop);
    const StockList grouped = stockListRows(shop.dataDir(), {1, StockListLayout::ByLinesAndGroups, false, true});
    // PEAR stands under line FRU, whose heading comes second, so it follows SERVICE here. Sorted
    // by code alone, as in the flat list below, it comes before SERVICE.
    EXPECT_EQ(stockListCodes(grouped),
              (QStringList{"APPLE", "BANANA", "CHEESE", "HAMPER", "MINUS", "OLD", "SERVICE", "PEAR"}))
        << "grouped lists discontinued items whatever the box says";
    // 28 is 10 + 4 + 6 + 3 + 5: OLD counts with its 3 pieces because this layout lists it, while
    // MINUS and SERVICE have rows but leave the totals alone.
    EXPECT_DOUBLE_EQ(grouped.totals.items, 28);
    EXPECT_EQ(grouped.totals.buyCents, 5350);
    EXPECT_EQ(grouped.totals.tradeCents, 550);
    EXPECT_EQ(grouped.totals.retailCents, 12300);

    const StockList flat = stockListRows(shop.dataDir(), {1, StockListLayout::NoGrouping, false, true});
    EXPECT_EQ(stockListCodes(flat), (QStringList{"APPLE", "BANANA", "CHEESE", "HAMPER", "MINUS", "PEAR", "SERVICE"}));
    // Without OLD the count falls by 3 to 25 and the cost value by 150 cents, which is 0.50 for
    // each of its pieces.
    EXPECT_DOUBLE_EQ(flat.totals.items, 25);
    EXPECT_EQ(flat.totals.buyCents, 5200);
    EXPECT_TRUE(stockListCodes(stockListRows(shop.dataDir(), {1, StockListLayout::NoGrouping, false, false}))
                    .contains("OLD"));
    // The text list keeps the order of the lines, so it ends with PEAR where the flat list ends
    // with SERVICE.
    EXPECT_EQ(stockListCodes(stockListRows(shop.dataDir(), {1, StockListLayout::ExportAsText, false, true})).last(),
              QStringLiteral("PEAR"));
}

TEST(StockListReport, GroupedReportHeadingsAndCsv)
{
    StockShop shop;
    stockListShop(shop);
    report::Report r = stockListReport(shop.dataDir(), {1, StockListLayout::ByLinesAndGroups, true, true});
    const report::PageList pages = report::layoutReport(r);
    ASSERT_GE(pages.pageCount(), 1);
    const report::Page& page = pages.pages[0];
    EXPECT_EQ(page.texts("title"), QStringList{"Stock report for : Corner Shop"});
    const QStringList lines = page.texts("LINEHEAD");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("Line : FRU  Fruit"));
    EXPECT_EQ(page.texts("GROUPHEAD").last(), QStringLiteral("Group : PIP  Pip fruit"));
    // Index 4 is MINUS, the fifth row of the grouped order. Its stock prints as -2 although the
    // totals take nothing from it.
    EXPECT_EQ(page.texts("NOITEMS").at(4), QStringLiteral("-2"));
    EXPECT_EQ(page.texts("BRAND").last(), QStringLiteral("Orchard"));
    EXPECT_EQ(page.texts("buyHeading"), QStringList{"Cost Price"});
    // Totals are read from the last page, so the check does not depend on how many pages the rows
    // fill.
    EXPECT_EQ(pages.pages.back().texts("totalBuy"), QStringList{"53.50"});
    EXPECT_EQ(pages.pages.back().texts("totalRetail"), QStringList{"123.00"});
    const QString csv = report::toCsv(pages);
    // The item's second line (brand, size, colour) has columns of its own.
    EXPECT_TRUE(csv.contains("\nPEAR,,Pear,,,,,5,,0.80,1.10,2.00\r")) << csv.toStdString();
    // The empty cells match those of the item row above, so Cost Price is the tenth column in both
    // and stands over 0.80.
    EXPECT_TRUE(csv.startsWith("Code ,,Description ,,,,,Items in Stock,,Cost Price,Trade Price,Retail Price\r"));

    report::Report text = stockListReport(shop.dataDir(), {1, StockListLayout::ExportAsText, false, true});
    const report::PageList textPages = report::layoutReport(text);
    const QString textCsv = report::toCsv(textPages);
    // The line code stands in the row itself, and no cost price is among these fields.
    EXPECT_TRUE(textCsv.contains("FRU,PEAR,Pear,5,1.10,2.00")) << textCsv.toStdString();
    EXPECT_FALSE(textCsv.contains("Totals"));
    EXPECT_TRUE(textPages.pages.at(0).texts("title").isEmpty());
}

TEST(StockListReport, DialogHandsItsChoicesToTheReport)
{
    StockShop shop;
    stockListShop(shop);
    stockreports::forms::TStockRptsForm form(shop.dataDir(), 1, false);
    EXPECT_TRUE(form.NoDiscontinuedBox->isChecked());
    EXPECT_TRUE(form.GroupedButton->isChecked());
    form.NoGroupingButton->setChecked(true);
    form.PreviewButtonClick();
    report::ReportPreview* preview = report::ReportPreview::find(QStringLiteral("Stock report"));
    ASSERT_NE(preview, nullptr);
    const report::Page& page = preview->pages().pages.at(0);
    EXPECT_FALSE(page.texts("MATCODE").contains("OLD"));
    EXPECT_EQ(page.texts("lineHeading"), QStringList{"Line"});
    // While the preview is open, a second Preview and Exit each bring up a message, recorded in
    // the order of the clicks.
    form.PreviewButtonClick();
    form.ExitButtonClick();
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"The report is already running.  Reselect it.",
                                                 "The stock report is still running.  Close it."}));
    preview->close();
    delete preview;
    form.ExportBox->setChecked(true);
    // isHidden() reports that the group itself was hidden; isVisible() would also be false merely
    // because its form is not on the screen.
    EXPECT_TRUE(form.FormatGroup->isHidden());
}

}  // namespace stock_list_report_test
