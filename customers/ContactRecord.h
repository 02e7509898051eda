#pragma once
// The contact forms' state and rules: TClientContactForm (from the
// maintenance screen: add or edit a contact of the selected customer) and
// TNewContactForm (from the contact list: always adds), one layout and one
// set of rules; and the contact list TContactListForm shows.
//
//   ContactRecord rec(ctx, ContactForm::ClientContact, true, "SMITH", {});
//   rec.setUp();
//   rec.codeChanged("a1");  rec.codeLeft();      // "A1"
//   rec.entry.lastName = "Jones";
//   rec.UpdateContact();                         // closes when true
//
// The contact code is trimmed and upper-cased (a to z) on leaving the box
// and unique within the customer; the new-contact form tests it among the
// contacts of the customer selected on the maintenance screen, or among
// every contact when that screen is not open (context selectedKey empty).
// Messages and the beep go through platform::dialogs().
#include "customers/CustomerContext.h"

#include <QString>

#include <vector>

namespace brindle::customers {

enum class ContactForm { ClientContact, NewContact };

constexpr int kContactCodeLength = 10;   // Contacts.DBF CONTCODE

class ContactRecord {
public:
    // cliCode: the customer's code; contCode: the contact edited.
    ContactRecord(CustomerContext& ctx, ContactForm form, bool appending, QString cliCode, QString contCode);

    void setUp();
    void codeChanged(const QString& text);
    void codeLeft();
    // "Save F2": true when the contact was written (the form closes).
    bool UpdateContact();

    Contact entry;
    QString caption;
    QString duplicateLabel;
    bool codeEnabled = true;
    bool lastNameEnabled = true;
    bool saveEnabled = true;
    QString statusAdding;     // the new-contact form's status bar panels
    QString statusDate;

    bool appending() const { return appending_; }
    QString key() const { return ctx_.keyOf(cliCode_); }

private:
    QString duplicateScope() const;

    CustomerContext& ctx_;
    ContactForm form_;
    bool appending_;
    QString cliCode_;
    QString contCode_;
};

// The contact list of one customer, by last name, with its two searches.
class ContactList {
public:
    ContactList(CustomerContext& ctx, QString clientCoy);

    void activate();
    void searchLastName(const QString& text);
    void searchPostalAddress(const QString& text);
    const std::vector<Contact>& rows() const { return rows_; }
    void select(int row);

    bool bSelected = false;
    QString CodeHolder;

private:
    void show(const QString& text, bool address);

    CustomerContext& ctx_;
    QString clientCoy_;
    std::vector<Contact> rows_;
};

} // namespace brindle::customers
