// The supplier sales report: the supplier's items with their sale lines up
// to a date or within a period, item totals and the supplier's totals, buy
// values at the item's current buy price.
#include "day_fixture.h"

#include "data/sql/Connection.h"
#include "endofday/ReportFrame.h"
#include "endofday/SupplierSalesReport.h"
#include "endofday/forms/ReportLookupBoxes.h"
#include "endofday/forms/SalesTypeDialogs.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace supplier_sales_report_test {

void supplierItem(TestDay& day, int coy, const char* code, const char* desc, const char* supp, double buy)
{
    day.insert("Materials.DBF", {{"COYCODE", coy}, {"MATCODE", code}, {"MATDESC", desc}, {"SUPPCODE", supp},
                                 {"MATBUY", buy}, {"MATCOST", buy * 1.2}, {"MATPRICE", buy * 2}});
}

void itemSale(TestDay& day, int coy, int slip, const char* code, const QDate& date, double items, double net)
{
    day.insert("SalesDet.dbf", {{"COYCODE", coy}, {"SLIPNO", slip}, {"MATCODE", code}, {"SALEDATE", date},
                                {"NOITEMS", items}, {"NETPRICE", net}});
}

void supplierWeek(TestDay& day)
{
    const QDate d = day.today();
    day.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "ACME"}, {"BUSNAME", "Acme Foods"}});
    day.insert("JXSupp.DBF", {{"COYNO", 2}, {"SUPPCODE", "ACME"}, {"BUSNAME", "Acme of company 2"}});
    supplierItem(day, 1, "BREAD", "White bread", "ACME", 1.5);
    supplierItem(day, 1, "APPLE", "Apple", "ACME", 0.4);
    supplierItem(day, 1, "NOSALE", "Never sold", "ACME", 9);
    supplierItem(day, 1, "OTHER", "Other supplier's", "BOLT", 3);
    itemSale(day, 1, 701, "BREAD", d.addDays(-100), 1, 3);
    itemSale(day, 1, 702, "BREAD", d.addDays(-2), 2, 6);
    itemSale(day, 1, 703, "APPLE", d, 5, 4);
    itemSale(day, 1, 704, "APPLE", d.addDays(1), 50, 40);   // after the up-to date
    itemSale(day, 1, 705, "BREAD", d.addDays(-1), 1, -3);   // a refund line: the counter's positive count
    itemSale(day, 2, 706, "BREAD", d, 10, 30);              // another company
    itemSale(day, 1, 707, "OTHER", d, 1, 5);
}

TEST(SupplierSalesReport, ItemAndSupplierTotalsUpToADateAndWithinAPeriod)
{
    TestDay day;
    supplierWeek(day);
    data::sql::Connection db(day.dataDir);
    struct Case {
        const char* name;
        std::optional<QDate> from;
        double breadSold, breadValue, sold, value, buy;
        int saleLines;
    } cases[] = {
        {"up to", std::nullopt, 2, 6, 7, 10, 2 * 1.5 + 5 * 0.4, 4},
        {"period", day.today().addDays(-30), 1, 3, 6, 7, 1.5 + 5 * 0.4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SupplierSalesData d = readSupplierSales(db, day.dataDir, 1, {c.from, day.today(), "ACME"});
        EXPECT_EQ(d.suppName, "Acme Foods");
        ASSERT_EQ(d.items.size(), 3u);
        EXPECT_EQ(d.items[0].matCode, "APPLE");
        EXPECT_EQ(d.items[1].matCode, "BREAD");
        EXPECT_EQ(d.items[2].matCode, "NOSALE");
        EXPECT_DOUBLE_EQ(d.items[1].itemsSold, c.breadSold);
        EXPECT_DOUBLE_EQ(d.items[1].saleValue, c.breadValue);
        EXPECT_DOUBLE_EQ(d.items[1].buyValue(), c.breadSold * 1.5);
        EXPECT_TRUE(d.items[2].sales.empty());
        EXPECT_DOUBLE_EQ(d.itemsSold, c.sold);
        EXPECT_DOUBLE_EQ(d.saleValue, c.value);
        EXPECT_DOUBLE_EQ(d.buyValue, c.buy);

        const report::PageList pages = layOutSupplierSales(d);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(pages.title, "Supplier sales");
        EXPECT_EQ(pages.bandCount("item"), 3);
        EXPECT_EQ(pages.bandCount("saleLine"), c.saleLines);
        EXPECT_EQ(pages.bandCount("itemTotals"), 3);   // the unsold item too
        const QStringList texts = pages.allTexts();
        EXPECT_TRUE(texts.contains("Supplier sales report for  Corner Shop"));
        EXPECT_TRUE(texts.contains("Page 1"));
        EXPECT_TRUE(texts.contains("Supplier buy value: " + reportAmount(c.buy)));
        EXPECT_TRUE(texts.contains("Buy price : 9.00   Trade price : 10.80   Retail price : 18.00"));
        EXPECT_FALSE(texts.contains("707"));
        EXPECT_FALSE(texts.contains("704"));
        const QString sub = c.from ? "Sales of :  Acme Foods items.  From : " + reportShortDateText(*c.from)
                                         + " up to " + reportShortDateText(day.today())
                                   : "Sales of :  Acme Foods items.  up to " + reportShortDateText(day.today());
        EXPECT_TRUE(texts.contains(sub)) << texts.join('|').toStdString();
    }
}

// The buy value is at today's buy price, whatever it was at the sale.
TEST(SupplierSalesReport, BuyValueFollowsTheCurrentBuyPriceAndAnUnknownSupplierListsNothing)
{
    TestDay day;
    supplierWeek(day);
    data::sql::Connection db(day.dataDir);
    EXPECT_DOUBLE_EQ(readSupplierSales(db, day.dataDir, 1, {std::nullopt, day.today(), "ACME"}).items[0].buyValue(), 2);
    const SupplierSalesData none = readSupplierSales(db, day.dataDir, 1, {std::nullopt, day.today(), "NOBODY"});
    EXPECT_EQ(none.suppName, "");
    EXPECT_TRUE(none.items.empty());
    EXPECT_EQ(layOutSupplierSales(none).pageCount(), 1);
}

// Through the dialog: the company's first supplier is offered, and Preview
// shows its items.
TEST(TSupplierSalesForm, OffersTheFirstSupplierAndPreviewsItsItems)
{
    TestDay day;
    supplierWeek(day);
    TSupplierSalesForm form(day.dataDir, 1, 2);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Supplier sales reports for :  Corner Shop");
    EXPECT_EQ(form.supplier->code(), "ACME");
    QStringList previewed;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        previewed = preview.pages().allTexts();
        preview.close();
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    ReportDialog::setPreviewWait({});
    EXPECT_TRUE(previewed.contains("White bread"));
    EXPECT_FALSE(previewed.contains("Other supplier's"));
}

// The code box names the supplier or says it is not there; the name search
// moves to the first of the company's suppliers (in code order) whose name
// holds the text in any letter case; returning from a preview starts again
// on the first supplier with "Select from date" off, returning from the
// picker leaves the choice as it was.
TEST(TSupplierSalesForm, NamesTheSupplierSearchesByNameAndStartsAgainAfterAPreview)
{
    TestDay day;
    supplierWeek(day);
    day.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "BOLT"}, {"BUSNAME", "Bolt Hardware"}});
    day.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "ZED"}, {"BUSNAME", "Zed Foods Wholesale"}});
    TSupplierSalesForm form(day.dataDir, 1, 2);
    form.show();
    QLabel* name = form.supplier->label();
    EXPECT_EQ(name->text(), "Acme Foods");
    form.supplier->setCode("NOPE");
    EXPECT_EQ(name->text(), "Could not find this supplier code.");
    form.supplier->setCode("");
    EXPECT_EQ(name->text(), "Could not find this supplier code.");   // an empty edit changes nothing

    ASSERT_NE(form.supplier->searchEdit(), nullptr);
    const struct {
        const char* typed;
        const char* code;   // the code box afterwards
    } searches[] = {
        {"hard", "BOLT"},
        {"  FOODS ", "ACME"},   // Acme Foods comes before Zed Foods Wholesale
        {"wholesale", "ZED"},
        {"Acme of company 2", "ZED"},   // another company's supplier: nothing moves
        {"   ", "ZED"},
    };
    for (const auto& s : searches) {
        form.supplier->searchEdit()->setText(QString::fromLatin1(s.typed));
        EXPECT_EQ(form.supplier->code(), s.code) << s.typed;
    }
    EXPECT_EQ(name->text(), "Zed Foods Wholesale");
    // The navigator goes on from the supplier found.
    QTest::mouseClick(form.supplier->navigatorButton("Prior"), Qt::LeftButton);
    EXPECT_EQ(form.supplier->code(), "BOLT");

    auto* from = qobject_cast<QCheckBox*>(form.control("DateSwitch"));
    ASSERT_NE(from, nullptr);
    from->setChecked(true);
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) { preview.close(); });
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    ReportDialog::setPreviewWait({});
    EXPECT_EQ(form.supplier->code(), "ACME");
    EXPECT_FALSE(from->isChecked());
}

} // namespace supplier_sales_report_test
