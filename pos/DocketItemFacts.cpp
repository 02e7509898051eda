/*
 * Keeps item, group, price-table and deal reads in two maps keyed by item code, so that pricing a
 * docket repeatedly does not repeat the look-ups. The maps fill on demand through of and
 * dealPrice, and are emptied by a change of docket or by a posted entry.
 */
#include "pos/DocketItemFacts.h"

namespace brindle::pos {

// Before the first call no number is held, which compares unequal to any docket, so that call
// clears too.
void DocketItemFacts::useDocket(double slipNo)
{
    if (slipNo_ != slipNo)
        forgetAll();
    slipNo_ = slipNo;
}

namespace {

bool inSet(const ItemFacts& f)
{
    return f.row && f.row->setMember() && f.row->setUnits() >= 1;
}

} // namespace

void DocketItemFacts::forget(const QString& code)
{
    deals_.erase(code);
    const auto it = items_.find(code);
    const bool held = it != items_.end();
    // Membership is taken before the erase below, which destroys the facts it is judged from.
    const bool member = held && inSet(it->second);
    if (held)
        items_.erase(it);
    if (member || !held)
        std::erase_if(items_, [](const auto& kv) { return inSet(kv.second); });
}

void DocketItemFacts::entered(const QString& code, const ItemFacts* read)
{
    // The entry read its deal afresh (the combo step): so does the pricing.
    deals_.erase(code);
    const auto it = items_.find(code);
    if (!read || !read->item || inSet(*read) || (it != items_.end() && inSet(it->second))) {
        forget(code);
        return;
    }
    items_.insert_or_assign(code, *read);
}

void DocketItemFacts::forgetAll()
{
    slipNo_.reset();
    items_.clear();
    deals_.clear();
}

std::optional<double> DocketItemFacts::dealPrice(const QString& code)
{
    if (auto it = deals_.find(code); it != deals_.end())
        return it->second;
    std::optional<double> price;
    if (const std::optional<QString> deal = lookup_.comboDealOf(code))
        for (const ComboComponent& c : lookup_.comboComponents(*deal))
            if (c.itemCode == code) {
                price = c.itemBuy;
                break;
            }
    // An empty price is stored as well, so an item in no deal is not looked up again.
    return deals_.emplace(code, price).first->second;
}

void DocketItemFacts::notePriceRow(const QString& code, const std::optional<PriceTableRow>& row)
{
    if (auto it = items_.find(code); it != items_.end() && it->second.item)
        it->second.row = row;
}

const ItemFacts& DocketItemFacts::of(const QString& code)
{
    if (auto it = items_.find(code); it != items_.end())
        return it->second;
    ItemFacts f;
    f.item = lookup_.byCode(code);
    if (f.item) {
        f.group = lookup_.group(f.item->stkGroup);
        f.row = lookup_.priceTable(code);
    }
    // An unknown code is also kept, with group and row empty. The returned reference survives
    // later insertions into the map, but not the erasing of this item.
    return items_.emplace(code, std::move(f)).first->second;
}

} // namespace brindle::pos
