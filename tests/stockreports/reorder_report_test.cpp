// The stock reorder report: which items it lists, in what order, on A4 and
// on the receipt printer, as laid out and as CSV.
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "stock/stock_fixture.h"
#include "stockreports/ReorderReport.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace reorder_report_test {

using namespace brindle;
using namespace brindle::stockreports;
using brindle::testing::StockShop;

TEST(ReorderReport, TheRule)
{
    // An item is listed when its level is above zero, its stock is at or below that level, and it
    // is either active or discontinued items are asked for. At level 5 a stock of 5 is listed and
    // 6 is not; at level 0 even a stock of -4 is not.
    const struct {
        const char* name;
        double noItems, itemWarn;
        int matActive;
        bool noDiscontinued, listed;
    } cases[] = {
        {"level 5, 5 in stock", 5, 5, 1, true, true},
        {"level 5, 6 in stock", 6, 5, 1, true, false},
        {"level 0, 0 in stock", 0, 0, 1, true, false},
        {"level 0, -4 in stock", -4, 0, 1, true, false},
        {"level 2, -3 in stock", -3, 2, 1, true, true},
        {"discontinued, left out", 1, 5, 0, true, false},
        {"discontinued, asked for", 1, 5, 0, false, true},
    };
    for (const auto& c : cases) {
        // Names the failing case, since all of them share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reorderListed(c.noItems, c.itemWarn, c.matActive, c.noDiscontinued), c.listed);
    }
}

TEST(ReorderReport, RowsOnA4AndReceiptAndAsCsv)
{
    StockShop shop;
    // The fixture's company 1: BANANA 4 of 5 and CHEESE 6 of 5; add more.
    shop.item(1, "AAA", "Low and gone", "", 1.00, 0.40, -3, 2, {{"TOTAL_ORD", 12}});
    shop.item(1, "ZED", "Discontinued low", "", 1.00, 0.40, 1, 5, {{"MATACTIVE", 0}});
    // Stock equal to the level still counts as low, here through the whole report and not just the
    // rule.
    shop.item(1, "EXACT", "At its level", "", 1.00, 2.5, 5, 5, {{"TOTAL_ORD", 20}});
    shop.item(2, "BBB", "Other company low", "", 1.00, 0.40, 0, 5);
    // The record number is kept because the deletion below finds its record by number.
    const uint32_t gone = shop.item(1, "DELETED", "Deleted low", "", 1.00, 0.40, 0, 5);
    {
        // The block ends the table's life before the report reads the folder.
        data::Table t;
        t.open(shop.dataDir(), "Materials.DBF");
        t.goTo(gone);
        t.deleteRecord();
    }

    // AAA was added after the fixture's BANANA yet comes first: the rows are sorted by code, not
    // by the order of entry. CHEESE, with 6 in stock at level 5, stays out.
    std::vector<ReorderRow> rows = reorderRows(shop.dataDir(), {1, ReorderLayout::A4, true});
    QStringList codes;
    for (const ReorderRow& r : rows)
        codes << r.matCode;
    EXPECT_EQ(codes, (QStringList{"AAA", "BANANA", "EXACT"}));
    codes.clear();
    for (const ReorderRow& r : reorderRows(shop.dataDir(), {1, ReorderLayout::A4, false}))
        codes << r.matCode;
    // Only the last field of the request differs from the call above, and only ZED is added.
    EXPECT_EQ(codes, (QStringList{"AAA", "BANANA", "EXACT", "ZED"}));

    report::Report a4 = reorderReport(shop.dataDir(), {1, ReorderLayout::A4, true});
    const report::PageList pages = report::layoutReport(a4);
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page& page = pages.pages[0];
    EXPECT_NEAR(page.widthMm, 210, 0.1);
    EXPECT_EQ(page.texts("title"), QStringList{"Stock report for : Corner Shop"});
    EXPECT_EQ(page.texts("MATCODE"), (QStringList{"AAA", "BANANA", "EXACT"}));
    // Each column is read down the page, so the entries line up with the codes above: AAA has -3,
    // BANANA 4 and EXACT 5.
    EXPECT_EQ(page.texts("NOITEMS"), (QStringList{"-3", "4", "5"}));
    // Amounts print with two decimals, so a buying price of 2.5 reads 2.50, while the stock count
    // above prints as a whole number.
    EXPECT_EQ(page.texts("MATBUY"), (QStringList{"0.40", "1.00", "2.50"}));
    EXPECT_EQ(page.texts("TOTAL_ORD"), (QStringList{"12.00", "0.00", "20.00"}));
    const QString csv = report::toCsv(pages);
    EXPECT_TRUE(csv.contains("AAA,Low and gone")) << csv.toStdString();
    // Stock, buying price and total ordered must stand side by side in this order, as on the page.
    EXPECT_TRUE(csv.contains("-3,0.40,12.00")) << csv.toStdString();
    EXPECT_FALSE(csv.contains("Deleted low"));
    EXPECT_FALSE(csv.contains("Other company"));

    report::Report receipt = reorderReport(shop.dataDir(), {1, ReorderLayout::Receipt, true});
    const report::Page r = report::layoutReport(receipt).pages.at(0);
    EXPECT_NEAR(r.widthMm, 80, 0.1);
    EXPECT_TRUE(r.texts("MATCODE").isEmpty()) << "no code column on the receipt";
    EXPECT_TRUE(r.texts("NOITEMS").isEmpty()) << "no stock column on the receipt";
    // Without a code column the descriptions have to prove the choice and order of rows: "Low and
    // gone" is AAA and "At its level" is EXACT.
    EXPECT_EQ(r.texts("MATDESC"), (QStringList{"Low and gone", "Banana bunch", "At its level"}));
    EXPECT_EQ(r.texts("TOTAL_ORD"), (QStringList{"12.00", "0.00", "20.00"}));
}

TEST(ReorderReport, HeadingsPrintWithoutItems)
{
    StockShop shop;
    // Company 2 has nothing to list in the plain fixture, yet the report must still lay out one
    // page with its title and column headings.
    report::Report a4 = reorderReport(shop.dataDir(), {2, ReorderLayout::A4, true});
    const report::PageList pages = report::layoutReport(a4);
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.pages[0].texts("title"), QStringList{"Stock report for : Other Shop"});
    EXPECT_EQ(pages.pages[0].texts("orderHeading"), QStringList{"To Order"});
    EXPECT_TRUE(pages.pages[0].texts("MATCODE").isEmpty());
}

}  // namespace reorder_report_test
