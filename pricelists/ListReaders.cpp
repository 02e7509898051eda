// The sources whose readers are part of this version.
#include "pricelists/InventoryReader.h"

namespace brindle::pricelists {

const ListReader* readerFor(ListSource source)
{
    static const InventoryReader inventory;
    switch (source) {
    case ListSource::BrindleInventory: return &inventory;
    default: return nullptr;
    }
}

} // namespace brindle::pricelists
