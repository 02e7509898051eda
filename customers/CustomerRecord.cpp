/*
 * Carries one customer record from form set-up to save. setUp() must run first: it fills entry and
 * the flags for the mode, and when editing keeps a copy of what was read. The box handlers then
 * adjust the label and saveEnabled as the user works. SaveClient() makes its own checks, hands a
 * copy of entry to the context, and publishes the stored code and key only on success.
 */
#include "customers/CustomerRecord.h"

#include "platform/Dialogs.h"

namespace brindle::customers {

using platform::dialogs;

const RecordFormTraits& recordFormTraits(RecordForm form)
{
    static const RecordFormTraits view{QColor(), false, false, true, "Middle", "Alt. phone:", "Mobile:"};
    static const RecordFormTraits job{QColor(143, 188, 143), true, true, false, "Initials", "Alt. phone :", "Mobile :"};
    return form == RecordForm::NewClient ? job : view;
}

// The job card screen's form can only add, so it overrides whatever mode was passed.
CustomerRecord::CustomerRecord(CustomerContext& ctx, RecordForm form, RecordMode mode, QString key)
    : ctx_(ctx), form_(form), mode_(form == RecordForm::NewClient ? RecordMode::Adding : mode), key_(std::move(key))
{
}

bool CustomerRecord::autoCode() const
{
    return ctx_.autoNo();
}

int CustomerRecord::codeMaxLength() const
{
    return maxCodeLength(ctx_.coyCode());
}

void CustomerRecord::setUp()
{
    bSaved = false;
    duplicateLabel.clear();
    closeShown = false;
    saveShown = cancelShown = true;
    entriesEnabled = true;
    if (mode_ == RecordMode::Adding) {
        caption = QStringLiteral("Adding new customer.");
        entry = CustomerEntry{};
        entry.open = true;
        statementChecked = true;
        // Save waits for a box handler: codeChanged() or codeLeft() when codes are typed,
        // firstNameLeft() when they are automatic and the code box is hidden.
        saveEnabled = false;
        codeShown = codeEnabled = duplicateLabelShown = !autoCode();
        // The job card screen's form shows the duplicate label while adding.
        if (form_ == RecordForm::NewClient && !autoCode())
            duplicateLabelShown = true;
        return;
    }
    // Stays empty when the customer is not found, and SaveClient() then passes a null pointer
    // instead of a record to compare with.
    asRead_.reset();
    const auto c = ctx_.customer(key_);
    if (c) {
        entry.code = c->header.cliCode;
        entry.fName = c->header.fName;
        entry.initials = c->header.initials;
        entry.lName = c->header.lName;
        entry.lastJobNo = c->header.lastJobNo;
        entry.open = c->header.canBill == 1;
        statementChecked = c->header.statement == 1;
        if (c->details)
            entry.details = *c->details;
        asRead_ = entry;
        // The tick lives in statementChecked, not in entry, so it is put into the copy here just
        // as SaveClient() puts it into the entry it writes. Under the same condition on both
        // sides, an untouched box makes no difference between the two.
        if (traits().statementBox)
            asRead_->statement = statementChecked;
    }
    codeShown = codeEnabled = duplicateLabelShown = false;
    if (mode_ == RecordMode::Editing) {
        caption = QStringLiteral("Maintaining customer");
        saveEnabled = true;
    } else {
        caption = QStringLiteral("Viewing customer record.");
        entriesEnabled = false;
        saveShown = cancelShown = false;
        closeShown = true;
    }
}

void CustomerRecord::codeChanged(const QString& text)
{
    entry.code = text;
    if (mode_ != RecordMode::Adding || text.isEmpty())
        return;
    if (ctx_.codeTaken(text, traits().duplicateAnyCompany)) {
        duplicateLabel = QStringLiteral("Duplicate - not acceptable.");
    } else if (text.trimmed().isEmpty()) {
        duplicateLabel = QStringLiteral("Cannot be blank");
        saveEnabled = false;
    } else {
        duplicateLabel = QStringLiteral("Unique code - okay");
        saveEnabled = true;
    }
}

void CustomerRecord::codeLeft()
{
    if (entry.code.trimmed().isEmpty())
        return;
    entry.code = normaliseCode(entry.code);
    lastNameEnabled = true;
    saveEnabled = true;
}

void CustomerRecord::firstNameLeft()
{
    if (mode_ == RecordMode::Adding && autoCode())
        saveEnabled = true;
}

bool CustomerRecord::SaveClient()
{
    if (mode_ == RecordMode::Browsing)
        return false;
    // Normalised again because entry.code holds the text as typed until codeLeft() has run.
    const QString code = normaliseCode(entry.code);
    if (mode_ == RecordMode::Adding && !autoCode() && code.isEmpty()) {
        dialogs().warning(QStringLiteral("Client code required!"));
        return false;
    }
    if (entry.lName.trimmed().isEmpty()) {
        dialogs().beep();
        dialogs().showMessage(QStringLiteral("Please enter a company or last name."));
        return false;
    }
    // The changes below go into a copy, so a refused save leaves the boxes as the user filled
    // them.
    CustomerEntry e = entry;
    e.code = code;
    if (traits().statementBox)
        e.statement = statementChecked;
    SaveResult r;
    if (mode_ == RecordMode::Adding) {
        // The maintenance screen's form adds customers open; the job card
        // screen's form stores its "Closed" box.
        if (!traits().closedBox)
            e.open = true;
        // The search through every company is made here, before the add, and gives the same
        // Duplicate outcome as the context can return, so one message below serves both. Automatic
        // codes skip it: they are not drawn until addCustomer() runs.
        if (!autoCode() && traits().duplicateAnyCompany && ctx_.codeTaken(code, true))
            r = {SaveOutcome::Duplicate, code, ctx_.keyOf(code), {}};
        else
            r = ctx_.addCustomer(e);
    } else {
        r = ctx_.updateCustomer(key_, e, asRead_ ? &*asRead_ : nullptr);
    }
    if (r.outcome == SaveOutcome::Duplicate) {
        dialogs().beep();
        dialogs().warning(QStringLiteral("Duplicate Client Code!"));
        return false;
    }
    if (!r.saved()) {
        dialogs().warning(r.message);
        return false;
    }
    bSaved = true;
    // Taken from the result, not from entry, since an automatic code is known only after the save.
    sCliCode = r.code;
    savedKey = r.key;
    return true;
}

} // namespace brindle::customers
