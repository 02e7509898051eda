#include "pos/DocketItemFacts.h"

namespace brindle::pos {

void DocketItemFacts::useDocket(double slipNo)
{
    if (slipNo_ != slipNo)
        forgetAll();
    slipNo_ = slipNo;
}

void DocketItemFacts::forgetAll()
{
    slipNo_.reset();
    items_.clear();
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
    return items_.emplace(code, std::move(f)).first->second;
}

} // namespace brindle::pos
