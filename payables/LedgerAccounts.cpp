/*
 * Reads the company's ledger accounts from their table and saves new or changed ones back, with
 * one column list serving both directions. Each call opens the tables afresh: the class keeps just
 * the data folder and company number, so nothing cached can go stale. A save settles the
 * department first, then edits the row in place or appends a new one, and returns the row as read
 * back afterwards. Refusals come back as message text, while table failures travel as exceptions.
 */
#include "payables/LedgerAccounts.h"

#include "data/Table.h"
#include "payables/PayablesRows.h"
#include "purchasing/RecordColumns.h"

#include <algorithm>

namespace brindle::payables {

using data::Table;

namespace {

// Used with a reader and with ColumnWriter, so a column added here is both loaded and stored. The
// record number is not a column and is left out.
const auto ledgerAccountColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("BRANCH", r.branch);
    v("TYPECODE", r.typeCode);
    v("ACCTCODE", r.acctCode);
    v("LINKCODE", r.linkCode);
    v("FULLCODE", r.fullCode);
    v("DESCR", r.descr);
    v("COYACCT", r.coyAcct);
    v("INCLPL", r.inclPl);
    v("DOMESTIC", r.domestic);
    v("ALLOCPER", r.allocPer);
    v("ACTACTIVE", r.actActive);
    v("HASBUDGET", r.hasBudget);
    v("ACTRANNO", r.acTranNo);
    v("GSTAPPLIES", r.gstApplies);
};

} // namespace

// With domestic 1, an allocPer of 30 gives 70, and 120 gives -20, which is clamped to 0. Without
// domestic 1 the percentage is ignored.
int LedgerAccount::businessShare() const
{
    return domestic == 1 ? std::clamp(100 - allocPer, 0, 100) : 100;
}

LedgerAccount readLedgerAccount(const Table& t)
{
    return purchasing::detail::readRow<LedgerAccount>(t, ledgerAccountColumns);
}

LedgerAccounts::LedgerAccounts(QString dataFolder, int coyCode) : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

std::vector<LedgerAccount> LedgerAccounts::accounts(const QString& typeCode) const
{
    std::vector<LedgerAccount> out;
    Table t;
    t.open(dataFolder_, kAccountTable);
    t.forEachEqual(QStringLiteral("COYCODE"), QString::number(coyCode_), [&](const Table& row) {
        LedgerAccount a = readLedgerAccount(row);
        if (typeCode.isEmpty() || a.typeCode == typeCode)
            out.push_back(std::move(a));
    });
    // Sorting by record number gives file order whatever order the lookup visits the rows in.
    std::sort(out.begin(), out.end(), [](const LedgerAccount& a, const LedgerAccount& b) { return a.recNo < b.recNo; });
    return out;
}

std::optional<LedgerAccount> LedgerAccounts::account(const QString& acctCode) const
{
    const QString code = acctCode.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // The temporary vector lives until the loop ends, so the match can be moved out of it. The
    // comparison is exact, including case.
    for (LedgerAccount& a : accounts())
        if (a.acctCode == code)
            return std::move(a);
    return std::nullopt;
}

bool LedgerAccounts::hasTransactions(const QString& acctCode) const
{
    if (!data::tableExists(dataFolder_, QStringLiteral("JXActTr.DBF")))
        return false;
    Table t;
    t.open(dataFolder_, QStringLiteral("JXActTr.DBF"));
    bool found = false;
    const QString code = acctCode.trimmed();
    // The lookup is by code alone, so other companies' rows can turn up; the callback checks the
    // company as well.
    t.forEachEqual(QStringLiteral("ACCTCODE"), code, [&](const Table& row) {
        if (row.field(QStringLiteral("COYCODE")).asInteger() == coyCode_
            && row.field(QStringLiteral("ACCTCODE")).asString() == code)
            found = true;
    });
    return found;
}

QString LedgerAccounts::codeRefusal(const QString& acctCode) const
{
    if (acctCode.trimmed().isEmpty())
        return kEmptyAccountCode;
    // This is an early answer for the screen, taken without a lock. Another station may add the
    // code afterwards, so save makes its own test.
    return account(acctCode) ? kDuplicateAccount : QString();
}

AccountSave LedgerAccounts::save(const AccountDraft& draft, std::optional<uint32_t> editing) const
{
    const QString code = draft.acctCode.trimmed();
    std::optional<DepartmentRow> dept;
    if (!draft.deptCode.trimmed().isEmpty()) {
        dept = findDepartment(dataFolder_, coyCode_, QStringLiteral("DEPTCODE"), draft.deptCode.trimmed());
        if (!dept)
            return {kDepartmentNotFound, std::nullopt};
    }
    Table t;
    t.open(dataFolder_, kAccountTable);
    LedgerAccount a;
    if (editing) {
        t.goTo(*editing);
        a = readLedgerAccount(t);
        // An unchanged link skips the transaction search. Moving an account from "0" to a
        // department counts as a change, as does the reverse.
        const QString newLink = dept ? dept->linkCode : kCompanyLevelLink;
        if (newLink != a.linkCode && hasTransactions(a.acctCode))
            return {kDepartmentLocked, std::nullopt};
    } else {
        if (code.isEmpty())
            return {kEmptyAccountCode, std::nullopt};
        a.coyCode = QString::number(coyCode_);
        a.acctCode = code;
        a.acTranNo = 1;
        a.hasBudget = 0;
    }
    // What the screen shows and saves; the rest of an edited row (the
    // private share and its DOM columns the accounting product sets, the
    // counters) stays as it stands, read afresh under the row's lock.
    const auto applyShown = [&](LedgerAccount& r) {
        if (dept) {
            r.branch = QString::number(dept->branch);
            r.linkCode = dept->linkCode;
            r.coyAcct = 0;
        } else {
            r.branch = QStringLiteral("0");
            r.linkCode = kCompanyLevelLink;
            r.coyAcct = 1;
        }
        // Needs the link chosen just above: link "3" and code "POWER" give "3-POWER". An edited
        // row keeps its stored code, as the draft's code is used for new rows.
        r.fullCode = r.linkCode + QLatin1Char('-') + r.acctCode;
        r.typeCode = draft.expense ? kExpenseType : kIncomeType;
        r.descr = draft.descr;
        r.inclPl = draft.affectsTax ? 1 : 0;
        r.actActive = draft.active ? 1 : 0;
        r.gstApplies = draft.applyGst ? 1 : 0;
    };
    const auto fill = [&](Table& row) {
        if (editing) {
            LedgerAccount stored = readLedgerAccount(row);
            applyShown(stored);
            ledgerAccountColumns(stored, purchasing::detail::ColumnWriter{row});
            return;
        }
        applyShown(a);
        a.allocPer = 0;
        a.domestic = 0;
        ledgerAccountColumns(a, purchasing::detail::ColumnWriter{row});
        // These columns are not in the shared list, so a new row has to blank them here, where the
        // table has them.
        for (const char* empty : {"DOMLINK", "DOMACCT", "DOMDEPT", "DOMFULLCOD"})
            if (row.hasField(QLatin1String(empty)))
                row.field(QLatin1String(empty)).setString(QString());
    };
    if (editing) {
        purchasing::detail::editRow(t, fill);
    } else {
        t.append();
        try {
            fill(t);
            // Both columns form the key, so the same code under another company is no duplicate.
            if (t.postIfAbsent({QStringLiteral("COYCODE"), QStringLiteral("ACCTCODE")}) == data::KeyedAppend::Found)
                return {kDuplicateAccount, std::nullopt};
        } catch (...) {
            // Drops the half-made append before the error goes on to the caller.
            t.cancel();
            throw;
        }
    }
    return {QString(), readLedgerAccount(t)};
}

} // namespace brindle::payables
