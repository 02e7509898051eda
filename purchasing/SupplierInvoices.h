#pragma once
// The supplier invoice tables as typed records: invoice headers
// (Creditors.DBF), their charge lines (JXCrDet.DBF), credit and debit notes
// (JXNotes.DBF) and the payments the accounting product records
// (JXChqDet.DBF, read only here), with their joined keys and what an
// invoice still owes.
//
//   QString key = invoiceKey("INV77", "ACME", 1);        // "INV77-ACME-1"
//   if (QString why = invoiceKeyRefusal("INV77", "ACME", 1); !why.isEmpty()) refuse(why);
//   SupplierInvoices invoices(dataFolder);
//   std::optional<SupplierInvoice> inv = invoices.invoice(key);
//   qint64 owed = inv->balanceCents();                    // AMOUNT − (TOTCREDIT + AMTPAID − TOTDEBIT)
//   for (const ChargeLine& l : invoices.lines(key)) ...
//
// Amounts.  The tables keep floating dollars; every amount of these records
// is held in whole cents, rounded when the row is read (pos/Money.h), so a
// balance or a "paid" test never turns on a fraction of a cent that the
// floating value carried.  They are written back as dollars.
//
// Keys.  SUPPCOY: company, "-", supplier code (stock::suppCoy).  INVSUPCOY: invoice number as
// typed, "-", supplier code, "-", company.  INVSUPLINE: invoice number, "-",
// supplier code, "-", line number.  The charge lines hold the invoice key in
// 20 characters against 35 in the header, so an invoice whose key is longer
// than 20 characters is refused before anything of it is written (its lines
// would be cut off from it); the tables keep their widths.
//
// Payments (JXChqDet.DBF rows and the header's AMTPAID and GSTCALC) are
// written by the accounting product only.  Failures throw data::DataError
// naming the table.
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::purchasing {

inline const QString kInvoiceTable = QStringLiteral("Creditors.DBF");
inline const QString kChargeLineTable = QStringLiteral("JXCrDet.DBF");
inline const QString kNoteTable = QStringLiteral("JXNotes.DBF");
inline const QString kPaymentTable = QStringLiteral("JXChqDet.DBF");

// The width of the invoice key in the charge lines (JXCrDet.DBF INVSUPCOY).
inline constexpr int kChargeLineInvoiceKeyWidth = 20;

// What ties a charge line to its invoice: the invoice key and the supplier
// (SUPPCOY), each as the line's 20 characters hold it.  The accounting
// product records invoices whose keys are longer than that, so two of them
// may share the cut key ("INV-2024-0001-WHOLES" of INV-2024-0001 from
// WHOLESALE and from WHOLESOME): the supplier tells their lines apart.  Two
// lines belong to one invoice exactly when their texts are equal.
QString chargeLineInvoiceKey(const QString& invSupCoy, const QString& suppCoy);
// A key as a charge line's 20-character column reads it back: cut to that
// width, trailing blanks gone.
QString asChargeLineHoldsIt(const QString& key);
// A line with these stored columns belongs to the invoice of that key and
// supplier.
bool chargeLineOf(const QString& lineInvSupCoy, const QString& lineSuppCoy, const QString& invSupCoy,
                  const QString& suppCoy);

// STATUS of every charge line this system writes.
inline const QString kChargeLineStatus = QStringLiteral("U");
// CRDR of a note.
inline const QString kCreditNote = QStringLiteral("CR");
inline const QString kDebitNote = QStringLiteral("DR");

// One row of Creditors.DBF.
struct SupplierInvoice {
    uint32_t recNo = 0;
    QString coyCode;          // COYCODE: the company as text
    QString invoiceNo;        // INVOICENO
    QString suppCode;         // SUPPCODE
    QString suppCoy;          // SUPPCOY
    QString invSupLnk;        // INVSUPLNK: the stock order it was made from
    QString supTrNo;          // SUPTRNO
    QString invSupCoy;        // INVSUPCOY: the invoice key
    QString desc;             // DESC
    QDate entryDate;          // ENTRYDATE
    QDate dueDate;            // DUEDATE
    qint64 amount = 0;        // AMOUNT, cents
    qint64 gstAmount = 0;     // GSTAMOUNT, cents
    qint64 busAmt = 0;        // BUSAMT, cents
    qint64 minusGst = 0;      // MINUSGST, cents
    qint64 totCredit = 0;     // TOTCREDIT, cents
    qint64 totDebit = 0;      // TOTDEBIT, cents
    int gstCalc = 0;          // GSTCALC: 1 = GST calculated, the invoice is locked
    qint64 amtPaid = 0;       // AMTPAID, cents
    int hasNotes = 0;         // HASNOTES
    int hasGst = 0;           // HASGST
    QString linkCode;         // LINKCODE: department; empty = company level

    // AMOUNT − (TOTCREDIT + AMTPAID − TOTDEBIT).
    qint64 balanceCents() const { return amount - (totCredit + amtPaid - totDebit); }
    // AMOUNT = AMTPAID, to the cent.
    bool paid() const { return amount == amtPaid; }
    bool gstLocked() const { return gstCalc == 1; }
};

// One row of JXCrDet.DBF.
struct ChargeLine {
    uint32_t recNo = 0;
    double coyCode = 0;       // COYCODE
    QString suppCode;         // SUPPCODE
    QString suppCoy;          // SUPPCOY
    QString acctNo;           // ACCTNO: ledger account
    QString linkCode;         // LINKCODE
    QString invoiceNo;        // INVOICENO
    QString invSupCoy;        // INVSUPCOY: the header's key
    QString invSupLine;       // INVSUPLINE
    QString narrative;        // NARRATIVE
    QString status;           // STATUS: "U"
    qint64 charAmt = 0;       // CHAR_AMT, cents
    qint64 totAmt = 0;        // TOT_AMT, cents
    qint64 busAmt = 0;        // BUS_AMT, cents
    qint64 gstAmt = 0;        // GSTAMT, cents
    qint64 domAmt = 0;        // DOM_AMT, cents
    double units = 0;         // UNITS
    double lineNo = 0;        // LINENO: from 1
    qint64 crAmt = 0;         // CRAMT, cents
    qint64 drAmt = 0;         // DRAMT, cents
    double hasGst = 0;        // HASGST
    QString stockNo;          // STOCKNO
};

// One row of JXNotes.DBF (a supplier's note).
struct InvoiceNote {
    uint32_t recNo = 0;
    QString suppCode;         // SUPPCODE
    QString suppCoy;          // SUPPCOY
    QString cliCode;          // CLICODE
    QString clientCoy;        // CLIENTCOY
    QString cliJobNo;         // CLIJOBNO
    QString cliJobLnk;        // CLIJOBLNK
    QString invCodeCoy;       // INVCODECOY: the invoice key
    QString suppType;         // SUPPTYPE
    QString invCodLine;       // INVCODLINE: the invoice number
    QString coyCode;          // COYCODE
    QString crDr;             // CRDR: "CR" or "DR"
    qint64 crDrAmount = 0;    // CRDRAMOUNT, cents: positive credit, negative debit
    qint64 busAmt = 0;        // BUSAMT, cents
    qint64 gstAmt = 0;        // GSTAMT, cents
    QDate crDrDate;           // CRDR_DATE
    double gstCalc = 0;       // GSTCALC
    QDate gstDate;            // GSTDATE
    double tranNum = 0;       // TRANNUM
    QString desc;             // DESC
    QString linkCode;         // LINKCODE

    bool credit() const { return crDr == kCreditNote; }
};

// One row of JXChqDet.DBF: a payment of an invoice (SUPPCOY and INVOICENO).
struct SupplierPayment {
    uint32_t recNo = 0;
    double coyCode = 0;       // COYCODE
    QString suppCode;         // SUPPCODE
    QString chequeNo;         // CHEQUENO
    QString suppCoy;          // SUPPCOY
    QString invoiceNo;        // INVOICENO
    QString narrative;        // NARRATIVE
    qint64 totAmt = 0;        // TOT_AMT, cents: the amount paid
    QDate chqDate;            // CHQDATE: the day paid
    QString invSupCoy;        // INVSUPCOY
};

// INVSUPCOY: "INV77-ACME-1".
QString invoiceKey(const QString& invoiceNo, const QString& suppCode, int coyCode);
// INVSUPLINE: "INV77-ACME-3".
QString invoiceLineKey(const QString& invoiceNo, const QString& suppCode, int lineNo);
// Empty when the invoice's key fits the charge lines; otherwise the message
// that refuses the invoice, naming the limit.
QString invoiceKeyRefusal(const QString& invoiceNo, const QString& suppCode, int coyCode);

SupplierInvoice readSupplierInvoice(const data::Table& t);
ChargeLine readChargeLine(const data::Table& t);
InvoiceNote readInvoiceNote(const data::Table& t);
SupplierPayment readSupplierPayment(const data::Table& t);
void writeSupplierInvoice(data::Table& t, const SupplierInvoice& invoice);
// DataError, writing nothing, when the line's invoice key would be cut.
void writeChargeLine(data::Table& t, const ChargeLine& line);
void writeInvoiceNote(data::Table& t, const InvoiceNote& note);

class SupplierInvoices {
public:
    explicit SupplierInvoices(QString dataFolder);

    // The invoice with that key (INVSUPCOY).
    std::optional<SupplierInvoice> invoice(const QString& invSupCoy) const;
    // The invoice's charge lines, notes and payments, in file order.
    // The invoice's lines (chargeLineOf, with the header's supplier); with
    // no header, the lines holding exactly that key.
    std::vector<ChargeLine> lines(const QString& invSupCoy) const;
    std::vector<InvoiceNote> notes(const QString& invSupCoy) const;
    std::vector<SupplierPayment> payments(const QString& suppCoy, const QString& invoiceNo) const;

    // Appends; returns the row as stored.  An invoice or line whose key
    // would not fit the charge lines is refused with DataError.
    SupplierInvoice appendInvoice(const SupplierInvoice& invoice);
    ChargeLine appendLine(const ChargeLine& line);
    InvoiceNote appendNote(const InvoiceNote& note);

private:
    QString dataFolder_;
};

} // namespace brindle::purchasing
