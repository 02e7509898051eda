#include "pos/EntryChecks.h"

#include "platform/Dialogs.h"
#include "pos/PriceRules.h"
#include "pos/SaleRecords.h"

namespace brindle::pos {

namespace {

bool refuse(const QString& text, int beeps = 1)
{
    for (int i = 0; i < beeps; ++i)
        platform::dialogs().beep();
    platform::dialogs().warning(text);
    return false;
}

} // namespace

bool CheckEntries(const EntryCheckInput& in)
{
    bool result = true;
    if (!in.amountEntry) {
        if (in.currentLineCode == LineCode::Expense)
            return refuse(EntryCheckText::PayOutExists, 2);
        if (!in.laybyPayment && !in.validCode)
            result = refuse(EntryCheckText::ValidCode);
    }
    if (in.laybyPayment) {
        if (in.charge == 0)
            result = refuse(EntryCheckText::SelectLayby);
        return result;
    }
    if (in.amountEntry) {
        const QString amount = in.amountText.trimmed();
        if (amount.isEmpty())
            result = refuse(EntryCheckText::EnterAmount);
        else if (entryNumber(amount).value_or(0) < 0)
            result = refuse(EntryCheckText::AmountAboveZero);
        return result;
    }
    const QString quantity = in.quantityText.trimmed();
    if (quantity.isEmpty() || entryNumber(quantity).value_or(0) == 0)
        result = refuse(EntryCheckText::EnterQuantity);
    return result;
}

} // namespace brindle::pos
