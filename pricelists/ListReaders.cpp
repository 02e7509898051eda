// The sources whose readers are part of this version.
#include "pricelists/InventoryReader.h"
#include "pricelists/RowReaders.h"

#include <map>

namespace brindle::pricelists {

namespace {

// Readers put in place by setListReader. The map holds plain pointers and owns nothing, so a
// reader must outlive its entry.
std::map<ListSource, const ListReader*>& setReaders()
{
    static std::map<ListSource, const ListReader*> readers;
    return readers;
}

} // namespace

const ListReader* readerFor(ListSource source)
{
    if (const auto found = setReaders().find(source); found != setReaders().end())
        return found->second;
    static const InventoryReader inventory;
    switch (source) {
    case ListSource::BrindleInventory: return &inventory;
    default: break;
    }
    // Built once, on first use. The loop needs ListSource to run without gaps from 0 to
    // CraigPotton; at() throws for a source beyond it.
    static const std::map<ListSource, ListRowReader> rowReaders = [] {
        std::map<ListSource, ListRowReader> all;
        for (int s = 0; s <= int(ListSource::CraigPotton); ++s)
            all.emplace(ListSource(s), ListRowReader(ListSource(s)));
        return all;
    }();
    return &rowReaders.at(source);
}

void setListReader(ListSource source, const ListReader* reader)
{
    // A null reader removes the entry, and readerFor falls back to the built-in one.
    if (reader)
        setReaders()[source] = reader;
    else
        setReaders().erase(source);
}

} // namespace brindle::pricelists
