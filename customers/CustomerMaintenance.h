#pragma once
// The customer maintenance screen's state and rules (TCustomerForm shows
// them): the company's customers in code or name order, the selected
// customer with its contacts and photo, the quick searches, the delete
// button's state (CheckSystems) and the delete of a customer.
//
//   CustomerContext ctx(dataDir, 1);
//   CustomerMaintenance m(ctx);
//   m.activate();                     // code order, descending
//   m.quickSearchCode("12");          // moves to the first code holding 12
//   if (m.deleteButtonShown()) m.DeleteClient();
//
// Every move in the list (setCurrent, a search, a locate) synchronises: the
// context's selectedKey follows the selected customer, its contacts are read
// and, with the jobs module, CheckSystems decides the delete button.
// Messages, the beep and the confirmation go through platform::dialogs().
#include "customers/CustomerRows.h"
#include "customers/CustomerTables.h"

#include <QString>

#include <functional>
#include <vector>

namespace brindle::customers {

class CustomerContext;
enum class DeleteStep;

class CustomerMaintenance {
public:
    explicit CustomerMaintenance(CustomerContext& ctx);

    CustomerContext& context() { return ctx_; }

    // The first activation (and the one after "Add F2"): direction
    // descending, the list in code order, on sCliCode when given and found,
    // else on the first row.
    void activate(const QString& sCliCode = {});
    // A click on title column 0 (code) or 1 (name) flips the direction and
    // reads the list again in that order; the other titles only flip it.
    void clickTitle(int column);
    // Reads the list again in the current order and direction, staying on
    // the customer selected (or the same row number when it went).
    void reload();
    // Reads the list again in code order and moves to its last row.
    void reloadToLast();

    const std::vector<CustomerRow>& rows() const { return rows_; }
    bool nameOrder() const { return nameOrder_; }
    bool descending() const { return descending_; }
    int boldColumn() const { return bold_; }

    int current() const { return current_; }
    void setCurrent(int row);
    const CustomerRow* selected() const;
    // Moves to the customer whose code is exactly code; false when absent.
    bool locateCode(const QString& code);

    // Quick searches: a non-empty text moves to the first customer (in the
    // list's order) whose code, or full name, holds it without regard to
    // case.  False when none does (nothing moves) or the text is empty.
    bool quickSearchCode(const QString& text);
    bool quickSearchName(const QString& text);

    // After the last synchronisation.
    const std::vector<Contact>& contacts() const { return contacts_; }
    bool ledgerHistory() const { return ledgerHistory_; }
    // The delete button is shown (and enabled) unless, with the jobs module,
    // the customer has ledger history.  F6 deletes only when it is.
    bool deleteButtonShown() const { return !(hasJobs() && ledgerHistory_); }
    bool hasJobs() const;

    // "Delete F6" (or F6 when the button is shown): the checks, the
    // question, the cascade and the packs with their messages.  True when
    // the customer was deleted.
    bool DeleteClient();
    // Called before each step of the cascade (tests cut the run there).
    std::function<void(DeleteStep)> beforeDeleteStep;

    // "Delete F12": the question, then the selected contact's delete.
    // True when a contact was deleted.
    bool DeleteContact(int contactRow);

private:
    void synchronise();

    CustomerContext& ctx_;
    CustomerRows source_;
    std::vector<CustomerRow> rows_;
    std::vector<Contact> contacts_;
    bool nameOrder_ = false;
    bool descending_ = true;
    int bold_ = -1;
    int current_ = -1;
    bool ledgerHistory_ = false;
};

} // namespace brindle::customers
