/*
 * Holds the state and checks behind the two contact forms and the contact list, with no table of
 * its own: reads and writes go through the shared CustomerContext. A ContactRecord is filled by
 * setUp, changed through its public fields and codeChanged, tidied by codeLeft and stored by
 * UpdateContact, which repeats the checks before it writes. ContactList rebuilds its rows on
 * activation and on a search, and select then leaves the chosen code in CodeHolder for the caller.
 */
#include "customers/ContactRecord.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QLocale>
#include <algorithm>

namespace brindle::customers {

using platform::dialogs;

ContactRecord::ContactRecord(CustomerContext& ctx, ContactForm form, bool appending, QString cliCode, QString contCode)
    : ctx_(ctx), form_(form), appending_(form == ContactForm::NewContact || appending), cliCode_(std::move(cliCode)),
      contCode_(std::move(contCode))
{
}

QString ContactRecord::duplicateScope() const
{
    if (form_ == ContactForm::NewContact)
        return ctx_.selectedKey;   // empty: every contact of every customer
    return key();
}

void ContactRecord::setUp()
{
    const QDate today = platform::appClock().today();
    // Adding starts from a blank contact with saving off until codeLeft sees a code. Editing locks
    // the code instead, because the code is what finds the row again.
    if (appending_) {
        entry = Contact{};
        entry.birthday = today;
        duplicateLabel.clear();
        codeEnabled = true;
        saveEnabled = false;
    } else {
        for (const Contact& c : ctx_.contacts(key()))
            if (c.contCode == contCode_)
                entry = c;
        codeEnabled = false;
        saveEnabled = true;
    }
    if (form_ == ContactForm::NewContact) {
        caption = QStringLiteral("New contact.");
        statusAdding = QStringLiteral("Adding contact");
        statusDate = QLocale(QLocale::English).toString(today, QStringLiteral("d MMMM yyyy"));
    } else {
        const auto c = ctx_.customer(key());
        caption = QStringLiteral("Contacts maintenance for : ") + (c ? c->header.fullName : QString());
    }
}

void ContactRecord::codeChanged(const QString& text)
{
    entry.contCode = text;
    if (!appending_ || text.isEmpty())
        return;
    // The label judges the text as typed, while UpdateContact tests the normalised code, so this
    // answer is a hint and not the decision.
    if (ctx_.contactTaken(duplicateScope(), text))
        duplicateLabel = QStringLiteral("Duplicate contact code");
    else if (text.trimmed().isEmpty())
        duplicateLabel = QStringLiteral("Invalid");
    else
        duplicateLabel = QStringLiteral("Unique code");
}

void ContactRecord::codeLeft()
{
    if (entry.contCode.trimmed().isEmpty())
        return;
    entry.contCode = normaliseCode(entry.contCode);
    lastNameEnabled = true;
    saveEnabled = true;
}

bool ContactRecord::UpdateContact()
{
    // Normalised again here, so the save does not depend on codeLeft having run.
    const QString code = normaliseCode(entry.contCode);
    if (code.isEmpty()) {
        dialogs().warning(QStringLiteral("Contact code required!"));
        return false;
    }
    if (entry.lastName.isEmpty()) {
        dialogs().showMessage(QStringLiteral("Please enter a last name."));
        return false;
    }
    Contact c = entry;
    c.contCode = code;
    SaveResult r;
    if (appending_) {
        // addContact looks for duplicates only within the customer added to, so the new-contact
        // form's own scope has to be tested first.
        if (form_ == ContactForm::NewContact && ctx_.contactTaken(duplicateScope(), code))
            r = {SaveOutcome::Duplicate, code, key(), {}};
        else
            r = ctx_.addContact(key(), cliCode_, c);
    } else {
        // The row is found by the code the form was opened with; a different code in entry is not
        // stored.
        r = ctx_.updateContact(key(), contCode_, c);
    }
    if (r.outcome == SaveOutcome::Duplicate) {
        dialogs().beep();
        dialogs().warning(QStringLiteral("Duplicate Contact Code!"));
        return false;
    }
    if (!r.saved()) {
        dialogs().warning(r.message);
        return false;
    }
    return true;
}

ContactList::ContactList(CustomerContext& ctx, QString clientCoy) : ctx_(ctx), clientCoy_(std::move(clientCoy)) {}

void ContactList::activate()
{
    CodeHolder.clear();
    bSelected = false;
    show({}, false);
}

void ContactList::searchLastName(const QString& text)
{
    show(text.trimmed(), false);
}

void ContactList::searchPostalAddress(const QString& text)
{
    show(text.trimmed(), true);
}

void ContactList::show(const QString& text, bool address)
{
    rows_.clear();
    for (Contact& c : ctx_.contacts(clientCoy_)) {
        const QString& field = address ? c.postAddr1 : c.lastName;
        if (text.isEmpty() || field.contains(text, Qt::CaseInsensitive))
            rows_.push_back(std::move(c));
    }
    // Equal last names keep their file order. The comparison is case-sensitive, unlike the search
    // above, so "adams" sorts after "Zimmer".
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Contact& a, const Contact& b) { return QString::compare(a.lastName, b.lastName) < 0; });
}

void ContactList::select(int row)
{
    bSelected = true;
    // A row outside the list, such as -1, gives an empty code although bSelected is set.
    CodeHolder = row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].contCode : QString();
}

} // namespace brindle::customers
