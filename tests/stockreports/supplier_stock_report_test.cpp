// The stock by supplier reports: the supplier's items by stock selection,
// the book layout by author, and the per-piece rows of the details report.
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "stock/stock_fixture.h"
#include "stockreports/SupplierStockReport.h"
#include "stockreports/forms/StockReportDialogs.h"
#include "report/ReportPreview.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include "support/FakePrinters.h"
#include "support/QtPrinting.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace supplier_stock_report_test {

using namespace brindle;
using namespace brindle::stockreports;
using brindle::testing::StockShop;

namespace {

void supplierShop(StockShop& shop)
{
    // Both companies have a supplier ACME under different names, and company 2 has S-OTHER under
    // it, so a lookup that ignored the company would show in the results.
    shop.supplier(1, "ACME", "Acme Wholesale");
    shop.supplier(2, "ACME", "Acme Other");
    // Stock levels of 0, 1, 5 and -2 lie on either side of the minimums tried below. The authors
    // sort differently from the item codes, so the two orders can be told apart.
    shop.item(1, "S-ZERO", "None left", "", 3.00, 1.00, 0, 0, {{"SUPPCODE", "ACME"}, {"AUTHOR", "Young"}});
    shop.item(1, "S-ONE", "Exactly one", "", 4.00, 2.00, 1, 0, {{"SUPPCODE", "ACME"}, {"AUTHOR", "Adams"}});
    shop.item(1, "S-FIVE", "Five of them", "", 5.00, 2.50, 5, 0,
              {{"SUPPCODE", "ACME"}, {"AUTHOR", "Moore"}, {"MATCOST", 3.25}});
    shop.item(1, "S-NEG", "Owed", "", 6.00, 3.00, -2, 0, {{"SUPPCODE", "ACME"}, {"AUTHOR", "Brown"}});
    shop.item(2, "S-OTHER", "Other company", "", 6.00, 3.00, 9, 0, {{"SUPPCODE", "ACME"}});
    // The two piece rows of S-FIVE differ in edition, CLSH against OTHER, and the second has
    // neither prices nor stock; the details report lists P1 only.
    shop.data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "S-FIVE"}, {"ITEMCODE", "P1"}, {"EDITION", "CLSH"},
                                      {"BARCODE", "2000000000015"}, {"ITEMDESC", "Five, red"}, {"ITEMBUY", 2.40},
                                      {"ITEMPRICE", 5.50}, {"ITEMSTKD", 2}});
    shop.data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "S-FIVE"}, {"ITEMCODE", "P2"}, {"EDITION", "OTHER"},
                                      {"BARCODE", "2000000000022"}, {"ITEMDESC", "Not a piece"}});
}

QStringList supplierCodes(const std::vector<SupplierStockRow>& rows)
{
    QStringList out;
    for (const SupplierStockRow& r : rows)
        out << r.matCode;
    return out;
}

}  // namespace

TEST(SupplierStockReport, SelectionsAndOrders)
{
    StockShop shop;
    supplierShop(shop);
    // Without a minimum, zero and negative stock are listed too. A given minimum is inclusive: 1.0
    // keeps S-ONE with its single piece and 5.0 keeps S-FIVE. By author the order is Adams, Brown,
    // Moore, Young.
    const struct {
        const char* name;
        std::optional<double> minimum;
        SupplierStockLayout layout;
        QStringList codes;
    } cases[] = {
        {"all", std::nullopt, SupplierStockLayout::Items, {"S-FIVE", "S-NEG", "S-ONE", "S-ZERO"}},
        {"in stock", 1.0, SupplierStockLayout::Items, {"S-FIVE", "S-ONE"}},
        {"from 5", 5.0, SupplierStockLayout::Items, {"S-FIVE"}},
        {"books by author", std::nullopt, SupplierStockLayout::Books, {"S-ONE", "S-NEG", "S-FIVE", "S-ZERO"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The blanks around the code must not matter: the fixture stores it without them.
        EXPECT_EQ(supplierCodes(supplierStockRows(shop.dataDir(), {1, " ACME ", c.minimum, c.layout})), c.codes);
    }
    EXPECT_TRUE(supplierHasItems(shop.dataDir(), 1, "ACME "));
    EXPECT_FALSE(supplierHasItems(shop.dataDir(), 1, "NOBODY"));
}

TEST(SupplierStockReport, DetailsReportRowsAndCsv)
{
    StockShop shop;
    supplierShop(shop);
    report::Report r = supplierStockReport(shop.dataDir(), {1, "ACME", 1.0, SupplierStockLayout::WithDetails});
    EXPECT_EQ(r.title, QStringLiteral("Supplier stock"));
    const report::PageList pages = report::layoutReport(r);
    const report::Page& page = pages.pages.at(0);
    EXPECT_EQ(page.texts("title"), QStringList{"Acme Wholesale"});
    // A piece follows its item and shows its barcode, not its item code P1, in the same column.
    // S-ZERO and S-NEG fall below the minimum of 1.
    EXPECT_EQ(page.texts("CODE"), (QStringList{"S-FIVE", "2000000000015", "S-ONE"}));
    EXPECT_EQ(page.texts("STOCK"), (QStringList{"5", "2.00", "1"}));
    // Two texts for three rows, because the piece writes none; positions in this list therefore do
    // not match those in CODE or STOCK.
    EXPECT_EQ(page.texts("TRADE"), (QStringList{"3.25", "0.00"}));
    const QString csv = report::toCsv(pages);
    EXPECT_TRUE(csv.contains("S-FIVE,Five of them,2.50,3.25,5.00,5")) << csv.toStdString();
    // A detail has no trade price: its cell under "Trade Price" is empty.
    EXPECT_TRUE(csv.contains("2000000000015,\"Five, red\",2.40,,5.50,2.00")) << csv.toStdString();
    EXPECT_FALSE(csv.contains("Not a piece"));

    report::Report books = supplierStockReport(shop.dataDir(), {1, "ACME", std::nullopt, SupplierStockLayout::Books});
    const report::Page bookPage = report::layoutReport(books).pages.at(0);
    // The book layout puts the author where the details layout puts the item code, and Adams sorts
    // first.
    EXPECT_EQ(bookPage.texts("CODE").first(), QStringLiteral("Adams"));
    EXPECT_EQ(bookPage.texts("retailHeading"), QStringList{"R.R.P."});
    EXPECT_TRUE(bookPage.texts("TRADE").isEmpty());
}

TEST(SupplierStockReport, DialogChecksTheSupplierAndPrints)
{
    StockShop shop;
    supplierShop(shop);
    stockreports::forms::TSupplierAuditForm form(shop.dataDir(), 1, false, false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Stock report by supplier for :  Corner Shop"));
    EXPECT_EQ(form.SuppCodeEdit->text(), QStringLiteral("ACME"));
    EXPECT_EQ(form.SuppNameLabel->text(), QStringLiteral("Acme Wholesale"));
    form.SuppCodeEdit->setText(QStringLiteral("NOBODY"));
    // The name label follows the edit's text at once, with no button pressed in between.
    EXPECT_EQ(form.SuppNameLabel->text(), QStringLiteral("Supplier not found."));
    // With no items for NOBODY the click ends in a message, the only one recorded so far, before
    // the fake printers are in place.
    form.PrintButtonClick();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"No stock entries for this supplier."});

    // "Print" prints, on the application's current printer.
    brindle::testing::ScopedFakePrinters printers;
    form.SuppCodeEdit->setText(QStringLiteral("ACME"));
    form.FromNumberButton->setChecked(true);
    // From 5 pieces S-FIVE qualifies and S-ONE, with 1, does not, which the two searches of the
    // printed text confirm.
    form.FromEdit->setValue(5);
    form.PrintButtonClick();
    ASSERT_EQ(printers.driver().jobs.size(), 1u);
    EXPECT_EQ(printers.driver().jobs[0].printer, QStringLiteral("Office A4"));
    EXPECT_TRUE(brindle::testing::pdfText(printers.driver().jobs[0].pdf).contains("Five of them"));
    EXPECT_FALSE(brindle::testing::pdfText(printers.driver().jobs[0].pdf).contains("Exactly one"));

    form.PreviewButtonClick();
    report::ReportPreview* preview = report::ReportPreview::find(QStringLiteral("Stock audit report"));
    ASSERT_NE(preview, nullptr);
    // The record still holds the message from the print for NOBODY; once cleared, it can be
    // compared with the single message of the exit.
    shop.dialogs.clearRecord();
    form.ExitButtonClick();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"The stock audit report is still running.  Close it."});
    preview->close();
    delete preview;
}

TEST(SupplierStockReport, TheNavigatorMovesOverTheCompanysSuppliers)
{
    StockShop shop;
    supplierShop(shop);
    shop.supplier(1, "BETA", "Beta Books");
    stockreports::forms::TSupplierAuditForm form(shop.dataDir(), 1, true, false);
    // Each move starts from where the last one left the form, so the order of this table matters.
    // From ACME, Next reaches BETA and a second Next stays there; a second Prior stays on ACME
    // likewise.
    const struct {
        const char* button;
        const char* code;
        const char* name;
    } moves[] = {
        {"SupplierNext", "BETA", "Beta Books"},  {"SupplierNext", "BETA", "Beta Books"},
        {"SupplierFirst", "ACME", "Acme Wholesale"}, {"SupplierLast", "BETA", "Beta Books"},
        {"SupplierPrior", "ACME", "Acme Wholesale"}, {"SupplierPrior", "ACME", "Acme Wholesale"},
    };
    for (const auto& m : moves) {
        auto* b = form.findChild<QPushButton*>(QString::fromLatin1(m.button));
        ASSERT_NE(b, nullptr) << m.button;
        b->click();
        EXPECT_EQ(form.SuppCodeEdit->text(), QString::fromLatin1(m.code)) << m.button;
        // The name tells company 1's ACME from company 2's, which has the same code but is called
        // Acme Other.
        EXPECT_EQ(form.SuppNameLabel->text(), QString::fromLatin1(m.name)) << m.button;
    }
}

}  // namespace supplier_stock_report_test
