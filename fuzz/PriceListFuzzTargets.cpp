/*
 * Feeds arbitrary text lines to the price list readers and the inventory file reader and aborts
 * when a result contradicts itself. kListTargets pairs each list target's name with its source;
 * from that table listFileInput picks a source by name at run time, and the templates make one
 * plain function per row, as Target holds a bare function pointer. Both ways end in
 * listSourceInput. Inventory files have an entry point of their own, which also writes rows back
 * and reads them again.
 */
#include "fuzz/PriceListFuzzTargets.h"

#include "pricelists/InventoryFile.h"
#include "pricelists/LineCursor.h"
#include "pricelists/ListRows.h"
#include "pricelists/PriceRun.h"

#include <cstring>
#include <iterator>
#include <utility>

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

struct ListTarget {
    const char* name;
    pricelists::ListSource source;
};

// A row added here becomes a target by itself, since priceListTargets takes the count from
// std::size.
const ListTarget kListTargets[] = {
    {"placemakers_list", pricelists::ListSource::Placemakers},
    {"carters_groups_list", pricelists::ListSource::CartersGroups},
    {"carters_plain_list", pricelists::ListSource::CartersPlain},
    {"mastertrade_list", pricelists::ListSource::MasterTrade},
    {"mico_list", pricelists::ListSource::Mico},
    {"jarussell_list", pricelists::ListSource::JARussell},
    {"telfers_list", pricelists::ListSource::Telfers},
    {"ideal_list", pricelists::ListSource::IdealElectrical},
    {"rizava_breaks_list", pricelists::ListSource::RizavaPriceBreaks},
    {"silvercore_list", pricelists::ListSource::RizavaSilverCore},
    {"orvanel_list", pricelists::ListSource::OrvanelComplete},
    {"myob_list", pricelists::ListSource::Myob},
    {"quickbooks_list", pricelists::ListSource::QuickBooks},
    {"edl_list", pricelists::ListSource::EducationalDistributors},
    {"harpercollins_list", pricelists::ListSource::HarperCollins},
    {"davidbateman_list", pricelists::ListSource::DavidBateman},
    {"reeds_list", pricelists::ListSource::Reeds},
    {"craigpotton_list", pricelists::ListSource::CraigPotton},
};

void listPromise(bool kept, const char* target, const char* what)
{
    if (!kept) {
        std::fprintf(stderr, "%s: %s\n", target, what);
        std::abort();
    }
}

int listSourceInput(const ListTarget& target, const uint8_t* data, size_t size)
{
    using namespace brindle::pricelists;
    const std::vector<QString> lines =
        splitListLines(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const ListReader* reader = readerFor(target.source);
    RunOptions options;
    options.iCoyCode = 1;
    options.suppCode = QStringLiteral("ACME");
    // The options come from the input's length, so one input always runs with the same ones: 7
    // bytes turn on both addGst and createNewItems, 9 only addGst, 4 only createNewItems and 6
    // neither.
    options.addGst = size % 2 == 1;
    options.gstPercent = 15;
    options.createNewItems = size % 3 == 1;
    for (const QString& line : lines) {
        const ListRowRead r = readListRow(target.source, line);
        listPromise(r.row.has_value() == r.problem.isEmpty(), target.name, "a row both read and refused");
        if (!reader)
            continue;
        for (RunKind kind : {RunKind::Load, RunKind::Update}) {
            // A fresh plan for each line and kind, so the item count below belongs to this one
            // reading.
            RunPlan plan;
            std::vector<RowNote> notes;
            PlanBuilder b(plan, options, notes, {});
            b.setLineNo(1);
            const std::optional<QString> problem = reader->readRow(line, kind, b);
            listPromise(plan.items.size() <= 1, target.name, "one line planned more than one item");
            listPromise(!problem || (plan.items.empty() && !problem->isEmpty()), target.name,
                        "a refused line planned an item or gave no reason");
        }
    }
    return 0;
}

} // namespace

int listFileInput(const char* target, const uint8_t* data, size_t size)
{
    for (const ListTarget& t : kListTargets)
        if (std::strcmp(t.name, target) == 0)
            return listSourceInput(t, data, size);
    std::fprintf(stderr, "no list target %s\n", target);
    std::abort();
}

namespace {

template <size_t I>
int listTargetInput(const uint8_t* data, size_t size)
{
    return listSourceInput(kListTargets[I], data, size);
}

template <size_t... I>
std::vector<Target> listTargets(std::index_sequence<I...>)
{
    return {Target{kListTargets[I].name, &listTargetInput<I>}...};
}

} // namespace

int inventoryFileInput(const uint8_t* data, size_t size)
{
    using namespace brindle::pricelists;
    const std::vector<QString> lines =
        splitListLines(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // front() below needs at least one line.
    if (lines.empty())
        return 0;
    // The header written for a layout must be recognised as that same layout; an unrecognised
    // first line skips this check and the rows are still read.
    if (const std::optional<InventoryLayout> layout = layoutOfHeader(lines.front()))
        inventoryPromise(layoutOfHeader(inventoryHeader(*layout)) == layout, "a header names another layout");
    for (bool linesAndGroups : {false, true})
        for (bool distributor : {false, true}) {
            const InventoryReadOptions o{linesAndGroups, distributor};
            (void)checkInventoryHeader(lines.front(), o);
            const InventoryLayout l = inventoryLayout(linesAndGroups, distributor, false);
            for (size_t i = 1; i < lines.size(); ++i) {
                const InventoryRead r = readInventoryRow(lines[i], o);
                // Exactly one of row and problem must be filled.
                inventoryPromise(r.row.has_value() != !r.problem.isEmpty(), "a row both read and refused");
                if (!r.row)
                    continue;
                // The comparison starts from the written line and not from lines[i], since the
                // input may spell the same row in another way; only the second writing must match
                // the first.
                const QString first = inventoryLine(*r.row, l);
                const InventoryRead again = readInventoryRow(first, o);
                // Must come before the next check, which dereferences the row.
                inventoryPromise(again.row.has_value(), "a written row does not read back");
                inventoryPromise(inventoryLine(*again.row, l) == first, "a written row reads back changed");
            }
        }
    for (size_t i = 0; i < lines.size(); ++i) {
        // One cursor serves all five cuts, so the later ones meet whatever the earlier ones left,
        // possibly nothing. The header line is cut too.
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
    static const std::vector<Target> all = [] {
        // Puts inventory_file first and the lists after it in table order; the names are string
        // literals, so the copied pointers stay valid.
        std::vector<Target> out = {{"inventory_file", &inventoryFileInput}};
        for (const Target& t : listTargets(std::make_index_sequence<std::size(kListTargets)>()))
            out.push_back(t);
        return out;
    }();
    return all;
}

} // namespace brindle::fuzz
