// "Print list" of the item pickers: the A4 list with its totals, printed at
// once on the default printer (a fake driver, and once a private CUPS).
#include "stock/ItemListReport.h"
#include "stock/ItemPicker.h"

#include "report/ReportLayout.h"
#include "stock_fixture.h"
#include "support/FakePrinters.h"
#include "support/PrivateCups.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace item_list_report_test {

// The company's items as the picker lists them on opening.
std::vector<uint32_t> listedItems(const StockShop& shop, int coy = 1)
{
    ItemPicker p(shop.dataDir(), PickerKind::Plain);
    p.iCoyCode = coy;
    p.FormShow();
    return p.records().records();
}

TEST(ItemListReport, TotalsKeepTheirOwnSelections)
{
    StockShop shop;
    // Stock but no price: counted in the items, adds nothing to the value.
    shop.item(1, "FREE", "Free sample", "", 0, 0, 5, 0);
    report::Report r = itemListReport(shop.dataDir(), listedItems(shop));
    const report::PageList pages = report::layoutReport(r);
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page& page = pages.pages.front();
    // Items: stock above 0 only (MINUS at -2 and HAMPER at 0 left out),
    // non-stock SERVICE counted: 10 + 4 + 6 + 3 + 9 + 5.
    EXPECT_EQ(page.texts("totalItems"), QStringList{"37.00"});
    // Value: stock items with a price and stock above 0: 50 + 12 + 48 + 3.
    EXPECT_EQ(page.texts("totalValue"), QStringList{"113.00"});
    EXPECT_EQ(page.texts("MATCODE").first(), "SERVICE") << "in the picker's order";
    EXPECT_EQ(page.texts("MATCODE").size(), 8);
    EXPECT_EQ(page.texts("printedOn"), QStringList{"Printed on : 10/03/2024"});
    EXPECT_EQ(page.texts("pageNo"), QStringList{"Page : 1"});
    EXPECT_EQ(page.texts("MATPRICE").first(), "2.00");
}

TEST(ItemListReport, PrintsAtOnceOnTheDefaultPrinterAndReportsAFailure)
{
    StockShop shop;
    ScopedFakePrinters printers;
    QString error;
    ASSERT_TRUE(printItemList(shop.dataDir(), listedItems(shop), &error)) << error.toStdString();
    ASSERT_EQ(printers.driver().jobs.size(), 1u);
    const FakePrintJob& job = printers.driver().jobs.front();
    EXPECT_EQ(job.printer, "Office A4");
    EXPECT_EQ(job.pageSizeMm.toSize(), QSize(210, 297));
    const QString text = pdfText(job.pdf);
    for (const char* expected : {"List of items from selection list.", "Items in Stock", "Retail Price", "Apple box",
                                 "Totals :", "32.00", "113.00"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();

    EXPECT_TRUE(printItemList(shop.dataDir(), {}, &error)) << "an empty list";
    EXPECT_EQ(printers.driver().jobs.size(), 1u) << "prints nothing";

    printers.driver().failJobs = true;
    EXPECT_FALSE(printItemList(shop.dataDir(), listedItems(shop), &error));
    EXPECT_FALSE(error.isEmpty());
}

class ItemListThroughCups : public PrivateCups {};

TEST_F(ItemListThroughCups, PrintsTheListOnTheDefaultQueue)
{
    StockShop shop;
    QString error;
    ASSERT_TRUE(printItemList(shop.dataDir(), listedItems(shop), &error)) << error.toStdString();
    const QByteArray pdf = waitForOutput();
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "no job arrived";
    const QString text = pdfText(pdf);
    for (const char* expected : {"List of items from selection list.", "Gift wrapping", "Totals :", "113.00"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
}

} // namespace item_list_report_test
