/*
 * Turns rows of the invoice, charge line, note and payment tables into records and back. One list
 * of column and member pairs per record type drives its reader and, except for payments, its
 * writer. Lookups by invoice key share one routine that seeks and then walks the run of equal
 * keys; payments are found by scanning their table. Reading an invoice's lines needs its header
 * first, because the supplier in it separates invoices whose cut keys are equal. Invoice and line
 * appends check the key width before opening a table. Every lookup and append opens its own table,
 * so the object holds nothing but the folder.
 */
#include "purchasing/SupplierInvoices.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "purchasing/RecordColumns.h"

namespace brindle::purchasing {

using data::Table;
using detail::ColumnWriter;

namespace {

// Generic over the record and the visitor: reading passes a record to fill, writing a const one
// with a ColumnWriter. A pair added here therefore takes effect in both directions at once.
const auto invoiceColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("INVOICENO", r.invoiceNo);
    v("SUPPCODE", r.suppCode);
    v("SUPPCOY", r.suppCoy);
    v("INVSUPLNK", r.invSupLnk);
    v("SUPTRNO", r.supTrNo);
    v("INVSUPCOY", r.invSupCoy);
    v("DESC", r.desc);
    v("ENTRYDATE", r.entryDate);
    v("DUEDATE", r.dueDate);
    v("AMOUNT", r.amount);
    v("GSTAMOUNT", r.gstAmount);
    v("BUSAMT", r.busAmt);
    v("MINUSGST", r.minusGst);
    v("TOTCREDIT", r.totCredit);
    v("TOTDEBIT", r.totDebit);
    v("GSTCALC", r.gstCalc);
    v("AMTPAID", r.amtPaid);
    v("HASNOTES", r.hasNotes);
    v("HASGST", r.hasGst);
    v("LINKCODE", r.linkCode);
};

// INVSUPCOY is the narrow column here: writeChargeLine measures the key before this list runs.
const auto chargeLineColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("SUPPCODE", r.suppCode);
    v("SUPPCOY", r.suppCoy);
    v("ACCTNO", r.acctNo);
    v("LINKCODE", r.linkCode);
    v("INVOICENO", r.invoiceNo);
    v("INVSUPCOY", r.invSupCoy);
    v("INVSUPLINE", r.invSupLine);
    v("NARRATIVE", r.narrative);
    v("STATUS", r.status);
    v("CHAR_AMT", r.charAmt);
    v("TOT_AMT", r.totAmt);
    v("BUS_AMT", r.busAmt);
    v("GSTAMT", r.gstAmt);
    v("DOM_AMT", r.domAmt);
    v("UNITS", r.units);
    v("LINENO", r.lineNo);
    v("CRAMT", r.crAmt);
    v("DRAMT", r.drAmt);
    v("HASGST", r.hasGst);
    v("STOCKNO", r.stockNo);
};

// The invoice key stands under INVCODECOY in this table, so notes() seeks by that name and not by
// INVSUPCOY.
const auto noteColumns = [](auto& r, auto&& v) {
    v("SUPPCODE", r.suppCode);
    v("SUPPCOY", r.suppCoy);
    v("CLICODE", r.cliCode);
    v("CLIENTCOY", r.clientCoy);
    v("CLIJOBNO", r.cliJobNo);
    v("CLIJOBLNK", r.cliJobLnk);
    v("INVCODECOY", r.invCodeCoy);
    v("SUPPTYPE", r.suppType);
    v("INVCODLINE", r.invCodLine);
    v("COYCODE", r.coyCode);
    v("CRDR", r.crDr);
    v("CRDRAMOUNT", r.crDrAmount);
    v("BUSAMT", r.busAmt);
    v("GSTAMT", r.gstAmt);
    v("CRDR_DATE", r.crDrDate);
    v("GSTCALC", r.gstCalc);
    v("GSTDATE", r.gstDate);
    v("TRANNUM", r.tranNum);
    v("DESC", r.desc);
    v("LINKCODE", r.linkCode);
};

// Used for reading only; no writer is built on this list.
const auto paymentColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("SUPPCODE", r.suppCode);
    v("CHEQUENO", r.chequeNo);
    v("SUPPCOY", r.suppCoy);
    v("INVOICENO", r.invoiceNo);
    v("NARRATIVE", r.narrative);
    v("TOT_AMT", r.totAmt);
    v("CHQDATE", r.chqDate);
    v("INVSUPCOY", r.invSupCoy);
};

// Every row of the tag's key, in the tag's order.
template <class Record, class Read>
std::vector<Record> rowsUnderKey(const QString& folder, const QString& table, const QString& tag, const QString& key,
                                 Read read)
{
    // An empty key returns no rows before the table is even opened, so it cannot pick up rows
    // whose key column is blank.
    std::vector<Record> out;
    if (key.isEmpty())
        return out;
    Table t;
    t.open(folder, table);
    t.setOrder(tag);
    if (!t.seek({key}))
        return out;
    // The tag's name doubles as the column's name, so this routine serves only tags that are named
    // after the column they order.
    const int k = t.fieldIndex(tag);
    // Rows with equal keys stand together in the tag's order, so the walk can end at the first
    // different key. Without setOrder above, it could stop before the last match.
    for (; !t.eof() && t.field(k).asString() == key; t.next())
        out.push_back(read(t));
    return out;
}

// A key of exactly 20 characters passes and one of 21 throws.
void refuseLongKey(const QString& invSupCoy)
{
    if (invSupCoy.size() > kChargeLineInvoiceKeyWidth)
        throw data::DataError("The invoice key \"" + invSupCoy.toStdString() + "\" is longer than the "
                              + std::to_string(kChargeLineInvoiceKeyWidth)
                              + " characters the invoice lines can hold.");
}

} // namespace

QString asChargeLineHoldsIt(const QString& key)
{
    // The cut can leave a blank at the end: a key whose 20th character is a blank comes back with
    // 19 characters. Only trailing blanks go; leading ones stay and count in comparisons.
    QString cut = key.left(kChargeLineInvoiceKeyWidth);
    while (cut.endsWith(QLatin1Char(' ')))
        cut.chop(1);
    return cut;
}

QString chargeLineInvoiceKey(const QString& invSupCoy, const QString& suppCoy)
{
    // The control character keeps the two parts apart: without it "AB" with "C" and "A" with "BC"
    // would give the same text.
    return asChargeLineHoldsIt(invSupCoy) + QChar(0x1f) + asChargeLineHoldsIt(suppCoy);
}

bool chargeLineOf(const QString& lineInvSupCoy, const QString& lineSuppCoy, const QString& invSupCoy,
                  const QString& suppCoy)
{
    // Both sides are cut the same way, so the header's full key can be compared directly with the
    // shortened one a line holds.
    return chargeLineInvoiceKey(lineInvSupCoy, lineSuppCoy) == chargeLineInvoiceKey(invSupCoy, suppCoy);
}

QString invoiceKey(const QString& invoiceNo, const QString& suppCode, int coyCode)
{
    // The parts are joined as given, with no trimming or change of case, and rowsUnderKey compares
    // exactly, so a lookup needs the same spelling.
    return invoiceNo + QLatin1Char('-') + suppCode + QLatin1Char('-') + QString::number(coyCode);
}

QString invoiceLineKey(const QString& invoiceNo, const QString& suppCode, int lineNo)
{
    return invoiceNo + QLatin1Char('-') + suppCode + QLatin1Char('-') + QString::number(lineNo);
}

QString invoiceKeyRefusal(const QString& invoiceNo, const QString& suppCode, int coyCode)
{
    // The whole joined key is measured, not the number alone. With supplier ACME and company 1,
    // the code, the digit and two hyphens take 7 characters, which leaves 13 for the invoice
    // number.
    const QString key = invoiceKey(invoiceNo, suppCode, coyCode);
    if (key.size() <= kChargeLineInvoiceKeyWidth)
        return {};
    return QStringLiteral("The invoice number, supplier code and company number together (%1) are %2 characters "
                          "long; the invoice lines hold at most %3.  Use a shorter invoice number.")
        .arg(key)
        .arg(key.size())
        .arg(kChargeLineInvoiceKeyWidth);
}

SupplierInvoice readSupplierInvoice(const Table& t)
{
    return detail::readRow<SupplierInvoice>(t, invoiceColumns);
}

ChargeLine readChargeLine(const Table& t)
{
    return detail::readRow<ChargeLine>(t, chargeLineColumns);
}

InvoiceNote readInvoiceNote(const Table& t)
{
    return detail::readRow<InvoiceNote>(t, noteColumns);
}

SupplierPayment readSupplierPayment(const Table& t)
{
    return detail::readRow<SupplierPayment>(t, paymentColumns);
}

// Sets the columns only; adding the row is left to detail::appendRow. The key width is not checked
// here but in appendInvoice.
void writeSupplierInvoice(Table& t, const SupplierInvoice& invoice)
{
    invoiceColumns(invoice, ColumnWriter{t});
}

void writeChargeLine(Table& t, const ChargeLine& line)
{
    // Comes before the first column is set, so a refused line leaves the row's fields untouched.
    refuseLongKey(line.invSupCoy);
    chargeLineColumns(line, ColumnWriter{t});
}

void writeInvoiceNote(Table& t, const InvoiceNote& note)
{
    noteColumns(note, ColumnWriter{t});
}

SupplierInvoices::SupplierInvoices(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::optional<SupplierInvoice> SupplierInvoices::invoice(const QString& invSupCoy) const
{
    std::vector<SupplierInvoice> rows = rowsUnderKey<SupplierInvoice>(
        dataFolder_, kInvoiceTable, QStringLiteral("INVSUPCOY"), invSupCoy, readSupplierInvoice);
    // Should several headers carry the key, the first in the tag's order is taken. An empty key
    // gives no invoice.
    return rows.empty() ? std::nullopt : std::optional<SupplierInvoice>(rows.front());
}

std::vector<ChargeLine> SupplierInvoices::lines(const QString& invSupCoy) const
{
    const std::optional<SupplierInvoice> header = invoice(invSupCoy);
    // Without a header there is no supplier to compare, so the key is sought as given, uncut.
    if (!header)
        return rowsUnderKey<ChargeLine>(dataFolder_, kChargeLineTable, QStringLiteral("INVSUPCOY"), invSupCoy,
                                        readChargeLine);
    std::vector<ChargeLine> out;
    // The seek uses the cut key, since that is what the lines hold; the supplier then decides. For
    // INV-2024-0001-WHOLESALE-1 it finds every line under "INV-2024-0001-WHOLES", and lines with
    // SUPPCOY 1-WHOLESOME are dropped because the header says 1-WHOLESALE.
    for (ChargeLine& l : rowsUnderKey<ChargeLine>(dataFolder_, kChargeLineTable, QStringLiteral("INVSUPCOY"),
                                                  asChargeLineHoldsIt(invSupCoy), readChargeLine))
        if (chargeLineOf(l.invSupCoy, l.suppCoy, invSupCoy, header->suppCoy))
            out.push_back(std::move(l));
    return out;
}

std::vector<InvoiceNote> SupplierInvoices::notes(const QString& invSupCoy) const
{
    return rowsUnderKey<InvoiceNote>(dataFolder_, kNoteTable, QStringLiteral("INVCODECOY"), invSupCoy,
                                     readInvoiceNote);
}

std::vector<SupplierPayment> SupplierInvoices::payments(const QString& suppCoy, const QString& invoiceNo) const
{
    std::vector<SupplierPayment> out;
    Table t;
    t.open(dataFolder_, kPaymentTable);
    const int supp = t.fieldIndex(QStringLiteral("SUPPCOY"));
    const int inv = t.fieldIndex(QStringLiteral("INVOICENO"));
    // Reads the whole table, matching supplier and invoice number exactly; the payment's own
    // INVSUPCOY plays no part. The cost grows with all payments, not with those of this invoice.
    for (t.first(); !t.eof(); t.next())
        if (t.field(supp).asString() == suppCoy && t.field(inv).asString() == invoiceNo)
            out.push_back(readSupplierPayment(t));
    return out;
}

SupplierInvoice SupplierInvoices::appendInvoice(const SupplierInvoice& invoice)
{
    refuseLongKey(invoice.invSupCoy);
    Table t;
    t.open(dataFolder_, kInvoiceTable);
    detail::appendRow(t, [&](Table& r) { writeSupplierInvoice(r, invoice); });
    // Read back from the table and not copied from the argument, so the caller sees the values as
    // the columns hold them.
    return readSupplierInvoice(t);
}

ChargeLine SupplierInvoices::appendLine(const ChargeLine& line)
{
    // writeChargeLine checks this again for callers that use it directly; here the refusal comes
    // before the table is opened and a row begun.
    refuseLongKey(line.invSupCoy);
    Table t;
    t.open(dataFolder_, kChargeLineTable);
    detail::appendRow(t, [&](Table& r) { writeChargeLine(r, line); });
    return readChargeLine(t);
}

// Unlike the other two appends, this one does not measure the invoice key.
InvoiceNote SupplierInvoices::appendNote(const InvoiceNote& note)
{
    Table t;
    t.open(dataFolder_, kNoteTable);
    detail::appendRow(t, [&](Table& r) { writeInvoiceNote(r, note); });
    return readInvoiceNote(t);
}

} // namespace brindle::purchasing
