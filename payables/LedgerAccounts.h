#pragma once
// The company's ledger accounts (JXAccDet.DBF) as typed rows, and the rules
// an account is saved by.
//
//   LedgerAccounts accounts(dataFolder, 1);
//   std::optional<LedgerAccount> a = accounts.account("POWER");
//   AccountDraft d{.acctCode = "POWER", .descr = "Electricity", .deptCode = "SHOP"};
//   AccountSave r = accounts.save(d, std::nullopt);       // r.refusal empty when stored
//
// An account belongs to the whole company (LINKCODE "0", BRANCH "0",
// COYACCT 1, FULLCODE "0-" + code) or to one department of JXCoy.DBF (its
// LINKCODE and BRANCH, COYACCT 0, FULLCODE link + "-" + code).  The code is
// unique within the company; another company may use it.  A department code
// that names no department of the company refuses the save, so a stored link
// is always a real department's or "0".  The duplicate test and the append
// run in one step under the table's header lock (Table::postIfAbsent), so
// two lanes adding one code store it once.  A refused save writes nothing
// and returns the message to show; table failures throw data::DataError.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::payables {

inline const QString kAccountTable = QStringLiteral("JXAccDet.DBF");
inline const QString kCompanyLevelLink = QStringLiteral("0");
inline const QString kExpenseType = QStringLiteral("EXP");
inline const QString kIncomeType = QStringLiteral("INC");

// One row of JXAccDet.DBF.
struct LedgerAccount {
    uint32_t recNo = 0;
    QString coyCode;        // COYCODE: company number as text
    QString branch;         // BRANCH: the department's number; "0" at company level
    QString typeCode;       // TYPECODE: "EXP" expense, anything else income
    QString acctCode{};       // ACCTCODE
    QString linkCode;       // LINKCODE: the department's link code; "0" at company level
    QString fullCode;       // FULLCODE: LINKCODE-ACCTCODE
    QString descr{};          // DESCR
    int coyAcct = 0;        // COYACCT: 1 company level
    int inclPl = 0;         // INCLPL: 1 = "Affects tax amount"
    int domestic = 0;       // DOMESTIC: 1 = partly private use
    int allocPer = 0;       // ALLOCPER: the private percentage of a domestic account
    int actActive = 0;      // ACTACTIVE
    int hasBudget = 0;      // HASBUDGET
    double acTranNo = 0;    // ACTRANNO
    int gstApplies = 0;     // GSTAPPLIES: 1 = GST applies to charges to it

    bool expense() const { return typeCode == kExpenseType; }
    bool companyLevel() const { return linkCode == kCompanyLevelLink; }
    // The business share in percent: 100 − ALLOCPER for a domestic account
    // (clamped to 0..100), else 100.
    int businessShare() const;
};

LedgerAccount readLedgerAccount(const data::Table& t);

// What the account screen saves.
struct AccountDraft {
    QString acctCode{};       // trimmed before use
    bool expense = false;   // "Expense" chosen
    QString descr;
    QString deptCode{};       // empty = company level
    bool affectsTax = true; // INCLPL
    bool applyGst = false;  // GSTAPPLIES
    bool active = true;     // ACTACTIVE
};

struct AccountSave {
    QString refusal;               // empty when stored
    std::optional<LedgerAccount> stored;
};

class LedgerAccounts {
public:
    LedgerAccounts(QString dataFolder, int coyCode);

    // The company's accounts in file order; with typeCode given, only those
    // of that type.
    std::vector<LedgerAccount> accounts(const QString& typeCode = {}) const;
    // The company's account with exactly that code (trailing blanks aside).
    std::optional<LedgerAccount> account(const QString& acctCode) const;
    // Whether JXActTr.DBF holds a row of the company for the code; a missing
    // table holds none.
    bool hasTransactions(const QString& acctCode) const;

    // Empty when the code may be saved as a new account, else why not.
    QString codeRefusal(const QString& acctCode) const;

    // Adds (editing empty) or changes the account at *editing.  Refusals:
    // an empty or duplicate code, a department code not found, a change of
    // department of an account with transactions.
    AccountSave save(const AccountDraft& draft, std::optional<uint32_t> editing) const;

private:
    QString dataFolder_;
    int coyCode_;
};

// Messages.
inline const QString kDuplicateAccount = QStringLiteral("This code is a duplicate of an existing one.");
inline const QString kDepartmentNotFound = QStringLiteral("Department code not found.");
inline const QString kDepartmentLocked =
    QStringLiteral("Cannot change, or include, department.  This account has transactions.");
inline const QString kEmptyAccountCode = QStringLiteral("Enter the account code.");

} // namespace brindle::payables
