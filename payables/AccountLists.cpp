/*
 * Supplies the texts, department lookups, sort order and type check behind the ledger account
 * screen and its pickers. The lookups read the department table at each call and hold no state,
 * while AccountListOrder remembers the direction and column between title clicks. A caller passes
 * each click to titleClick and, when it returns true, runs its rows through sorted.
 */
#include "payables/AccountLists.h"

#include "payables/PayablesRows.h"

#include <algorithm>

namespace brindle::payables {

QString accountModeStatus(AccountMode mode)
{
    switch (mode) {
    case AccountMode::Adding:
        return QStringLiteral("Adding Account.");
    case AccountMode::Editing:
        return QStringLiteral("Editing Account.");
    case AccountMode::Browse:
        break;
    }
    return QStringLiteral("Browsing");
}

QString accountStatusText(const LedgerAccount& account)
{
    return account.actActive == 1 ? QStringLiteral("Active") : QStringLiteral("Inactive");
}

QString accountTypeText(const LedgerAccount& account)
{
    return account.expense() ? QStringLiteral("Expense") : QStringLiteral("Income");
}

DepartmentShown departmentOfLink(const QString& dataFolder, int coyCode, const QString& linkCode)
{
    const QString link = linkCode.trimmed();
    if (link.isEmpty())
        return {};
    if (link == kCompanyLevelLink)
        return {QString(), kCompanyLevelAccount, std::nullopt};
    // The link is matched within the company. A miss returns no code, unlike departmentOfCode,
    // which hands back the typed one.
    if (const std::optional<DepartmentRow> d = findDepartment(dataFolder, coyCode, QStringLiteral("LINKCODE"), link))
        return {d->deptCode, d->busName, d->linkCode};
    return {QString(), kDepartmentOfLinkMissing, std::nullopt};
}

DepartmentShown departmentOfCode(const QString& dataFolder, int coyCode, const QString& deptCode)
{
    const QString code = deptCode.trimmed();
    if (code.isEmpty())
        return {};
    if (const std::optional<DepartmentRow> d = findDepartment(dataFolder, coyCode, QStringLiteral("DEPTCODE"), code))
        return {d->deptCode, d->busName, d->linkCode};
    return {code, kDepartmentNotFound, std::nullopt};
}

// The direction flips even when the answer is false. From the opening descending order,
// Description sorts ascending, Type then only flips the flag, and Code after it sorts ascending
// again.
bool AccountListOrder::titleClick(AccountListColumn column)
{
    descending_ = !descending_;
    bold_.reset();
    if (column == AccountListColumn::Type)
        return false;
    column_ = column;
    bold_ = column;
    return true;
}

std::vector<LedgerAccount> AccountListOrder::sorted(std::vector<LedgerAccount> rows) const
{
    const auto key = [this](const LedgerAccount& a) -> const QString& {
        return column_ == AccountListColumn::Description ? a.descr : a.acctCode;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const LedgerAccount& a, const LedgerAccount& b) {
        const int c = QString::compare(key(a), key(b), Qt::CaseSensitive);
        // Both directions compare strictly, as std::stable_sort requires; equal keys therefore
        // keep their order when descending too.
        return descending_ ? c > 0 : c < 0;
    });
    return rows;
}

QString accountTypeRefusal(const QString& typeCode, const LedgerAccount& account)
{
    if (typeCode == kAnyAccountType || account.typeCode == typeCode)
        return {};
    return kAccountTypeMismatch;
}

} // namespace brindle::payables
