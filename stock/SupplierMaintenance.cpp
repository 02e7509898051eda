/*
 * Runs the supplier screen as a small state machine: browsing, adding or editing, with the typed
 * values held in one set of boxes. Opening, saving and deleting end by rereading the company's
 * list, which picks the current row and refills the boxes from it. Row moves, searches and deletes
 * work only while browsing, so the current row stays put during an edit and still names the record
 * to write. A separate permission flag decides whether an add or edit may be saved.
 */
#include "stock/SupplierMaintenance.h"

#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Dialogs.h"
#include "shell/CompanyControl.h"

namespace brindle::stock {

using platform::dialogs;

// The whole key suppCoy has no box and is left behind here; DeleteClick takes it from shown_
// instead.
SupplierValues supplierBoxes(const Supplier& s)
{
    SupplierValues v;
    v.code = s.suppCode;
    v.gstReg = flagOn(s.gstReg);
    v.bankAcct = s.bankAcct;
    v.conFName = s.conFName;
    v.conInitial = s.conInitial;
    v.conLName = s.conLName;
    v.busName = s.busName;
    v.descr = s.descr;
    v.phyAddr1 = s.phyAddr1;
    v.phyAddr2 = s.phyAddr2;
    v.phyAddr3 = s.phyAddr3;
    v.postAddr1 = s.postAddr1;
    v.postAddr2 = s.postAddr2;
    v.postAddr3 = s.postAddr3;
    v.postCode = s.postCode;
    v.phoneNo = s.phoneNo;
    v.mobNo = s.mobNo;
    v.faxNo = s.faxNo;
    v.email = s.email;
    return v;
}

// The parameter is moved from first, so queries_ and rows_ must be built from the member
// dataFolder_, which is declared ahead of them.
SupplierMaintenance::SupplierMaintenance(QString dataFolder)
    : dataFolder_(std::move(dataFolder)), queries_(dataFolder_), rows_(dataFolder_, kSupplierTable, readSupplier)
{
}

SupplierMaintenance::~SupplierMaintenance() = default;

// iCoyCode and sSuppCoy must be set before this call. A failed caption or seek is reported and
// passed over, so the list is still read.
void SupplierMaintenance::FormActivate()
{
    browse();
    try {
        caption_ = SupplierText::CaptionPrefix + shell::CompanyControl(dataFolder_).businessName(iCoyCode);
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
    // 0 stands for no particular record.
    uint32_t first = 0;
    if (!sSuppCoy.isEmpty()) {
        try {
            data::Table t;
            t.open(dataFolder_, kSupplierTable);
            t.setOrder(QStringLiteral("SUPPCOY"));
            if (t.seek({sSuppCoy}))
                first = t.recNo();
        } catch (const std::exception& e) {
            dialogs().error(QString::fromUtf8(e.what()));
        }
    }
    readList(first);
}

// Rereads the list and selects record keep, or stays near the old position when keep is 0 or not
// listed.
void SupplierMaintenance::readList(uint32_t keep)
{
    const int before = current_;
    queries_.show({{QStringLiteral("SELECT SUPPCODE FROM JXSUPP"), QStringLiteral("WHERE COYNO =:iCoyCode")},
                   {{QStringLiteral("iCoyCode"), iCoyCode}}},
                  rows_);
    current_ = keep ? rows_.rowOf(keep) : -1;
    // With row 4 of 5 current and one row deleted, clamp(4, 0, 3) gives 3, the new last row; on
    // first opening, -1 becomes 0.
    if (current_ < 0)
        current_ = rows_.empty() ? -1 : std::clamp(before, 0, rows_.count() - 1);
    // Listeners run before showRow, so they see the new count and current row while shown_ and
    // boxes still hold the earlier supplier.
    if (onListChanged)
        onListChanged();
    showRow();
}

void SupplierMaintenance::showRow()
{
    // Cleared first, so that after a failed read EditClick does nothing and no stale supplier can
    // be deleted.
    shown_.reset();
    try {
        if (current_ >= 0)
            shown_ = rows_.row(current_);
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
    if (shown_) {
        boxes = supplierBoxes(*shown_);
    } else {
        boxes = {};
        boxes.gstReg = false;
    }
}

void SupplierMaintenance::browse()
{
    mode_ = SupplierMode::Browse;
    saveAllowed_ = false;
}

void SupplierMaintenance::setCurrentRow(int index)
{
    if (!browsing() || index < 0 || index >= rows_.count())
        return;
    current_ = index;
    showRow();
}

// current_ and shown_ are left alone, which lets CancelClick return to the supplier shown before.
void SupplierMaintenance::AddClick()
{
    if (!browsing())
        return;
    mode_ = SupplierMode::Adding;
    boxes = {};
    boxes.gstReg = true;
    saveAllowed_ = false;
}

void SupplierMaintenance::EditClick()
{
    if (!browsing() || !shown_)
        return;
    mode_ = SupplierMode::Editing;
    // The code is not tested in an edit, so saving is allowed at once.
    saveAllowed_ = true;
}

void SupplierMaintenance::codeChanged(const QString& code)
{
    boxes.code = code;
    if (mode_ != SupplierMode::Adding)
        return;
    // A code of blanks only, such as "   ", trims to nothing and keeps saving off without a
    // message.
    if (storedCode(code.trimmed(), kSupplierCodeWidth).isEmpty()) {
        saveAllowed_ = false;
        return;
    }
    try {
        if (supplierCodeTaken(dataFolder_, iCoyCode, code)) {
            dialogs().beep();
            dialogs().showMessage(SupplierText::Duplicate);
            saveAllowed_ = false;
            return;
        }
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
        saveAllowed_ = false;
        return;
    }
    saveAllowed_ = true;
}

void SupplierMaintenance::SaveClick()
{
    if (!saveEnabled())
        return;
    if (boxes.busName.trimmed().isEmpty()) {
        dialogs().beep();
        dialogs().error(SupplierText::NeedName);
        return;
    }
    try {
        uint32_t saved = 0;
        if (mode_ == SupplierMode::Adding) {
            const AddResult r = appendSupplierIfNew(dataFolder_, iCoyCode, boxes);
            if (r.outcome == AddOutcome::Duplicate) {
                // Another lane stored the code since it was typed.
                dialogs().beep();
                dialogs().showMessage(SupplierText::Duplicate);
                // Only another codeChanged turns saving on again; the other boxes keep what was
                // typed.
                saveAllowed_ = false;
                return;
            }
            saved = r.recNo;
        } else {
            saved = rows_.recNo(current_);
            updateRow(dataFolder_, kSupplierTable, saved, [this](data::Table& t) { writeSupplierValues(t, boxes); });
        }
        bUpDated = true;
        // Reached only once the write succeeded; an exception from it leaves the mode and boxes as
        // they were for another try.
        browse();
        readList(saved);
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
}

void SupplierMaintenance::CancelClick()
{
    if (browsing())
        return;
    browse();
    showRow();
}

void SupplierMaintenance::DeleteClick()
{
    if (!browsing())
        return;
    if (!shown_) {
        dialogs().beep();
        dialogs().showMessage(SupplierText::NothingToDelete);
        return;
    }
    try {
        // Tested before the question, so the user is not asked about a delete that would be
        // refused.
        if (supplierHasInvoices(dataFolder_, shown_->suppCoy)) {
            dialogs().beep();
            dialogs().showMessage(SupplierText::HasInvoices);
            return;
        }
        if (dialogs().ask(QStringLiteral("Delete the supplier %1?").arg(shown_->suppCode),
                          platform::MessageButtons::YesNo)
            != platform::Answer::Yes)
            return;
        // Looked at again after the answer: another lane may have recorded
        // an invoice of the supplier while the question was open.
        const QString suppCoy = shown_->suppCoy;
        if (!deleteRowIf(dataFolder_, kSupplierTable, rows_.recNo(current_),
                         [&] { return !supplierHasInvoices(dataFolder_, suppCoy); })) {
            dialogs().beep();
            dialogs().showMessage(SupplierText::HasInvoices);
        }
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
    // Also runs after a refused or failed delete. After a successful one, the supplier that
    // followed the deleted one moves up into its row.
    readList(0);
}

// condition becomes part of the statement, so it must be fixed text; what the user typed goes in
// only as the bound value param.
void SupplierMaintenance::search(const QString& condition, const QString& param, const QString& text)
{
    if (!browsing() || text.isEmpty())
        return;
    // Matches go into a list of their own, leaving rows_ complete; the first match is then located
    // in rows_ by its record number.
    RecordList found(dataFolder_, kSupplierTable);
    if (!queries_.show({{QStringLiteral("SELECT SUPPCODE FROM JXSUPP"), QStringLiteral("WHERE COYNO =:iCoyCode"),
                         condition},
                        {{QStringLiteral("iCoyCode"), iCoyCode}, {param, likePattern(text)}}},
                       found))
        return;
    const int row = rows_.rowOf(found.recNo(0));
    if (row >= 0)
        setCurrentRow(row);
}

void SupplierMaintenance::searchByCode(const QString& text)
{
    search(QStringLiteral("AND UPPER(SUPPCODE) LIKE UPPER(:sSuppCode)"), QStringLiteral("sSuppCode"), text);
}

void SupplierMaintenance::searchByName(const QString& text)
{
    search(QStringLiteral("AND UPPER(BUSNAME) LIKE UPPER(:sBusName)"), QStringLiteral("sBusName"), text);
}

// Not a silent query: each call outside browse mode beeps and shows the error, so ask only when
// the window is really closing.
bool SupplierMaintenance::canClose() const
{
    if (browsing())
        return true;
    dialogs().beep();
    dialogs().error(SupplierText::CannotClose);
    return false;
}

} // namespace brindle::stock
