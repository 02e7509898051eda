#pragma once
// Every write of the supplier payables: invoices, their charge lines and
// notes, with the header's running totals moved in the step that writes the
// line or note.
//
//   InvoiceLedger ledger(dataFolder, 1);
//   LedgerResult r = ledger.addInvoice(draft);            // SUPTRNO raised, duplicate refused
//   r = ledger.addLine(key, line);                        // AMOUNT, BUSAMT, GSTAMOUNT move
//   r = ledger.addNote(key, note);                        // TOTCREDIT or TOTDEBIT moves
//   if (!r.refusal.isEmpty()) message(r.refusal);
//
// Running totals.  AMOUNT, BUSAMT and GSTAMOUNT of Creditors.DBF are the
// sums of the lines' CHAR_AMT, BUS_AMT and GSTAMT; TOTCREDIT and TOTDEBIT
// those of the notes.  Nothing recomputes them, and the accounting product
// and other lanes write the same rows, so each change moves them by one
// function (headerDelta) in one locked step: the header row is locked and
// read afresh (Table::edit), the line or note is written, the header takes
// the line's new amounts less its stored ones (read afresh under the same
// lock), and the header is posted.  The header's row lock also orders line
// numbers: a new line is numbered one past the invoice's last, counted
// under that lock, so two lanes adding lines to one invoice get distinct
// numbers and both totals.  A lane that dies between the line and the
// header leaves one line's amounts missing from the totals; the lock wait
// failing leaves everything as it was.
//
// A new invoice takes the supplier's SUPTRNO plus one under the supplier
// row's lock; the header and the raised counter are flushed to the disk
// before addInvoice returns.
//
// Refusals (a message, nothing written): a locked invoice (GSTCALC 1), an
// invoice with any amount paid to the cent (delete), a duplicate invoice
// number of the supplier, a supplier whose SUPTRNO is not a number, an
// empty or non-positive amount, a line's tax below 0 or above its business
// amount (the header's totals stay the plain sums of the lines: nothing
// clamps them), a note of 0 or less, a note's tax below 0 or above its
// amount.  Table failures throw
// data::DataError; the header is then left unposted (its edit cancelled).
#include "payables/ChargeRules.h"
#include "purchasing/SupplierInvoices.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace brindle::data {
class Table;
}

namespace brindle::payables {

struct LedgerResult {
    QString refusal{};                             // empty when done
    std::optional<purchasing::SupplierInvoice> invoice;   // the header as posted
    uint32_t recNo = 0;                          // the line or note written
    bool ok() const { return refusal.isEmpty(); }
};

// A new invoice header.
struct InvoiceDraft {
    QString suppCode{};
    QString invoiceNo{};       // trimmed
    QString desc{};
    QDate entryDate{};
    QDate dueDate{};
    QString linkCode{};        // department link; empty = company level
    bool hasGst = false;
    QString invSupLnk{};       // the stock order, when made from one
};

// A line as entered: its account and amounts.
struct LineDraft {
    QString acctCode{};
    QString linkCode{};
    QString narrative{};
    double units = 0;
    LineAmounts amounts;
    bool hasGst = false;
};

// A note as entered.
struct NoteDraft {
    bool credit = true;
    qint64 amount = 0;       // positive
    qint64 tax = 0;          // 0 to amount; stored with the note's sign
    QDate date{};
    QString desc{};
    QString linkCode{};
};

// The header totals' change when a line's stored amounts go from before to
// after (an added line has no before, a deleted one no after).
struct HeaderDelta {
    qint64 amount = 0;
    qint64 busAmt = 0;
    qint64 gstAmount = 0;
};
HeaderDelta headerDelta(const LineAmounts& before, const LineAmounts& after);

struct OrderInvoiceDraft;

class InvoiceLedger {
public:
    InvoiceLedger(QString dataFolder, int coyCode);

    LedgerResult addInvoice(const InvoiceDraft& draft);
    // Description, dates and department of an unlocked invoice.
    LedgerResult editInvoice(const QString& invSupCoy, const InvoiceDraft& draft);
    // Deletes the invoice with its lines and notes, all or nothing: every
    // row is locked first (DataError, nothing deleted, when another lane
    // holds one), then the rows go as a journalled plan, the header last; a
    // delete cut short is finished by the next deleteInvoice of the invoice.
    LedgerResult deleteInvoice(const QString& invSupCoy);

    LedgerResult addLine(const QString& invSupCoy, const LineDraft& line);
    LedgerResult changeLine(const QString& invSupCoy, uint32_t lineRecNo, const LineDraft& line);
    LedgerResult deleteLine(const QString& invSupCoy, uint32_t lineRecNo);

    LedgerResult addNote(const QString& invSupCoy, const NoteDraft& note);

    // The supplier's own invoices (SUPPCOY exactly), by invoice number or due
    // date, descending first as the list opens.  Each carries the list's
    // columns only (key, number, supplier, description, dates, AMOUNT,
    // AMTPAID); read the invoice by its key for the rest.
    std::vector<purchasing::SupplierInvoice> supplierInvoices(const QString& suppCode, bool byDueDate,
                                                              bool descending) const;
    // Whether the supplier has an invoice of that number (trimmed, letter case kept).
    bool invoiceNumberTaken(const QString& suppCode, const QString& invoiceNo) const;

private:
    friend LedgerResult invoiceFromOrder(const QString& dataFolder, int coyCode, const OrderInvoiceDraft& draft);
    // addInvoice, with firstLines writing the invoice's first lines (and
    // moving the totals of the header, in edit) before the supplier's
    // counter is raised; when it throws the header is deleted again.
    LedgerResult addInvoiceWith(const InvoiceDraft& draft,
                                const std::function<void(data::Table&, purchasing::SupplierInvoice&)>& firstLines);

    QString dataFolder_{};
    int coyCode_;
};

// Why the invoice may not be deleted (locked, or any amount paid to the
// cent); empty when it may.  deleteInvoice applies it again under the lock.
QString invoiceDeleteRefusal(const purchasing::SupplierInvoice& invoice);

// The supplier invoice for a stock order, in one step: a header for the
// order's value and one "Stock purchases." line on the chosen account,
// both or neither, the supplier's counter raised only with both.  The line
// gets the amounts the supplier charges screen gives that charge on that
// account (ChargesGst: GST only where the company, supplier, account and
// department all take it; a partly private account's business share).  An order
// worth 0 or less is refused before anything is written.
struct OrderInvoiceDraft {
    QString suppCode{};
    QString orderNo{};
    QString invoiceNo{};
    QString acctCode{};        // required
    qint64 orderValue = 0;   // cents
    QDate received{};
    QDate due{};
};
LedgerResult invoiceFromOrder(const QString& dataFolder, int coyCode, const OrderInvoiceDraft& draft);

// Messages.
inline const QString kLockedAdd = QStringLiteral("Cannot add to invoice.  G.S.T. has been calculated.");
inline const QString kLockedEdit = QStringLiteral("Cannot edit. G.S.T. has been calculated.");
inline const QString kLockedDelete = QStringLiteral("Cannot delete. G.S.T. has been calculated.");
inline const QString kPaidDelete = QStringLiteral("Payments have been made. Cannot be deleted.");
inline const QString kDuplicateInvoice = QStringLiteral("Invoice Number is a duplicate..not permitted.");
inline const QString kLineAmountPositive = QStringLiteral("Must include a line total greater than zero!");
inline const QString kLineTaxOutOfRange =
    QStringLiteral("The tax of a line must be 0 or more and no more than its amount.");
inline const QString kNoteTaxOutOfRange =
    QStringLiteral("The tax of a note must be 0 or more and no more than its amount.");
inline const QString kNoteAmountPositive =
    QStringLiteral("There must be a credit/debit amount greater than zero!");
inline const QString kInvoiceNotFound = QStringLiteral("Cannot find this invoice!");
inline const QString kNoAccountChosen = QStringLiteral("Choose the ledger account to charge.");
inline const QString kAccountNotFoundForOrder = QStringLiteral("Cannot find this cash account!");
inline const QString kInvoiceExists = QStringLiteral("Invoice has already been created.");
inline const QString kEnterInvoiceNumber = QStringLiteral("Enter the supplier's invoice number.");

} // namespace brindle::payables
