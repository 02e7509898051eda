#include "payables/InvoiceLedger.h"

#include "data/DataError.h"
#include "data/DeletePlan.h"
#include "data/Table.h"
#include "payables/PayablesRows.h"
#include "payables/LedgerAccounts.h"
#include "purchasing/RecordColumns.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace brindle::payables {

using data::JournalPlan;
using data::Table;
using purchasing::ChargeLine;
using purchasing::InvoiceNote;
using purchasing::SupplierInvoice;

namespace {

const QString kLedgerLineGone = QStringLiteral("That line is no longer on the invoice.");

// Puts the header table on the invoice's row; false when there is none.
bool seekInvoiceRow(Table& h, const QString& invSupCoy)
{
    h.setOrder(QStringLiteral("INVSUPCOY"));
    return !invSupCoy.isEmpty() && h.seek({invSupCoy})
        && h.field(QStringLiteral("INVSUPCOY")).asString() == invSupCoy;
}

void writeHeaderTotals(Table& h, const SupplierInvoice& inv)
{
    const purchasing::detail::ColumnWriter w{h};
    w("AMOUNT", inv.amount);
    w("BUSAMT", inv.busAmt);
    w("GSTAMOUNT", inv.gstAmount);
    w("TOTCREDIT", inv.totCredit);
    w("TOTDEBIT", inv.totDebit);
}

// The locked step every change of an invoice runs in: the header row is
// locked and read afresh, work changes the other tables and the header's
// record (or refuses with a message), and the header's totals are posted.
// Whatever fails cancels the header's edit and passes on.
template <class Work>
LedgerResult underInvoiceLock(const QString& folder, const QString& invSupCoy, Work work)
{
    Table h;
    h.open(folder, purchasing::kInvoiceTable);
    if (!seekInvoiceRow(h, invSupCoy))
        return {kInvoiceNotFound, std::nullopt, 0};
    h.edit();
    LedgerResult r;
    try {
        SupplierInvoice inv = purchasing::readSupplierInvoice(h);
        r = work(h, inv);
        if (!r.ok() || h.state() != data::TableState::Edit) {
            if (h.state() == data::TableState::Edit)
                h.cancel();
            return r;
        }
        writeHeaderTotals(h, inv);
        h.post();
        r.invoice = purchasing::readSupplierInvoice(h);
    } catch (...) {
        if (h.state() == data::TableState::Edit)
            h.cancel();
        throw;
    }
    return r;
}

void applyDelta(SupplierInvoice& inv, const HeaderDelta& d)
{
    inv.amount += d.amount;
    inv.busAmt += d.busAmt;
    inv.gstAmount += d.gstAmount;
}

// Why a line's amounts cannot be stored; empty when they can.  The tax is
// part of the business amount (on a partly private account the charge's
// private share claims none), so it lies between 0 and that amount: the
// header's totals are the plain sums of the lines and hold only while no
// line carries a tax it cannot have.
QString lineRefusal(const LineAmounts& a)
{
    if (a.busAmt <= 0 && a.charAmt <= 0)
        return kLineAmountPositive;
    if (a.gstAmt < 0 || a.gstAmt > std::max<qint64>(a.busAmt, 0))
        return kLineTaxOutOfRange;
    return {};
}

LineAmounts storedAmounts(const ChargeLine& l)
{
    return {l.charAmt, l.busAmt, l.gstAmt};
}

void fillLine(ChargeLine& l, const LineDraft& d, const QString& invSupCoy, const QString& invoiceNo,
              const QString& suppCode)
{
    l.invSupCoy = invSupCoy;
    l.invoiceNo = invoiceNo;
    l.linkCode = d.linkCode;
    l.invSupLine = purchasing::invoiceLineKey(invoiceNo, suppCode, int(l.lineNo));
    l.acctNo = d.acctCode.trimmed();
    l.units = d.units;
    l.narrative = d.narrative;
    l.charAmt = d.amounts.charAmt;
    l.totAmt = d.amounts.busAmt;
    l.busAmt = d.amounts.busAmt;
    l.gstAmt = d.amounts.gstAmt;
    l.domAmt = 0;
    l.hasGst = d.hasGst ? 1 : 0;
    l.status = purchasing::kChargeLineStatus;
}

// Whether the table's current charge line belongs to the invoice.
bool lineOfInvoice(const Table& t, const QString& invSupCoy, const QString& suppCoy)
{
    return purchasing::chargeLineOf(t.field(QStringLiteral("INVSUPCOY")).asString(),
                                    t.field(QStringLiteral("SUPPCOY")).asString(), invSupCoy, suppCoy);
}

// The charge line at lineRecNo, when it belongs to the invoice.
bool goToInvoiceLine(Table& t, uint32_t lineRecNo, const SupplierInvoice& inv)
{
    if (lineRecNo == 0 || lineRecNo > t.recordCount())
        return false;
    t.goTo(lineRecNo);
    return !t.isDeleted() && lineOfInvoice(t, inv.invSupCoy, inv.suppCoy);
}

// The invoice's rows of the notes or the charge lines: a note holds the
// whole key; a charge line holds it cut, with the supplier telling
// invoices apart (an unknown supplier: the cut key alone).
struct InvoiceRows {
    bool chargeLines = false;
    QString invSupCoy;
    QString suppCoy;

    QString table() const { return chargeLines ? purchasing::kChargeLineTable : purchasing::kNoteTable; }
    QString column() const { return chargeLines ? QStringLiteral("INVSUPCOY") : QStringLiteral("INVCODECOY"); }
    QString value() const { return chargeLines ? purchasing::asChargeLineHoldsIt(invSupCoy) : invSupCoy; }
    bool belongs(const Table& t) const
    {
        if (chargeLines && !suppCoy.isEmpty())
            return lineOfInvoice(t, invSupCoy, suppCoy);
        return t.field(column()).asString() == value();
    }
};

// Deletes every row of the invoice.
void deleteRowsUnder(const QString& folder, const InvoiceRows& rows)
{
    Table t;
    t.open(folder, rows.table());
    for (const uint32_t row : data::rowsWithValue(t, rows.column(), rows.value())) {
        t.goTo(row);
        if (!t.isDeleted() && rows.belongs(t))
            t.deleteRecord();
    }
}

const QString kInvoiceDeleteJournal = QStringLiteral("InvoiceDelete");
const QString kStepLines = QStringLiteral("Lines");
const QString kStepNotes = QStringLiteral("Notes");
const QString kStepHeader = QStringLiteral("Header");

bool isInvoiceDeleteStep(const QString& step)
{
    return step == kStepLines || step == kStepNotes || step == kStepHeader;
}

// Locks every row of the invoice in the table, each row in a table of its
// own, so the rows can be deleted later without waiting; DataError when
// another lane holds one (the locks had so far are let go as held is).
void lockRowsUnder(std::vector<std::unique_ptr<Table>>& held, const QString& folder, const InvoiceRows& rows)
{
    Table t;
    t.open(folder, rows.table());
    for (const uint32_t row : data::rowsWithValue(t, rows.column(), rows.value().trimmed())) {
        auto locked = std::make_unique<Table>();
        locked->open(folder, rows.table());
        locked->goTo(row);
        if (locked->isDeleted())
            continue;
        locked->edit();
        if (!rows.belongs(*locked)) {
            locked->cancel();
            continue;
        }
        held.push_back(std::move(locked));
    }
}

} // namespace

HeaderDelta headerDelta(const LineAmounts& before, const LineAmounts& after)
{
    return {after.charAmt - before.charAmt, after.busAmt - before.busAmt, after.gstAmt - before.gstAmt};
}

InvoiceLedger::InvoiceLedger(QString dataFolder, int coyCode) : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

LedgerResult InvoiceLedger::addInvoice(const InvoiceDraft& draft)
{
    return addInvoiceWith(draft, {});
}

LedgerResult InvoiceLedger::addInvoiceWith(const InvoiceDraft& draft,
                                           const std::function<void(Table&, SupplierInvoice&)>& firstLines)
{
    const QString number = draft.invoiceNo.trimmed();
    if (number.isEmpty())
        return {kEnterInvoiceNumber, std::nullopt, 0};
    if (QString why = purchasing::invoiceKeyRefusal(number, draft.suppCode, coyCode_); !why.isEmpty())
        return {why, std::nullopt, 0};
    const QString suppCoy = stock::suppCoy(coyCode_, draft.suppCode);

    // The supplier's counter is raised under the supplier row's lock, read
    // afresh; the header takes the raised number and is added only when the
    // supplier has no invoice of that number, both under that lock.  Lines
    // made with the invoice are written next, under the same lock, and the
    // counter is raised only once they are all in: when one fails the new
    // header goes again and the counter stays, so nothing is left.
    Table s;
    s.open(dataFolder_, stock::kSupplierTable);
    if (!s.locate({QStringLiteral("SUPPCOY")}, {suppCoy}))
        return {QStringLiteral("Supplier not found."), std::nullopt, 0};
    s.edit();
    try {
        const QString counterText = s.field(QStringLiteral("SUPTRNO")).asString().trimmed();
        bool numeric = true;
        const qint64 counter = counterText.isEmpty() ? 0 : counterText.toLongLong(&numeric);
        if (!numeric) {
            s.cancel();
            return {QStringLiteral("The supplier's transaction number \"%1\" is not a whole number.").arg(counterText),
                    std::nullopt, 0};
        }
        SupplierInvoice inv;
        inv.coyCode = QString::number(coyCode_);
        inv.invoiceNo = number;
        inv.suppCode = draft.suppCode;
        inv.suppCoy = suppCoy;
        inv.invSupLnk = draft.invSupLnk;
        inv.supTrNo = QString::number(counter + 1);
        inv.invSupCoy = purchasing::invoiceKey(number, draft.suppCode, coyCode_);
        inv.desc = draft.desc;
        inv.entryDate = draft.entryDate;
        inv.dueDate = draft.dueDate;
        inv.hasGst = draft.hasGst ? 1 : 0;
        inv.linkCode = draft.linkCode;

        Table h;
        h.open(dataFolder_, purchasing::kInvoiceTable);
        h.append();
        try {
            purchasing::writeSupplierInvoice(h, inv);
            if (h.postIfAbsent({QStringLiteral("INVSUPCOY")}) == data::KeyedAppend::Found) {
                s.cancel();
                return {kDuplicateInvoice, std::nullopt, 0};
            }
        } catch (...) {
            h.cancel();
            throw;
        }
        if (firstLines) {
            const uint32_t headerRow = h.recNo();
            try {
                h.edit();
                inv = purchasing::readSupplierInvoice(h);
                firstLines(h, inv);
                writeHeaderTotals(h, inv);
                h.post();
            } catch (...) {
                if (h.state() == data::TableState::Edit)
                    h.cancel();
                h.goTo(headerRow);
                if (!h.isDeleted())
                    h.deleteRecord();
                throw;
            }
        }
        s.field(QStringLiteral("SUPTRNO")).setString(inv.supTrNo);
        s.post();
        // On the disk before the invoice counts as recorded: the supplier's
        // transaction number is not given again after a power cut.  (Should
        // the cut come between the two writes, the disk may keep the header
        // without the counter; the counters' mend at the next start raises
        // it, data/catalogue/Counters.h.)
        Table::flushTogether({&h, &s});
        LedgerResult r;
        r.invoice = purchasing::readSupplierInvoice(h);
        r.recNo = r.invoice->recNo;
        return r;
    } catch (...) {
        if (s.state() == data::TableState::Edit)
            s.cancel();
        throw;
    }
}

LedgerResult InvoiceLedger::editInvoice(const QString& invSupCoy, const InvoiceDraft& draft)
{
    return underInvoiceLock(dataFolder_, invSupCoy, [&](Table& h, SupplierInvoice& inv) -> LedgerResult {
        if (inv.gstLocked())
            return {kLockedEdit, std::nullopt, 0};
        const purchasing::detail::ColumnWriter w{h};
        w("DESC", draft.desc);
        w("DUEDATE", draft.dueDate);
        w("ENTRYDATE", draft.entryDate);
        w("LINKCODE", draft.linkCode);
        w("HASGST", draft.hasGst ? 1 : 0);
        return {};
    });
}

QString invoiceDeleteRefusal(const purchasing::SupplierInvoice& invoice)
{
    if (invoice.gstLocked())
        return kLockedDelete;
    // Any amount paid, to the cent, keeps the invoice.
    if (invoice.amtPaid != 0)
        return kPaidDelete;
    return {};
}

LedgerResult InvoiceLedger::deleteInvoice(const QString& invSupCoy)
{
    // All or nothing: under the header's lock every line and note of the
    // invoice is locked first, so a row another program holds stops the
    // delete before anything goes; the deletes then run as a journalled plan
    // (header last), which the next delete of the invoice, on any lane,
    // finishes should this lane stop half way.
    data::DeletePlanJournal journal(dataFolder_, kInvoiceDeleteJournal, invSupCoy);
    if (!journal.acquire())
        throw data::DataError("The invoice " + invSupCoy.toStdString() + " is being deleted by another lane.");
    // The lines are the invoice's by its key and supplier (the journal
    // keeps the supplier for a delete finished later).
    InvoiceRows lineRows{true, invSupCoy, {}};
    const InvoiceRows noteRows{false, invSupCoy, {}};
    const QString kSupplier = QStringLiteral("supplier");
    std::vector<std::unique_ptr<Table>> heldLines, heldNotes;
    Table* header = nullptr;
    const auto runStep = [&](const QString& step) {
        if (step == kStepLines || step == kStepNotes) {
            const bool lines = step == kStepLines;
            for (const auto& row : lines ? heldLines : heldNotes)
                if (row->state() == data::TableState::Edit)
                    row->deleteRecord();
            // Rows added meanwhile without the header's lock go too.
            deleteRowsUnder(dataFolder_, lines ? lineRows : noteRows);
        } else if (header) {
            header->deleteRecord();   // ends the edit: nothing more is posted
        } else {
            Table h;
            h.open(dataFolder_, purchasing::kInvoiceTable);
            if (seekInvoiceRow(h, invSupCoy))
                h.deleteRecord();
        }
    };
    const auto tableOf = [](const QString& step) {
        return step == kStepLines ? purchasing::kChargeLineTable
             : step == kStepNotes ? purchasing::kNoteTable
                                  : purchasing::kInvoiceTable;
    };
    const auto finish = [&](JournalPlan& plan) -> LedgerResult {
        const data::DeleteOutcome out = data::runJournalled(journal, plan, tableOf, runStep);
        if (!out.complete)
            throw data::DataError(out.error.toStdString());
        return {};
    };

    // A delete cut short is finished first, as it was confirmed.
    if (std::optional<JournalPlan> left = journal.readPlan(isInvoiceDeleteStep)) {
        lineRows.suppCoy = left->header.value(kSupplier).toString();
        if (lineRows.suppCoy.isEmpty())
            if (const auto inv = purchasing::SupplierInvoices(dataFolder_).invoice(invSupCoy))
                lineRows.suppCoy = inv->suppCoy;
        return finish(*left);
    }

    try {
        LedgerResult r = underInvoiceLock(dataFolder_, invSupCoy, [&](Table& h, SupplierInvoice& inv) -> LedgerResult {
            if (const QString why = invoiceDeleteRefusal(inv); !why.isEmpty())
                return {why, std::nullopt, 0};
            lineRows.suppCoy = inv.suppCoy;
            lockRowsUnder(heldLines, dataFolder_, lineRows);
            lockRowsUnder(heldNotes, dataFolder_, noteRows);
            header = &h;
            JournalPlan plan;
            plan.header.insert(QStringLiteral("invoice"), invSupCoy);
            plan.header.insert(kSupplier, inv.suppCoy);
            for (const QString& step : {kStepLines, kStepNotes, kStepHeader})
                plan.steps.push_back({step, false});
            return finish(plan);
        });
        if (!r.ok())
            journal.remove();   // refused: no plan was written
        return r;
    } catch (...) {
        // Nothing was deleted unless the plan reached its journal, which
        // then stays for the next attempt.
        if (!journal.readPlan(isInvoiceDeleteStep))
            journal.remove();
        throw;
    }
}

LedgerResult InvoiceLedger::addLine(const QString& invSupCoy, const LineDraft& line)
{
    if (const QString why = lineRefusal(line.amounts); !why.isEmpty())
        return {why, std::nullopt, 0};
    return underInvoiceLock(dataFolder_, invSupCoy, [&](Table&, SupplierInvoice& inv) -> LedgerResult {
        if (inv.gstLocked())
            return {kLockedAdd, std::nullopt, 0};
        purchasing::SupplierInvoices invoices(dataFolder_);
        double last = 0;
        for (const ChargeLine& l : invoices.lines(invSupCoy))
            last = std::max(last, l.lineNo);
        ChargeLine l;
        l.coyCode = coyCode_;
        l.suppCode = inv.suppCode;
        l.suppCoy = inv.suppCoy;
        l.lineNo = last + 1;
        fillLine(l, line, invSupCoy, inv.invoiceNo, inv.suppCode);
        const ChargeLine stored = invoices.appendLine(l);
        applyDelta(inv, headerDelta({}, line.amounts));
        LedgerResult r;
        r.recNo = stored.recNo;
        return r;
    });
}

LedgerResult InvoiceLedger::changeLine(const QString& invSupCoy, uint32_t lineRecNo, const LineDraft& line)
{
    if (const QString why = lineRefusal(line.amounts); !why.isEmpty())
        return {why, std::nullopt, 0};
    return underInvoiceLock(dataFolder_, invSupCoy, [&](Table&, SupplierInvoice& inv) -> LedgerResult {
        if (inv.gstLocked())
            return {kLockedEdit, std::nullopt, 0};
        Table t;
        t.open(dataFolder_, purchasing::kChargeLineTable);
        if (!goToInvoiceLine(t, lineRecNo, inv))
            return {kLedgerLineGone, std::nullopt, 0};
        t.edit();   // the stored amounts, read afresh under the line's lock
        ChargeLine l = purchasing::readChargeLine(t);
        const LineAmounts before = storedAmounts(l);
        fillLine(l, line, invSupCoy, inv.invoiceNo, inv.suppCode);
        try {
            purchasing::writeChargeLine(t, l);
            t.post();
        } catch (...) {
            t.cancel();
            throw;
        }
        applyDelta(inv, headerDelta(before, line.amounts));
        LedgerResult r;
        r.recNo = lineRecNo;
        return r;
    });
}

LedgerResult InvoiceLedger::deleteLine(const QString& invSupCoy, uint32_t lineRecNo)
{
    return underInvoiceLock(dataFolder_, invSupCoy, [&](Table&, SupplierInvoice& inv) -> LedgerResult {
        if (inv.gstLocked())
            return {kLockedDelete, std::nullopt, 0};
        Table t;
        t.open(dataFolder_, purchasing::kChargeLineTable);
        if (!goToInvoiceLine(t, lineRecNo, inv))
            return {kLedgerLineGone, std::nullopt, 0};
        t.edit();
        const LineAmounts before = storedAmounts(purchasing::readChargeLine(t));
        t.deleteRecord();
        applyDelta(inv, headerDelta(before, {}));
        LedgerResult r;
        r.recNo = lineRecNo;
        return r;
    });
}

LedgerResult InvoiceLedger::addNote(const QString& invSupCoy, const NoteDraft& note)
{
    if (note.amount <= 0)
        return {kNoteAmountPositive, std::nullopt, 0};
    // The tax is part of the note, with its sign, as a line's is part of
    // the line.
    if (note.tax < 0 || note.tax > note.amount)
        return {kNoteTaxOutOfRange, std::nullopt, 0};
    return underInvoiceLock(dataFolder_, invSupCoy, [&](Table&, SupplierInvoice& inv) -> LedgerResult {
        const qint64 sign = note.credit ? 1 : -1;
        InvoiceNote n;
        n.suppCode = inv.suppCode;
        n.suppCoy = inv.suppCoy;
        n.coyCode = QString::number(coyCode_);
        n.invCodeCoy = invSupCoy;
        n.invCodLine = inv.invoiceNo;
        n.crDr = note.credit ? purchasing::kCreditNote : purchasing::kDebitNote;
        n.crDrAmount = sign * note.amount;
        n.busAmt = sign * note.amount;
        n.gstAmt = sign * note.tax;
        n.crDrDate = note.date;
        n.desc = note.desc;
        n.linkCode = note.linkCode;
        const InvoiceNote stored = purchasing::SupplierInvoices(dataFolder_).appendNote(n);
        (note.credit ? inv.totCredit : inv.totDebit) += note.amount;
        LedgerResult r;
        r.recNo = stored.recNo;
        return r;
    });
}

std::vector<SupplierInvoice> InvoiceLedger::supplierInvoices(const QString& suppCode, bool byDueDate,
                                                             bool descending) const
{
    std::vector<SupplierInvoice> out;
    const QString suppCoy = stock::suppCoy(coyCode_, suppCode);
    const QString coy = QString::number(coyCode_);
    Table t;
    t.open(dataFolder_, purchasing::kInvoiceTable);
    const InvoiceListColumns columns(t);
    t.forEachEqual(QStringLiteral("SUPPCOY"), suppCoy, [&](const Table& row) {
        SupplierInvoice inv = columns.read(row);
        if (inv.suppCoy != suppCoy || inv.coyCode.trimmed() != coy)
            return;
        out.push_back(std::move(inv));
    });
    // The rows are sorted through their positions: moving whole invoices
    // through the merge costs more than comparing them.
    std::vector<uint32_t> order(out.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        const SupplierInvoice& a = out[descending ? y : x];
        const SupplierInvoice& b = out[descending ? x : y];
        return byDueDate ? a.dueDate < b.dueDate : a.invoiceNo < b.invoiceNo;
    });
    std::vector<SupplierInvoice> sorted;
    sorted.reserve(out.size());
    for (const uint32_t i : order)
        sorted.push_back(std::move(out[i]));
    return sorted;
}

bool InvoiceLedger::invoiceNumberTaken(const QString& suppCode, const QString& invoiceNo) const
{
    return purchasing::SupplierInvoices(dataFolder_)
        .invoice(purchasing::invoiceKey(invoiceNo.trimmed(), suppCode, coyCode_))
        .has_value();
}

LedgerResult invoiceFromOrder(const QString& dataFolder, int coyCode, const OrderInvoiceDraft& draft)
{
    if (draft.invoiceNo.trimmed().isEmpty())
        return {kEnterInvoiceNumber, std::nullopt, 0};
    if (draft.acctCode.trimmed().isEmpty())
        return {kNoAccountChosen, std::nullopt, 0};
    const std::optional<LedgerAccount> account = LedgerAccounts(dataFolder, coyCode).account(draft.acctCode);
    if (!account)
        return {kAccountNotFoundForOrder, std::nullopt, 0};
    InvoiceLedger ledger(dataFolder, coyCode);
    if (ledger.invoiceNumberTaken(draft.suppCode, draft.invoiceNo))
        return {kInvoiceExists, std::nullopt, 0};

    // The supplier charges screen's rule for a charge of the order's value
    // to the account: the GST of the company, supplier, account and its
    // department, on the business share of a partly private account.
    ChargesGst gst = ChargesGst::load(dataFolder, coyCode);
    gst.showSupplier(dataFolder, stock::suppCoy(coyCode, draft.suppCode));
    gst.enterAccount(dataFolder, account->acctCode);
    const LineAmounts amounts = gst.lineAmounts(draft.orderValue, draft.orderValue, false);
    const qint64 tax = amounts.gstAmt;

    InvoiceDraft header;
    header.suppCode = draft.suppCode;
    header.invoiceNo = draft.invoiceNo;
    header.desc = QStringLiteral("Invoice for order:  ") + draft.orderNo;
    header.entryDate = draft.received;
    header.dueDate = draft.due;
    header.linkCode = account->linkCode;
    header.hasGst = tax != 0;
    header.invSupLnk = draft.orderNo;
    LineDraft line;
    line.acctCode = account->acctCode;
    line.linkCode = account->linkCode;
    line.narrative = QStringLiteral("Stock purchases.");
    line.amounts = amounts;
    line.hasGst = tax != 0;
    // Checked before anything is written: an order worth nothing makes no
    // header, no line and no raised counter.
    if (const QString why = lineRefusal(line.amounts); !why.isEmpty())
        return {why, std::nullopt, 0};

    // Header, its one line and the supplier's counter in one step: a line
    // that cannot be written takes the header with it.
    uint32_t lineRecNo = 0;
    LedgerResult made = ledger.addInvoiceWith(header, [&](Table& h, SupplierInvoice& inv) {
        ChargeLine l;
        l.coyCode = coyCode;
        l.suppCode = inv.suppCode;
        l.suppCoy = inv.suppCoy;
        l.lineNo = 1;
        fillLine(l, line, inv.invSupCoy, inv.invoiceNo, inv.suppCode);
        lineRecNo = purchasing::SupplierInvoices(dataFolder).appendLine(l).recNo;
        applyDelta(inv, headerDelta({}, line.amounts));
        // MINUSGST is set once, when the invoice is made.
        purchasing::detail::ColumnWriter{h}("MINUSGST", draft.orderValue - tax);
    });
    if (made.ok())
        made.recNo = lineRecNo;
    return made;
}

} // namespace brindle::payables
