#include "fuzz/PriceListFuzzTargets.h"

#include "pricelists/InventoryFile.h"
#include "pricelists/LineCursor.h"

#include <cstdio>
#include <cstdlib>

namespace brindle::fuzz {

namespace {

void inventoryPromise(bool kept, const char* what)
{
    if (!kept) {
        std::fprintf(stderr, "inventory_file: %s\n", what);
        std::abort();
    }
}

} // namespace

int inventoryFileInput(const uint8_t* data, size_t size)
{
    using namespace brindle::pricelists;
    const std::vector<QString> lines =
        splitListLines(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (lines.empty())
        return 0;
    if (const std::optional<InventoryLayout> layout = layoutOfHeader(lines.front()))
        inventoryPromise(layoutOfHeader(inventoryHeader(*layout)) == layout, "a header names another layout");
    for (bool linesAndGroups : {false, true})
        for (bool distributor : {false, true}) {
            const InventoryReadOptions o{linesAndGroups, distributor};
            (void)checkInventoryHeader(lines.front(), o);
            const InventoryLayout l = inventoryLayout(linesAndGroups, distributor, false);
            for (size_t i = 1; i < lines.size(); ++i) {
                const InventoryRead r = readInventoryRow(lines[i], o);
                inventoryPromise(r.row.has_value() != !r.problem.isEmpty(), "a row both read and refused");
                if (!r.row)
                    continue;
                const QString first = inventoryLine(*r.row, l);
                const InventoryRead again = readInventoryRow(first, o);
                inventoryPromise(again.row.has_value(), "a written row does not read back");
                inventoryPromise(inventoryLine(*again.row, l) == first, "a written row reads back changed");
            }
        }
    for (size_t i = 0; i < lines.size(); ++i) {
        LineCursor c(lines[i]);
        (void)c.maybeQuoted();
        (void)c.fixed(3, 7);
        c.dropThrough(QLatin1Char('$'));
        (void)c.field(QLatin1Char('~'));
        (void)c.fieldOrRest(QLatin1Char(','));
        inventoryPromise(c.remaining().size() <= lines[i].size(), "the cutter ran past its line");
    }
    return 0;
}

const std::vector<Target>& priceListTargets()
{
    static const std::vector<Target> all = {{"inventory_file", &inventoryFileInput}};
    return all;
}

} // namespace brindle::fuzz
