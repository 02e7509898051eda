#pragma once
// The customer record form's state and rules, shared by its two forms:
// TViewClients (from the maintenance screen: add, edit or view) and
// TNewClientForm (from the job card screen: add only).  The forms bind
// their boxes to entry and show the flags; the model decides.
//
//   CustomerRecord rec(ctx, RecordForm::ViewClients, RecordMode::Adding);
//   rec.setUp();
//   rec.codeChanged("smith");          // duplicate label, Save
//   rec.codeLeft();                    // entry.code == "SMITH"
//   rec.entry.lName = "Smith";
//   if (rec.SaveClient()) ...          // bSaved, sCliCode
//
// Codes: typed ones are trimmed and upper-cased (a to z only) on leaving the
// box and are unique within the company (TNewClientForm: among every
// company's customers); automatic ones are drawn when the customer is saved
// (CustomerContext::addCustomer).  The points where the two forms differ are
// one table, recordFormTraits().  Messages and the beep go through
// platform::dialogs().
#include "customers/CustomerContext.h"

#include <QColor>
#include <QString>

#include <optional>

namespace brindle::customers {

enum class RecordForm { ViewClients, NewClient };
enum class RecordMode { Adding, Editing, Browsing };

struct RecordFormTraits {
    QColor windowColour;          // invalid: the style's
    bool duplicateAnyCompany;     // the duplicate tests search every company
    bool closedBox;               // a "Closed" box instead of "Open"
    bool statementBox;            // "Print statements" shown and written
    const char* middleLabel;      // "Middle" / "Initials"
    const char* altPhoneLabel;
    const char* mobileLabel;
};
const RecordFormTraits& recordFormTraits(RecordForm form);

class CustomerRecord {
public:
    // key: the customer edited or viewed (CLIENTCOY).
    CustomerRecord(CustomerContext& ctx, RecordForm form, RecordMode mode, QString key = {});

    // Once, when the form is first shown: caption, entries and flags.
    void setUp();
    void codeChanged(const QString& text);
    // Leaving the code box: the text put back normalised.
    void codeLeft();
    void firstNameLeft();
    // "Save": checks, writes; true (and bSaved) when the customer is stored.
    bool SaveClient();

    CustomerEntry entry;      // the boxes; entry.open is the "Open" box (or not "Closed")
    bool statementChecked = true;

    QString caption;
    QString duplicateLabel;
    bool codeShown = true;
    bool codeEnabled = true;
    bool duplicateLabelShown = true;
    bool lastNameEnabled = true;
    bool saveEnabled = true;
    bool saveShown = true;
    bool cancelShown = true;
    bool closeShown = false;
    bool entriesEnabled = true;

    bool bSaved = false;
    QString sCliCode;         // the saved code
    QString savedKey;

    RecordForm form() const { return form_; }
    RecordMode mode() const { return mode_; }
    const RecordFormTraits& traits() const { return recordFormTraits(form_); }
    int codeMaxLength() const;

private:
    bool autoCode() const;
    // The entry as read when the form was set up for editing: the save
    // writes only what differs from it.
    std::optional<CustomerEntry> asRead_;

    CustomerContext& ctx_;
    RecordForm form_;
    RecordMode mode_;
    QString key_;
};

} // namespace brindle::customers
