// The printed supplier order and the two requisition printouts, exported
// to PDF and read back with pdftotext.
#include "data/Table.h"
#include "order_shop_fixture.h"
#include "purchasing/PurchasingPrintouts.h"
#include "purchasing/Requisitions.h"
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "support/FakePrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace purchasing_printouts_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;

// Sends a report through layout and PDF export and returns the text found in the file.
// simplified() turns every run of spaces and line breaks into one space, so a row can be matched
// as "W-77 widget 5.00" however wide its columns are.
QString printoutText(report::Report r)
{
    // The directory and the PDF in it are removed when the function returns, so the text has to be
    // read before that.
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    QString error;
    EXPECT_TRUE(report::exportReport(report::layoutReport(r), path, report::ExportFormat::Pdf, &error))
        << error.toStdString();
    return brindle::testing::pdfFileText(path).simplified();
}

// Checks the code look-up by itself first and then the printed order, so a failure shows whether
// the look-up or the layout is at fault.
TEST(PrintedOrder, NumberLinesSupplierCodesAndTheCompanysCustomerNumber)
{
    OrderShop s;
    // Our number at ACME for company 2 comes first in the file: it must not print.
    s.shop.data.insert("StkCust.dbf", {{"COYCODE", 2}, {"SUPPCODE", "ACME"}, {"CUSTNUM", "THEIRS-22"}});
    s.shop.data.insert("StkCust.dbf", {{"COYCODE", 1}, {"SUPPCODE", "ACME"}, {"CUSTNUM", "OURS-11"}});
    // An item whose bar code is another item's code: the bar code wins.
    s.shop.item(1, "BC1", "Bar-coded", "FRUIT", 0, 1.00, {{"BARCODE", "kiwi"}, {"BUSCODE", "BAR-9"}});
    s.addLine("WIDGET", 5, 0, 10.00);    // BUSCODE W-77
    s.addLine("NEGATIV", 2, 0, 2.00);    // no supplier's code: its own
    s.addLine("kiwi", 3, 0, 3.00);       // bar code of BC1
    s.addLine("GONE", 1, 0, 1.00);       // no item at all
    // The four lines cover the cases: the item's BUSCODE, an item without one, an item reached
    // through its bar code, and no item at all. The second and the last fall back on the code in
    // the line.
    EXPECT_EQ(supplierCodeOfLine(s.shop.dataDir(), 1, "WIDGET"), "W-77");
    EXPECT_EQ(supplierCodeOfLine(s.shop.dataDir(), 1, "NEGATIV"), "NEGATIV");
    EXPECT_EQ(supplierCodeOfLine(s.shop.dataDir(), 1, "kiwi"), "BAR-9");
    EXPECT_EQ(supplierCodeOfLine(s.shop.dataDir(), 1, "GONE"), "GONE");

    report::Report r = stockOrderReport(s.shop.dataDir(), 1, "7");
    EXPECT_EQ(r.title, "Stock Order");
    const QString text = printoutText(r);
    // Each text is looked for separately, so their order on the page is not tested. On failure the
    // whole printout is shown beside the missing text.
    for (const char* expected : {"Stock Order", "Corner Shop", "Customer Code : OURS-11", "Order No. : 7",
                                 "10 March 2024", "Supplier :", "Code Description Quantity", "W-77 widget 5.00",
                                 "NEGATIV negativ 2.00", "BAR-9 kiwi 3.00", "GONE gone 1.00"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("THEIRS-22"));
}

TEST(PrintedOrder, SupplierWithoutCustomerNumberPrintsAnEmptyCode)
{
    OrderShop s;
    s.addLine("WIDGET", 1, 0, 2.00);
    report::Report r = stockOrderReport(s.shop.dataDir(), 1, "7");
    // Stops the test here if the band or the item is absent, since the next line goes through both
    // pointers.
    ASSERT_TRUE(r.titleBand && r.titleBand->item("custNum"));
    // An empty text cannot be searched for in a PDF, so the report item is examined directly. The
    // printout is then checked to come out all the same.
    EXPECT_EQ(r.titleBand->item("custNum")->text, "");
    EXPECT_TRUE(printoutText(r).contains("Order No. : 7"));
}

// Three requisitions for company 1: REQ-1 on 1 March with two lines, REQ-2 on 2 March with none,
// and REQ-3 on 2 April with one. The dates and the missing lines are what the date range tests
// depend on.
struct ReqPrintShop {
    ReqPrintShop()
    {
        // With the counter at 0 the first number taken is 1, which fixes the numbers the tests
        // look for.
        s.shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSTKORD", 0.0}});
        Requisitions reqs(s.shop.dataDir(), 1);
        add(reqs, "Sam", "Staff room", QDate(2024, 3, 1), {{"WIDGET", 2}, {"kiwi", 1.5}});
        add(reqs, "Alex", "Nothing taken", QDate(2024, 3, 2), {});
        add(reqs, "Jo", "Outside", QDate(2024, 4, 2), {{"WIDGET", 1}});
    }
    // Returns void so that ASSERT_TRUE can be used. A failed one leaves only this call, and the
    // constructor goes on with the next requisition.
    void add(Requisitions& reqs, const QString& who, const QString& why, const QDate& when,
             const std::vector<std::pair<QString, double>>& lines)
    {
        Requisition r;
        r.reqNo = reqs.takeNumber();
        r.whoFor = who;
        r.reason = why;
        r.reqDate = when;
        // The header is saved before its lines, which are filed under its number.
        ASSERT_TRUE(reqs.saveHeader(r, true).ok);
        for (const auto& [code, qty] : lines)
            ASSERT_TRUE(reqs.saveLine(r.reqNo, std::nullopt, code, qty).ok);
    }
    OrderShop s;
};

TEST(RequisitionPrintouts, PrintedRequisitionWithItsLinesAndSignature)
{
    ReqPrintShop p;
    const report::Report r = requisitionReport(p.s.shop.dataDir(), 1, "REQ-1");
    EXPECT_EQ(r.title, "Requisition");
    const QString text = printoutText(r);
    for (const char* expected : {"Stock Requisitions", "Corner Shop", "Reason : Staff room", "Requisition No. : REQ-1",
                                 "Who by : Sam", "01 March 2024", "Signature :", "WIDGET Widget 2.00",
                                 "kiwi Kiwifruit 1.50"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
}

// Tries the check for anything to print first, then the report itself, with both ends of the range
// counted in.
TEST(RequisitionPrintouts, ReportBetweenTwoDates)
{
    ReqPrintShop p;
    const QString dir = p.s.shop.dataDir();
    EXPECT_TRUE(requisitionsBetween(dir, 1, QDate(2024, 2, 1), QDate(2024, 3, 1)));   // last day included
    EXPECT_FALSE(requisitionsBetween(dir, 1, QDate(2024, 3, 2), QDate(2024, 3, 31)));  // only one without lines
    EXPECT_FALSE(requisitionsBetween(dir, 2, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    // REQ-1 falls on the first day of this range. REQ-2 is printed too, though a range holding it
    // alone counted as empty above: the check wants a requisition with lines, the report does not.
    const report::Report r = requisitionsReport(dir, 1, QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(r.title, "Requisitions");
    const QString text = printoutText(r);
    for (const char* expected : {"Stock Requisition", "Requisitions between 01/03/2024 and 31/03/2024", "REQ-1",
                                 "WIDGET Widget 2.00", "kiwi Kiwifruit 1.50", "Reason : Nothing taken", "REQ-2"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    // REQ-3 is dated 2 April, after the range. The signature belongs to the single requisition's
    // printout and must not turn up here.
    EXPECT_FALSE(text.contains("REQ-3"));
    EXPECT_FALSE(text.contains("Signature"));
    // REQ-2 has no lines: nothing follows its heads but the end.
    EXPECT_TRUE(text.indexOf("REQ-2") > text.indexOf("kiwi Kiwifruit 1.50"));
}

} // namespace purchasing_printouts_test
