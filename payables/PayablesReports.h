#pragma once
// The two payables reports: all suppliers (A4 landscape) and one supplier
// with its payments (JXChqDet.DBF, read only) and notes (A4 portrait).
//
//   ReportChoice c{.coyCode = 1, .status = InvoiceStatus::Unpaid, .to = today};
//   PayablesReportData d = payablesReportData(dataFolder, c);
//   if (!d.refusal.isEmpty()) message(d.refusal);
//   report::Report r = allSuppliersReport(d, now);     // or selectedSupplierReport
//   report::exportReport(report::layoutReport(r), "payables.csv", report::ExportFormat::Csv);
//
// The invoices are chosen by their entry date within the period (from 1
// January 1900 when no from date is given) and by status (paid: AMOUNT =
// AMTPAID to the cent).  Every chosen invoice is listed, with or without
// lines, with all of its payments and notes: they belong to the invoice,
// whatever their own dates.  Amounts are cents.  Each table is read once;
// DataError when one cannot be read.  A progress callback, when given, hears
// the rows read so far every 512 rows.
#include "purchasing/SupplierInvoices.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace brindle::report {
struct Report;
}

namespace brindle::payables {

enum class InvoiceStatus { All, Unpaid, Paid };

struct ReportChoice {
    int coyCode = 0;
    InvoiceStatus status = InvoiceStatus::All;
    bool details = true;                 // "Detail" (else "Summary")
    std::optional<QDate> from{};         // "Enter 'From' date" ticked
    QDate to{};
    QString suppCode{};                  // the selected supplier; empty = all
};

struct ReportInvoice {
    purchasing::SupplierInvoice invoice;
    std::vector<purchasing::ChargeLine> lines;       // by LINENO
    std::vector<purchasing::SupplierPayment> payments;   // by CHEQUENO
    std::vector<purchasing::InvoiceNote> notes;      // by CRDR_DATE

    qint64 charged() const;        // the lines' CHAR_AMT
    qint64 paid() const;           // the payments' TOT_AMT
    qint64 creditsDebits() const;  // the notes' CRDRAMOUNT (debits negative)
    // The one-supplier report's balance: charged − (paid + credits/debits).
    qint64 balance() const { return charged() - (paid() + creditsDebits()); }
    // The all-suppliers report's paid value: TOTCREDIT + AMTPAID − TOTDEBIT.
    qint64 paidValue() const { return invoice.totCredit + invoice.amtPaid - invoice.totDebit; }
};

struct ReportSupplier {
    QString suppCode;
    QString busName;
    std::vector<ReportInvoice> invoices;   // by entry date
    qint64 charged() const;
    qint64 balanceDue() const;     // charged − the invoices' paid values
    qint64 balance() const;        // the invoices' balances
};

struct PayablesReportData {
    QString refusal;               // why there is no report; empty otherwise
    ReportChoice choice;
    QString busName;               // the company's
    QString periodLine;            // "Due date to : ..." or "Due date between : ... and ..."
    std::vector<ReportSupplier> suppliers;   // by supplier code
};

PayablesReportData payablesReportData(const QString& dataFolder, const ReportChoice& choice,
                                      const std::function<void(int rowsRead)>& progress = {});

// Window captions, also the reports' titles.
inline const QString kAllSuppliersCaption = QStringLiteral("All Supplier Charges");
inline const QString kSelectedSupplierCaption = QStringLiteral("Selected Supplier Report");
inline const QString kNoCharges = QStringLiteral("No supplier charges entered.");
inline const QString kNoChargesForSupplier = QStringLiteral("No charges entered for this supplier.");

report::Report allSuppliersReport(const PayablesReportData& data, const QDateTime& printTime);
report::Report selectedSupplierReport(const PayablesReportData& data, const QDateTime& printTime);

} // namespace brindle::payables
