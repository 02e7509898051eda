/*
 * Reads, checks and writes the three replenishment values kept on item rows. The screen's texts go
 * through readReplenishRule first, and the rule it fills is then handed to saveItem or saveAll.
 * Both write through writeRuleAt, which tests the row again with the same isRuleItemOf that
 * items() lists by, so a row that has left the supplier since the listing is refused. Errors
 * travel inside as exceptions and become the outcome's failure text in the two save methods.
 */
#include "purchasing/SupplierReplenishRules.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "purchasing/TypedNumber.h"
#include "stock/StockRecords.h"

#include <optional>
#include <utility>

namespace brindle::purchasing {

using data::Table;

namespace {

// The supplier code is compared exactly, so callers must pass it trimmed; the constructor trims
// suppCode_ for this.
bool isRuleItemOf(const Table& t, int coyNo, const QString& suppCode)
{
    return !t.isDeleted() && t.field(QStringLiteral("COYCODE")).asInteger() == coyNo
           && t.field(QStringLiteral("SUPPCODE")).asString() == suppCode;
}

// The rule written into the row at recNo on a fresh read under its lock.
void writeRuleAt(Table& t, uint32_t recNo, const ReplenishRule& rule, int coyNo, const QString& suppCode)
{
    // Record numbers count from 1, and 0 is the value of an unfilled SupplierRuleItem. Both ends
    // are checked before the table is moved.
    if (recNo == 0 || recNo > t.recordCount())
        throw data::DataError("The item is no longer in the item table.");
    t.goTo(recNo);
    t.edit();
    try {
        if (!isRuleItemOf(t, coyNo, suppCode))
            throw data::DataError("The item " + t.field(QStringLiteral("MATCODE")).asString().toStdString()
                                  + " is no longer an item of supplier " + suppCode.toStdString() + ".");
        t.field(QStringLiteral("AUTOLOAD")).setInteger(rule.autoReplenish ? 1 : 0);
        t.field(QStringLiteral("ITEMWARN")).setFloat(rule.minimum);
        t.field(QStringLiteral("TOTAL_ORD")).setFloat(rule.maximum);
        t.post();
    } catch (...) {
        // The edit is still open when the ownership test or a field write throws; cancelling it
        // leaves the row as it was. The state is asked first because the failure may come when no
        // edit is open any more.
        if (t.state() == data::TableState::Edit)
            t.cancel();
        throw;
    }
}

} // namespace

QString readReplenishRule(bool autoReplenish, const QString& minimumText, const QString& maximumText,
                          const QString& failureMessage, ReplenishRule* rule)
{
    // Both texts are read up front, but a missing number is reported last. Ticked, with "abc" and
    // "10", no ticked check applies and failureMessage is returned; with "abc" and an empty
    // maximum, NoMaximum comes first. Unticked, an empty box also ends in failureMessage.
    const std::optional<double> minimum = typedNumber(minimumText);
    const std::optional<double> maximum = typedNumber(maximumText);
    if (autoReplenish) {
        if (minimumText.trimmed().isEmpty())
            return SupplierRulesText::NoMinimum;
        if (minimum && *minimum <= 0)
            return SupplierRulesText::MinimumNotAbove0;
        if (maximumText.trimmed().isEmpty() || (maximum && *maximum <= 0))
            return SupplierRulesText::NoMaximum;
    }
    if (!minimum || !maximum)
        return failureMessage;
    *rule = {autoReplenish, *minimum, *maximum};
    return {};
}

SupplierReplenishRules::SupplierReplenishRules(QString dataFolder, int coyNo, QString suppCode)
    : dataFolder_(std::move(dataFolder)), coyNo_(coyNo), suppCode_(suppCode.trimmed())
{
}

std::vector<SupplierRuleItem> SupplierReplenishRules::items() const
{
    std::vector<SupplierRuleItem> out;
    Table t;
    t.open(dataFolder_, stock::kItemTable);
    for (t.first(); !t.eof(); t.next()) {
        if (!isRuleItemOf(t, coyNo_, suppCode_))
            continue;
        SupplierRuleItem i;
        i.recNo = t.recNo();
        i.matCode = t.field(QStringLiteral("MATCODE")).asString();
        i.matDesc = t.field(QStringLiteral("MATDESC")).asString();
        i.autoReplenish = t.field(QStringLiteral("AUTOLOAD")).asInteger() == 1;
        i.itemWarn = t.field(QStringLiteral("ITEMWARN")).asFloat();
        i.totalOrd = t.field(QStringLiteral("TOTAL_ORD")).asFloat();
        out.push_back(std::move(i));
    }
    return out;
}

RuleSaveOutcome SupplierReplenishRules::saveItem(uint32_t recNo, const ReplenishRule& rule)
{
    RuleSaveOutcome out;
    try {
        Table t;
        t.open(dataFolder_, stock::kItemTable);
        if (lockWait_ >= 0)
            t.setLockWait(lockWait_);
        writeRuleAt(t, recNo, rule, coyNo_, suppCode_);
        out.written = 1;
        out.ok = true;
    } catch (const std::exception& e) {
        out.failure = QString::fromStdString(e.what());
    }
    return out;
}

RuleSaveOutcome SupplierReplenishRules::saveAll(const ReplenishRule& rule)
{
    RuleSaveOutcome out;
    try {
        // The list is complete before the first write, so the walk does not depend on rows being
        // changed under it.
        const std::vector<SupplierRuleItem> all = items();
        Table t;
        t.open(dataFolder_, stock::kItemTable);
        if (lockWait_ >= 0)
            t.setLockWait(lockWait_);
        for (const SupplierRuleItem& i : all) {
            writeRuleAt(t, i.recNo, rule, coyNo_, suppCode_);
            // Counted after the write returns, so a failure at the third item leaves written at 2.
            ++out.written;
        }
        out.ok = true;
    } catch (const std::exception& e) {
        out.failure = QString::fromStdString(e.what());
    }
    return out;
}

} // namespace brindle::purchasing
