/*
 * Runs a two-part editing screen as a small state machine: bBrowsing, bEditing, bAdding and half_
 * tell which half is open, and the edit, save, cancel, delete and navigator actions do nothing in
 * the wrong mode. Values go from records_ into the public boxes, are changed there by the screen,
 * and return to records_ through the save methods, which go back to browsing only on success.
 * numbers_ and index_ hold the customer list as last read and the position shown in it. An action
 * that goes through ends with changed(), so the listener sees the finished state.
 */
#include "purchasing/StockConfig.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "purchasing/PurchasingPickers.h"
#include "shell/CompanyControl.h"
#include "stock/StockRecords.h"

#include <algorithm>

namespace brindle::purchasing {

StockConfig::StockConfig(QString dataFolder, int coyCode) : records_(std::move(dataFolder), coyCode) {}

bool StockConfig::FormActivate()
{
    bBrowsing = true;
    bEditing = bAdding = false;
    half_ = ConfigHalf::None;
    try {
        busName_ = shell::CompanyControl(records_.dataFolder()).businessName(coyCode());
        caption_ = StockConfigText::CaptionPrefix + busName_;
        showRecord();
        readNumbers();
        showCustomer(numbers_.empty() ? -1 : 0);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    changed();
    return true;
}

void StockConfig::changed()
{
    if (onChanged)
        onChanged();
}

StockConfigControls StockConfig::controls() const
{
    // The defaults of the struct are the browsing answer. In the other modes everything that could
    // leave or switch halves goes off, and only the open half keeps its group, save and cancel.
    StockConfigControls c;
    if (bBrowsing)
        return c;
    c.exit = c.recordEdit = c.recordDelete = c.customerAdd = c.customerEdit = c.customerDelete = false;
    c.navigator = false;
    c.recordGroup = half_ == ConfigHalf::Record;
    c.customerGroup = half_ == ConfigHalf::CustomerNumber;
    c.recordSave = c.recordCancel = c.recordGroup;
    c.customerSave = c.customerCancel = c.customerGroup;
    return c;
}

void StockConfig::showRecord()
{
    // Read before the boxes are cleared, so a read that throws leaves the shown values as they
    // were.
    const std::optional<StockControl> row = records_.read();
    record = {};
    if (row) {
        record.stkKey = row->stkKey;
        record.desc = row->desc;
        record.lastBarc = row->lastBarc;
        record.lastStkOrd = counterText(row->lastStkOrd);
        record.lastSlipNo = counterText(row->lastSlipNo);
        record.bookList = row->bookShop();
    } else {
        record.lastSlipNo = counterText(0);
    }
}

void StockConfig::readNumbers()
{
    numbers_ = records_.customerNumbers();
}

void StockConfig::showCustomer(int index)
{
    // Clamping lets callers pass index_ - 1 or index_ + 1 unchecked: with three numbers, 3 becomes
    // 2 and -1 becomes 0. The empty list is handled first because std::clamp needs an upper bound
    // that is not below the lower one.
    index_ = numbers_.empty() ? -1 : std::clamp(index, 0, int(numbers_.size()) - 1);
    customer = index_ >= 0 ? CustomerNumberFields{numbers_[size_t(index_)].suppCode, numbers_[size_t(index_)].custNum}
                           : CustomerNumberFields{};
    supplierChanged(customer.suppCode);
}

void StockConfig::browse()
{
    bBrowsing = true;
    bEditing = bAdding = false;
    half_ = ConfigHalf::None;
}

void StockConfig::EditRecord()
{
    if (!bBrowsing)
        return;
    try {
        showRecord();
        // Whether a row exists decides between editing and adding. The flags are set only after
        // this read, so a failure leaves the screen browsing.
        if (records_.read()) {
            bEditing = true;
        } else {
            bAdding = true;
            record = {};
            record.desc = StockConfigText::DefaultDescription + busName_;
            record.lastSlipNo = StockConfigText::DefaultSlipNo;
        }
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    // Taken after the defaults are filled in, because save compares the counter texts with these
    // to tell whether the user typed a new number.
    shownStkOrd_ = record.lastStkOrd;
    shownSlipNo_ = record.lastSlipNo;
    bBrowsing = false;
    half_ = ConfigHalf::Record;
    changed();
}

bool StockConfig::SaveRecord()
{
    if (half_ != ConfigHalf::Record)
        return false;
    if (record.stkKey.isEmpty()) {
        platform::dialogs().showMessage(StockConfigText::KeyMissing);
        return false;
    }
    StockControlEntry entry;
    entry.stkKey = record.stkKey;
    entry.desc = record.desc;
    entry.lastBarc = record.lastBarc;
    entry.lastStkOrd = record.lastStkOrd;
    entry.lastSlipNo = record.lastSlipNo;
    entry.bookList = record.bookList;
    entry.shownStkOrd = shownStkOrd_;
    entry.shownSlipNo = shownSlipNo_;
    // CounterInUseError has to be caught ahead of std::exception, its base, or the user would lose
    // the text that names the number in use.
    try {
        records_.save(entry, bAdding);
        showRecord();
    } catch (const CounterInUseError& e) {
        // Nothing was written, and the user may correct and save again.
        platform::dialogs().showMessage(StockConfigText::SaveFailed + QStringLiteral("\n\n")
                                        + QString::fromStdString(e.what()));
        return false;
    } catch (const std::exception&) {
        // A counter that does not convert or a failed write: nothing was
        // written, and the user may correct and save again.
        platform::dialogs().showMessage(StockConfigText::SaveFailed);
        return false;
    }
    browse();
    changed();
    return true;
}

void StockConfig::CancelRecord()
{
    if (half_ != ConfigHalf::Record)
        return;
    // Browsing is restored before the read, so the screen can be closed even when the read fails.
    browse();
    try {
        showRecord();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    changed();
}

void StockConfig::DeleteRecord()
{
    if (!bBrowsing)
        return;
    if (platform::dialogs().ask(StockConfigText::DeleteQuestion, platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    try {
        records_.remove();
        // Removal keeps the row and its counters, so the boxes are filled from the file again
        // instead of just being blanked.
        showRecord();
        readNumbers();
        showCustomer(0);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    changed();
}

void StockConfig::AddCustomer()
{
    if (!bBrowsing)
        return;
    // index_ is left alone, so CancelCustomer can go back to the number that was shown before.
    bBrowsing = false;
    bAdding = true;
    half_ = ConfigHalf::CustomerNumber;
    customer = {};
    supplierChanged({});
    changed();
}

void StockConfig::EditCustomer()
{
    if (!bBrowsing)
        return;
    // With nothing to edit, the request becomes an add, and SaveCustomer then appends a row.
    if (numbers_.empty()) {
        AddCustomer();
        return;
    }
    bBrowsing = false;
    bEditing = true;
    half_ = ConfigHalf::CustomerNumber;
    changed();
}

bool StockConfig::SaveCustomer()
{
    if (half_ != ConfigHalf::CustomerNumber)
        return false;
    if (customer.suppCode.isEmpty()) {
        platform::dialogs().showMessage(StockConfigText::SupplierMissing);
        return false;
    }
    try {
        // Stays empty when adding, which makes saveCustomerNumber append. When editing it names
        // the row by record number, not by its place in the list.
        std::optional<uint32_t> recNo;
        if (bEditing && index_ >= 0)
            recNo = numbers_[size_t(index_)].recNo;
        const CustomerNumber saved = records_.saveCustomerNumber(recNo, customer.suppCode, customer.custNum);
        readNumbers();
        // The list was just read again and other stations may have changed it, so the saved row is
        // found by record number. If it has already gone, the first entry is shown.
        const auto at = std::find_if(numbers_.begin(), numbers_.end(),
                                     [&](const CustomerNumber& n) { return n.recNo == saved.recNo; });
        browse();
        showCustomer(at == numbers_.end() ? 0 : int(at - numbers_.begin()));
    } catch (const data::DataError&) {
        platform::dialogs().showMessage(StockConfigText::SaveFailed);
        return false;
    }
    changed();
    return true;
}

void StockConfig::CancelCustomer()
{
    if (half_ != ConfigHalf::CustomerNumber)
        return;
    browse();
    // Restores the boxes from numbers_ without reading the file, which discards what was typed.
    showCustomer(index_ < 0 ? 0 : index_);
    changed();
}

void StockConfig::DeleteCustomer()
{
    if (!bBrowsing || index_ < 0)
        return;
    try {
        records_.deleteCustomerNumber(numbers_[size_t(index_)].recNo);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    // A separate try, so the list is read again even when the deletion failed, for instance
    // because another station had already removed the row.
    try {
        readNumbers();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    // The old index now points at the entry that followed the deleted one. After deleting the last
    // of three, index 2 is clamped to 1.
    showCustomer(index_);
    changed();
}

void StockConfig::firstCustomer()
{
    if (bBrowsing) {
        showCustomer(0);
        changed();
    }
}

void StockConfig::priorCustomer()
{
    if (bBrowsing) {
        showCustomer(index_ - 1);
        changed();
    }
}

void StockConfig::nextCustomer()
{
    if (bBrowsing) {
        showCustomer(index_ + 1);
        changed();
    }
}

void StockConfig::lastCustomer()
{
    if (bBrowsing) {
        showCustomer(int(numbers_.size()) - 1);
        changed();
    }
}

void StockConfig::supplierChanged(const QString& code)
{
    // Sets only the label and leaves changed() to the caller. An empty code gives an empty label,
    // not the not-found text.
    if (code.isEmpty()) {
        supplierName_.clear();
        return;
    }
    try {
        const std::optional<stock::Supplier> s =
            stock::StockRecords(records_.dataFolder()).supplier(stock::suppCoy(coyCode(), code));
        // A supplier row that carries another company's number counts as not found.
        supplierName_ = s && s->coyNo == coyCode() ? s->busName : StockConfigText::SupplierNotFound;
    } catch (const data::DataError&) {
        // A failed read shows in the label and opens no dialog, since this runs on each change of
        // the box.
        supplierName_ = StockConfigText::SupplierNotFound;
    }
}

bool StockConfig::lookUpSupplier(QWidget* owner)
{
    // The list can also be opened while browsing, but then a choice is dropped and the boxes stay
    // as they are.
    const bool selecting = half_ == ConfigHalf::CustomerNumber && (bAdding || bEditing);
    const std::optional<QString> code = purchasingPickers().pickSupplier(coyCode(), selecting, owner);
    if (!code || !selecting)
        return false;
    customer.suppCode = *code;
    supplierChanged(*code);
    changed();
    return true;
}

} // namespace brindle::purchasing
