#pragma once
// The replenishment rules of one supplier's items (TSupplierReplenishForm,
// "Set supplier rules" of the replenishment screen): whether an item takes
// part (AUTOLOAD), its minimum stock level (ITEMWARN) and its maximum order
// level (TOTAL_ORD), the quantity a run orders.
//
//   SupplierReplenishRules rules(dataFolder, 1, "ACME");
//   std::vector<SupplierRuleItem> items = rules.items();          // the grid
//   ReplenishRule rule;
//   if (QString why = readReplenishRule(on, minText, maxText, SupplierRulesText::OneNotSaved, &rule);
//       !why.isEmpty())
//       dialogs().showMessage(why);                               // nothing written
//   RuleSaveOutcome one = rules.saveItem(items[2].recNo, rule);   // "Save"
//   RuleSaveOutcome all = rules.saveAll(rule);                    // "Apply to all items"
//
// Each item is written in its own locked step: the row is locked and read
// again, and written only while it is still an item of the company and the
// supplier (another lane may have moved it meanwhile).  saveAll() goes
// through the supplier's items in file order and stops at the first that
// cannot be written, whose edit is cancelled; the items before it keep
// their new rule and the outcome says how many were written.
//
// Failures never throw: the outcome carries ok false and the reason.
#include <QString>

#include <cstdint>
#include <vector>

namespace brindle::purchasing {

namespace SupplierRulesText {
inline const QString Caption = QStringLiteral("Selected supplier replenishment rules");
inline const QString Heading = QStringLiteral("Setting replenishment rules for: ");
inline const QString NoMinimum = QStringLiteral("Please enter a minimum level level.");
inline const QString MinimumNotAbove0 = QStringLiteral("Please enter a minimum stock level.");
inline const QString NoMaximum = QStringLiteral("Please enter a maximum order level amount.");
inline const QString AllNotSaved =
    QStringLiteral("Save did not succeed.  Try again.  Make sure you have entered values.");
inline const QString OneNotSaved = QStringLiteral("Could not save the rules. Please try again.");
} // namespace SupplierRulesText

struct ReplenishRule {
    bool autoReplenish = false;   // AUTOLOAD 1
    double minimum = 0;           // ITEMWARN
    double maximum = 0;           // TOTAL_ORD
};

struct SupplierRuleItem {
    uint32_t recNo = 0;
    QString matCode;              // MATCODE
    QString matDesc;              // MATDESC
    bool autoReplenish = false;   // AUTOLOAD = 1
    double itemWarn = 0;          // ITEMWARN
    double totalOrd = 0;          // TOTAL_ORD
};

// The rule typed into the screen's boxes.  With "Auto replenish on" ticked,
// in this order: a minimum that is empty, one not above 0, a maximum empty
// or not above 0 each give their message.  A text that is not a number
// gives failureMessage (the screen's save failure), whether ticked or not.
// Empty when the rule is good, which is then in *rule.
QString readReplenishRule(bool autoReplenish, const QString& minimumText, const QString& maximumText,
                          const QString& failureMessage, ReplenishRule* rule);

struct RuleSaveOutcome {
    bool ok = false;
    QString failure;              // why the save stopped
    int written = 0;              // items given the rule
};

class SupplierReplenishRules {
public:
    SupplierReplenishRules(QString dataFolder, int coyNo, QString suppCode);

    // How long each write waits for another lane's lock (the table's own
    // wait unless set).
    void setLockWait(int milliseconds) { lockWait_ = milliseconds; }

    // The supplier's items of the company, in file order.  Throws
    // data::DataError when the item table cannot be read.
    std::vector<SupplierRuleItem> items() const;
    // The item at recNo given the rule.
    RuleSaveOutcome saveItem(uint32_t recNo, const ReplenishRule& rule);
    // Every item of the supplier given the rule, from the first; stops at
    // the first failure.
    RuleSaveOutcome saveAll(const ReplenishRule& rule);

private:
    QString dataFolder_;
    int coyNo_;
    QString suppCode_;
    int lockWait_ = -1;
};

} // namespace brindle::purchasing
