#pragma once
// What the ledger account screen and its two account pickers show, apart
// from their widgets: the screen's modes and status texts, the department
// a row or a typed code names, and the pickers' order and type rule.
//
//   AccountListOrder order;                       // by code, descending first
//   std::vector<LedgerAccount> rows = order.sorted(LedgerAccounts(folder, 1).accounts());
//   order.titleClick(AccountListColumn::Description);   // ascending by description, its title bold
//
// The pickers list what LedgerAccounts::accounts() reads and order it here,
// so a list is one read of the company's rows and a click on a title sorts
// what was read again.  Rows of equal keys keep file order.  Lookups that
// find nothing answer with the text the screen shows; table failures throw
// data::DataError.
#include "payables/LedgerAccounts.h"

#include <QString>

#include <optional>
#include <vector>

namespace brindle::payables {

// The account screen's modes.
enum class AccountMode { Browse, Adding, Editing };

// Status panel 1 of the account screen: "Browsing", "Adding Account.",
// "Editing Account.".
QString accountModeStatus(AccountMode mode);
// The grid's "Status": "Active" when ACTACTIVE is 1, else "Inactive".
QString accountStatusText(const LedgerAccount& account);
// The type shown: "Expense" for TYPECODE "EXP", else "Income".
QString accountTypeText(const LedgerAccount& account);

// The department code field and the label beside it.
struct DepartmentShown {
    QString deptCode;   // DEPTCODE, empty when none
    QString label;      // the department's name or why there is none
    std::optional<QString> linkCode;   // the department's LINKCODE when found
};

// For a stored row: empty LINKCODE shows nothing; "0" the label "Company
// level account."; another link its department's code and name, or "Could
// not find that department/division!".
DepartmentShown departmentOfLink(const QString& dataFolder, int coyCode, const QString& linkCode);
// For a typed code: empty shows nothing; found its name; else "Department
// code not found.".
DepartmentShown departmentOfCode(const QString& dataFolder, int coyCode, const QString& deptCode);

// The columns of the account list ("Account No.", "Description",
// "Account Type").
enum class AccountListColumn { Code, Description, Type };

// The account list's order: by ACCTCODE descending until a title is
// clicked.  Each click flips the direction and clears the bold title; a
// click on "Account No." or "Description" then orders by that column and
// makes its title bold; "Account Type" does not re-order.
class AccountListOrder {
public:
    // True when the list is to be ordered again ("Account Type" is not).
    bool titleClick(AccountListColumn column);
    // Back to the opening order (by code, descending, no bold title).
    void reset() { *this = AccountListOrder(); }

    bool descending() const { return descending_; }
    AccountListColumn column() const { return column_; }
    std::optional<AccountListColumn> boldTitle() const { return bold_; }

    // rows in this order; equal keys keep their order in rows.
    std::vector<LedgerAccount> sorted(std::vector<LedgerAccount> rows) const;

private:
    bool descending_ = true;
    AccountListColumn column_ = AccountListColumn::Code;
    std::optional<AccountListColumn> bold_;
};

// The department account picker's type rule: "BOTH" takes any account;
// another type takes only accounts of that TYPECODE.
inline const QString kAnyAccountType = QStringLiteral("BOTH");
// Empty when the account may be chosen under typeCode, else the message.
QString accountTypeRefusal(const QString& typeCode, const LedgerAccount& account);

// Messages.
inline const QString kCompanyLevelAccount = QStringLiteral("Company level account.");
inline const QString kDepartmentOfLinkMissing = QStringLiteral("Could not find that department/division!");
inline const QString kNoLedgerAccounts = QStringLiteral("No ledger accounts set up.");
inline const QString kNoCompanyAccounts = QStringLiteral("No accounts set up for this company");
inline const QString kAccountTypeMismatch =
    QStringLiteral("Account type does not match the required type. Eg Client invoice = income");
inline const QString kSaveOrCancelFirst = QStringLiteral("Save or cancel before exiting!");

} // namespace brindle::payables
