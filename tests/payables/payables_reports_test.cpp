// The payables reports over a small shop with payments and notes: which
// invoices, payments and notes they take, their balances, and the text of
// the exported files (PDF through pdftotext, CSV through Python's csv).
#include "data/Table.h"
#include "payables/InvoiceLedger.h"
#include "payables/PayablesReports.h"
#include "payables_report_fixture.h"
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "support/FakePrinters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace payables_reports_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::ReportShop;
using brindle::testing::csvRowsByPython;

// The period runs over entry dates, from 1 February to 31 March. With no supplier code the report
// takes all suppliers of the company that have invoices to show.
ReportChoice marchChoice(InvoiceStatus status, const char* supplier = "")
{
    return {.coyCode = 1, .status = status, .details = true, .from = QDate(2024, 2, 1), .to = QDate(2024, 3, 31),
            .suppCode = supplier};
}

// Keeps the report's own order, so comparing the joined text checks the sequence as well as the
// choice of invoices.
QStringList numbersOf(const ReportSupplier& s)
{
    QStringList out;
    for (const ReportInvoice& i : s.invoices)
        out << i.invoice.invoiceNo;
    return out;
}

TEST(PayablesReportData, TakesTheInvoicesOfThePeriodWithAllTheirPaymentsAndNotes)
{
    ReportShop shop;
    const PayablesReportData d = payablesReportData(shop.dataDir(), marchChoice(InvoiceStatus::All, "ACME"));
    ASSERT_TRUE(d.refusal.isEmpty()) << d.refusal.toStdString();
    ASSERT_EQ(d.suppliers.size(), 1u);
    // OLD was entered before the from date although it is due inside the period;
    // INV2 has no lines and is listed all the same.
    EXPECT_EQ(numbersOf(d.suppliers[0]).join(','), "INV1,INV2");
    const ReportInvoice& inv1 = d.suppliers[0].invoices[0];
    // Regression: payments and notes were chosen by due date, leaving INV1's out.
    ASSERT_EQ(inv1.payments.size(), 1u);
    // The notes and the payment are dated in April, after the period's end. They are taken because
    // their invoice was entered inside it.
    ASSERT_EQ(inv1.notes.size(), 2u);
    EXPECT_EQ(inv1.notes[0].desc, "Late fee") << "notes by date";
    // In cents, the two lines give 11500 + 5000 = 16500.
    EXPECT_EQ(inv1.charged(), 16500);
    EXPECT_EQ(inv1.paid(), 6000);
    // A credit lowers what is owed and a debit raises it: 1000 - 500 = 500. The balance is then
    // 16500 - 6000 - 500 = 10000.
    EXPECT_EQ(inv1.creditsDebits(), 500);
    EXPECT_EQ(inv1.balance(), 10000);
    EXPECT_EQ(d.suppliers[0].invoices[1].charged(), 0);
    EXPECT_EQ(d.suppliers[0].balance(), 10000);
    EXPECT_EQ(d.periodLine, "Due date between : 01/02/2024 and 31/03/2024");

    struct Case {
        InvoiceStatus status;
        const char* expected;   // supplier: invoices; ...
    };
    // A supplier with no invoice of the wanted status is dropped whole: INV9 has 20.00 charged and
    // 20.00 paid, so ACME2 is missing from Unpaid.
    for (const Case& c : {Case{InvoiceStatus::All, "ACME:INV1,INV2;ACME2:INV9"},
                          Case{InvoiceStatus::Unpaid, "ACME:INV1"},
                          // 0 charged and 0 paid counts as paid
                          Case{InvoiceStatus::Paid, "ACME:INV2;ACME2:INV9"}}) {
        const PayablesReportData all = payablesReportData(shop.dataDir(), marchChoice(c.status));
        QStringList got;
        for (const ReportSupplier& s : all.suppliers)
            got << s.suppCode + ":" + numbersOf(s).join(',');
        EXPECT_EQ(got.join(';'), c.expected);
    }
    ReportChoice noFrom = marchChoice(InvoiceStatus::All, "ACME");
    // Without a from date the period is open at its start. OLD comes first although it was stored
    // after the other two and its number sorts behind theirs: the order follows the entry dates, 1
    // January, 1 March, 5 March.
    noFrom.from.reset();
    EXPECT_EQ(numbersOf(payablesReportData(shop.dataDir(), noFrom).suppliers[0]).join(','), "OLD,INV1,INV2");

    // PLAIN is a supplier on file without invoices, and company 2 below has a supplier but no
    // invoices either; the refusal differs by whether one supplier was asked for.
    EXPECT_EQ(payablesReportData(shop.dataDir(), marchChoice(InvoiceStatus::All, "PLAIN")).refusal,
              kNoChargesForSupplier);
    ReportChoice other = marchChoice(InvoiceStatus::All);
    other.coyCode = 2;
    EXPECT_EQ(payablesReportData(shop.dataDir(), other).refusal, kNoCharges);
}

TEST(PayablesReportData, TellsTheRowsReadEvery512)
{
    ReportShop shop;
    std::vector<brindle::testing::Row> lines;
    // INV2 has no lines of its own, so its charge comes to exactly 600 * 100 = 60000 cents.
    for (int n = 0; n < 600; ++n)
        lines.push_back({{"INVSUPCOY", "INV2-ACME-1"}, {"SUPPCOY", "1-ACME"}, {"LINENO", n + 1}, {"NARRATIVE", "Bulk"},
                         {"CHAR_AMT", 1.00}});
    shop.data.insertRows("JXCrDet.DBF", lines);
    std::vector<int> heard;
    const PayablesReportData d = payablesReportData(shop.dataDir(), marchChoice(InvoiceStatus::All, "ACME"),
                                                    [&](int rows) { heard.push_back(rows); });
    // The count runs on across the tables: 4 invoices, 604 lines, 2 payments and 2 notes make 612.
    // ACME2's rows are in it although only ACME was asked for. 512 is passed once, hence a single
    // call.
    EXPECT_EQ(heard, std::vector<int>{512}) << "612 rows read";
    ASSERT_EQ(d.suppliers.size(), 1u);
    EXPECT_EQ(d.suppliers[0].invoices.at(1).charged(), 60000) << "INV2's 600 lines";
}

TEST(PayablesReports, AllSuppliersExportsAsCsvWithTotalsAndBalances)
{
    ReportShop shop;
    QTemporaryDir dir;
    for (const bool details : {true, false}) {
        SCOPED_TRACE(details ? "Detail" : "Summary");
        ReportChoice c = marchChoice(InvoiceStatus::All);
        c.details = details;
        // The print time is passed in, so the report does not depend on the day the test runs.
        report::Report r = allSuppliersReport(payablesReportData(shop.dataDir(), c), QDateTime(QDate(2024, 4, 30), QTime(9, 0)));
        EXPECT_EQ(r.page.widthMm, 297) << "A4 landscape";
        const QString path = dir.filePath(details ? "all.csv" : "summary.csv");
        QString error;
        ASSERT_TRUE(report::exportReport(report::layoutReport(r), path, report::ExportFormat::Csv, &error))
            << error.toStdString();
        const QList<QStringList> rows = csvRowsByPython(path);
        // A row matches only as a whole, with the same cells in the same order once the blanks are
        // gone.
        const auto has = [&](const QStringList& cells) { return rows.contains(cells); };
        EXPECT_FALSE(has({"Accounts payable report - all invoices.", "Corner Shop",
                          "Due date between : 01/02/2024 and 31/03/2024", "JXSRptA1"}))
            << "the page furniture is not exported";
        EXPECT_TRUE(has({"Narrative", "Due Date", "Paid", "Charged", "Balance Due"}));
        EXPECT_TRUE(has({"Invoice : INV1  Goods INV1", "30 May 2024", "65.00"})) << "paid 60 + credit 10 - debit 5";
        EXPECT_TRUE(has({"Invoice : INV2  Goods INV2", "25 March 2024", "0.00"}));
        // Charge lines appear in the detailed report only; the totals below must be the same in
        // both.
        EXPECT_EQ(has({"Power March", "115.00"}), details);
        EXPECT_TRUE(has({"Invoice total :", "165.00"}));
        // Charged, then still owing: 165.00 less the 65.00 in INV1's Paid column leaves 100.00.
        EXPECT_TRUE(has({"Total this supplier :", "165.00", "100.00"}));
        EXPECT_TRUE(has({"Total this supplier :", "20.00", "0.00"}));
        // The two suppliers added up: 165.00 + 20.00 charged, 100.00 + 0.00 owing.
        EXPECT_TRUE(has({"Total supplier invoices this period :", "185.00", "100.00"}));
    }
}

TEST(PayablesReports, SelectedSupplierPdfTextAndOtherFormats)
{
    ReportShop shop;
    QTemporaryDir dir;
    report::Report r = selectedSupplierReport(
        payablesReportData(shop.dataDir(), marchChoice(InvoiceStatus::All, "ACME")),
        QDateTime(QDate(2024, 4, 30), QTime(9, 0)));
    // Laid out once; the PDF, text and workbook are all made from these same pages.
    const report::PageList pages = report::layoutReport(r);
    const QString pdf = dir.filePath("acme.pdf");
    QString error;
    ASSERT_TRUE(report::exportReport(pages, pdf, report::ExportFormat::Pdf, &error)) << error.toStdString();
    // simplified() turns each run of spaces and line breaks into one space, so the phrases below
    // match however pdftotext spaces them.
    const QString text = brindle::testing::pdfFileText(pdf).simplified();
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    for (const char* expected :
         {"Accounts payable report - selected supplier. All invoices", "Corner Shop", "Invoice No. INV1",
          "Payment Details", "CHQ1", "Part payment", "Total Paid :", "60.00", "Credits/Debits Details",
          "Overcharge", "Late fee", "-5.00", "Total Credits/Debits :", "5.00", "Total Charged : 165.00",
          "Balance : 100.00", "Invoice No. INV2", "Total Charged : 0.00", "To pay : 100.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The search minds case, so it looks for the invoice number OLD, which would show if an
    // invoice entered before the period slipped in.
    EXPECT_FALSE(text.contains("OLD"));

    for (const auto& [name, format] : {std::pair{"acme.txt", report::ExportFormat::Text},
                                       std::pair{"acme.xlsx", report::ExportFormat::Xlsx}}) {
        ASSERT_TRUE(report::exportReport(pages, dir.filePath(name), format, &error)) << error.toStdString();
        // Shows only that something of a reasonable size was written; the wording is checked
        // through the PDF and the plain text.
        EXPECT_GT(QFile(dir.filePath(name)).size(), 100) << name;
    }
    EXPECT_TRUE(report::toText(pages).contains("To pay :"));
}

} // namespace payables_reports_test
