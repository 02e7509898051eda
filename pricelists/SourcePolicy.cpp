/*
 * Holds the settings of each price-list source and the lists of sources the screen offers.
 * makePolicies builds one row per source, and policies() keeps the finished table for the life of
 * the program, so sourcePolicy can hand out references into it. screenEntries and screenSource
 * both work from screenSources, so a position in the entries shown leads back to the right source,
 * provided that kind and books are the same in both calls. The two description functions at the
 * end word a stock line or group by the LineNaming they are given.
 */
#include "pricelists/SourcePolicy.h"

#include <algorithm>
#include <vector>

namespace brindle::pricelists {

namespace {

using S = ListSource;

// Designated initializers must follow the order in which SourcePolicy declares its fields, and a
// field left out takes its default from there. The order of the rows does not matter, since
// sourcePolicy searches by source; the order on screen comes from screenSources.
std::vector<SourcePolicy> makePolicies()
{
    std::vector<SourcePolicy> all;
    auto add = [&](SourcePolicy p) { all.push_back(std::move(p)); };

    add({.source = S::Placemakers, .loadEntry = "Placemakers", .updateEntry = "Placemakers", .suffix = "PL",
         .loadFailMessage = "Importing of Placemakers stock list failed.",
         .updateFailMessage = "Updating of Placemakers price list failed."});
    // The update entry ends in a blank. screenEntries passes it on as it stands, while
    // readerNotBuiltMessage trims the entry it is given.
    add({.source = S::CartersGroups, .loadEntry = "Carters - with groups and sub-groups", .updateEntry = "Carters ",
         .suffix = "CA", .lineNaming = LineNaming::Carters,
         .loadFailMessage = "Importing of Carters stock list failed.",
         .updateFailMessage = "Updating of Carters price list failed."});
    // No updateEntry, as this source stands in generalLoad and not in generalUpdate. Adding it
    // there would need an entry here first.
    add({.source = S::CartersPlain, .loadEntry = "Carters - no groups or sub-groups", .suffix = "CA",
         .loadFailMessage = "Importing of Carters stock list failed."});
    add({.source = S::MasterTrade, .loadEntry = "MasterTrade/Corys/EquipSafety",
         .updateEntry = "MasterTrade/Corys/EquipSafety", .suffix = "MT",
         .loadFailMessage = "Importing of MasterTrade stock list failed.",
         .updateFailMessage = "Updating of MasterTrade price list failed."});
    add({.source = S::Mico, .loadEntry = "Mico", .updateEntry = "Mico", .suffix = "MI", .lineNaming = LineNaming::Mico,
         .loadFailMessage = "Importing of Mico stock list failed.",
         .updateFailMessage = "Updating of Mico price list failed."});
    add({.source = S::JARussell, .loadEntry = "J. A. Russell", .updateEntry = "J. A. Russell", .suffix = "JA",
         .loadFailMessage = "Importing of J.A. Russell stock list failed.",
         .updateFailMessage = "Updating of J.A. Russell price list failed."});
    add({.source = S::IdealElectrical, .loadEntry = "Ideal Electrical", .updateEntry = "Ideal Electrical",
         .headerLines = 1, .suffix = "IE",
         .loadFailMessage = "Importing of Ideal Electrical stock list failed.",
         .updateFailMessage = "Updating of Ideal Electrical price list failed. Did you download this from the Ideal web site?"});
    // The fail messages are left to their defaults here. Another source further down has the same
    // suffix, so a suffix alone does not identify a source.
    add({.source = S::RizavaPriceBreaks, .loadEntry = "RizAvas - with price breaks",
         .updateEntry = "Rizavas/Electus - with price breaks", .headerLines = 1, .suffix = "JC",
         .loadNeedsSupplier = false, .updateTakesSupplier = false, .updateKey = UpdateKey::MatCodeCoy,
         .unstocked = Unstocked::Skip});
    add({.source = S::Telfers, .loadEntry = "Telfers (Redpath, Radcliff)", .updateEntry = "Telfers (Redpaths, Radcliffs)",
         .headerLines = 1, .suffix = "TF", .unstocked = Unstocked::Skip,
         .loadFailMessage = "Importing of Telfers stock list failed.",
         .updateFailMessage = "Updating of Telfer's price list failed."});
    // Unlike the price-break row with the same suffix, this one leaves loadNeedsSupplier at its
    // default and gives a message for a failed update but none for a failed load.
    add({.source = S::RizavaSilverCore, .loadEntry = "Rizavas - NZ Silver core prices",
         .updateEntry = "Rizavas - NZ Silver Core", .headerLines = 3, .suffix = "JC", .updateTakesSupplier = false,
         .updateKey = UpdateKey::MatCodeCoy, .unstocked = Unstocked::Skip,
         .updateFailMessage = "Updating of Silver Core price list failed."});
    // The one row that keys updates by MatCode and sets LoadCount::RowsWithCode. Like the three
    // rows after it, it gives no suffix.
    add({.source = S::BrindleInventory, .loadEntry = "Brindle Inventory", .updateEntry = "Varnok Inventory",
         .headerLines = 1, .loadNeedsSupplier = false, .updateTakesSupplier = false, .gstAddOn = false,
         .updateKey = UpdateKey::MatCode, .unstocked = Unstocked::Skip, .loadCount = LoadCount::RowsWithCode,
         .loadRefusedWithItems = true, .loadFailMessage = "Importing of Brindle Inventory failed.",
         .updateFailMessage = "Updating of Brindle's stock file failed."});
    add({.source = S::Myob, .loadEntry = "MYOB retail basics - stock export file (CSV)",
         .updateEntry = "MYOB - stock import (CSV)", .headerLines = 1, .loadNeedsSupplier = false,
         .updateTakesSupplier = false, .gstAddOn = false, .updateKey = UpdateKey::MatCodeCoy,
         .unstocked = Unstocked::Skip, .loadRefusedWithItems = true, .lineNaming = LineNaming::Myob,
         .loadFailMessage = "Importing of MYOB stock file did not finish.",
         .updateFailMessage = "Updating from MYOB export stock list failed."});
    add({.source = S::OrvanelComplete, .loadEntry = "Orvanel Complete - stock file (CSV)",
         .updateEntry = "Orvanel Complete - stock (CSV)", .headerLines = 1, .loadNeedsSupplier = false,
         .updateTakesSupplier = false, .updateKey = UpdateKey::MatCodeCoy, .unstocked = Unstocked::Skip,
         .loadRefusedWithItems = true, .loadFailMessage = "Importing of Orvanel Complete stock file did not finish.",
         .updateFailMessage = "Updating from Orvanel Complete stock list failed."});
    // The one row with BadRow::Pass, for loads and updates alike, and the one that turns
    // updateCodeUpper off.
    add({.source = S::QuickBooks, .loadEntry = "QuickBooks IIF as CSV", .updateEntry = "QuickBooks - IIF file to CSV",
         .headerLines = 1, .loadNeedsSupplier = false, .updateTakesSupplier = false,
         .loadBadRow = BadRow::Pass, .updateBadRow = BadRow::Pass, .updateKey = UpdateKey::MatCodeCoy,
         .updateCodeUpper = false, .unstocked = Unstocked::Skip, .loadFailMessage = "Importing of Quickbooks export stock file did not finish.",
         .updateFailMessage = "Updating from QuickBooks IIF to CSV stock list failed."});
    // The five rows from here on set books, and they are the same five that bookList holds; a new
    // one has to go into both.
    add({.source = S::EducationalDistributors, .loadEntry = "Education Distributors Ltd",
         .updateEntry = "Educational Distributors Ltd", .books = true, .headerLines = 12, .suffix = "EDL",
         .loadBadRow = BadRow::Skip, .updateBadRow = BadRow::Skip, .unstocked = Unstocked::Skip,
         .loadFailMessage = "Some EDL items were not imported.",
         .updateFailMessage = "Updating of EDL stock list did not complete."});
    add({.source = S::HarperCollins, .loadEntry = "Harper Collins", .updateEntry = "Harper Collins", .books = true,
         .suffix = "HC", .unstocked = Unstocked::Skip,
         .loadFailMessage = "Importing of Harper Collins stock list failed.",
         .updateFailMessage = "Updating of Harper Collins stock list did not complete."});
    add({.source = S::DavidBateman, .loadEntry = "David Bateman", .updateEntry = "David Bateman", .books = true,
         .suffix = "DB", .loadFailMessage = "Importing of David Bateman stock list failed.",
         .updateFailMessage = "Updating of David Bateman did not complete."});
    add({.source = S::Reeds, .loadEntry = "Reeds", .updateEntry = "Reeds", .books = true, .headerLines = 1,
         .suffix = "RD", .loadBadRow = BadRow::Skip, .loadFailMessage = "Importing of Reeds stock list failed.",
         .updateFailMessage = "Updating Reeds stock list failed."});
    add({.source = S::CraigPotton, .loadEntry = "Craig Potton Publishers", .updateEntry = "Craig Potton Publishers",
         .books = true, .headerLines = 1, .suffix = "CP", .loadBadRow = BadRow::Skip, .updateBadRow = BadRow::Skip,
         .unstocked = Unstocked::Skip, .loadFailMessage = "Importing of Craig Potton stock list failed.",
         .updateFailMessage = "Updating of Craig Potton stock list failed."});
    return all;
}

const std::vector<SourcePolicy>& policies()
{
    // Built at the first call and once only, even when threads arrive together, as C++ guarantees
    // for a local static.
    static const std::vector<SourcePolicy> all = makePolicies();
    return all;
}

} // namespace

// The source must have a row in makePolicies, since the result of the search is dereferenced
// without a test. The reference stays valid because the table is not changed after it is built.
const SourcePolicy& sourcePolicy(ListSource source)
{
    const auto& all = policies();
    const auto found = std::find_if(all.begin(), all.end(), [&](const SourcePolicy& p) { return p.source == source; });
    return *found;   // every source has its row (the tests check it)
}

const std::vector<ListSource>& screenSources(RunKind kind, bool books)
{
    // Position counts: screenSource turns an index into a source through these lists. The load
    // list has one source more, third in line, so index 3 of a load is index 2 of an update.
    static const std::vector<ListSource> generalLoad = {
        S::Placemakers,     S::CartersGroups,    S::CartersPlain,     S::MasterTrade, S::Mico,
        S::JARussell,       S::IdealElectrical,  S::RizavaPriceBreaks, S::Telfers,    S::RizavaSilverCore,
        S::BrindleInventory, S::Myob,            S::OrvanelComplete,  S::QuickBooks};
    static const std::vector<ListSource> generalUpdate = {
        S::Placemakers,      S::CartersGroups, S::MasterTrade,     S::Mico,           S::JARussell,
        S::IdealElectrical,  S::RizavaPriceBreaks, S::Telfers,    S::RizavaSilverCore, S::BrindleInventory,
        S::Myob,             S::OrvanelComplete, S::QuickBooks};
    static const std::vector<ListSource> bookList = {S::EducationalDistributors, S::HarperCollins, S::DavidBateman,
                                                     S::Reeds, S::CraigPotton};
    if (books)
        return bookList;
    return kind == RunKind::Load ? generalLoad : generalUpdate;
}

QStringList screenEntries(RunKind kind, bool books)
{
    QStringList out;
    for (ListSource s : screenSources(kind, books))
        out << (kind == RunKind::Load ? sourcePolicy(s).loadEntry : sourcePolicy(s).updateEntry);
    return out;
}

// Gives nothing for an index outside the list, such as the -1 a Qt combo box reports when no entry
// is chosen. kind and books must be those the entries were built with.
std::optional<ListSource> screenSource(RunKind kind, bool books, int index)
{
    const auto& list = screenSources(kind, books);
    if (index < 0 || index >= int(list.size()))
        return std::nullopt;
    return list[size_t(index)];
}

QString readerNotBuiltMessage(const QString& entry)
{
    return QStringLiteral("Reading \"%1\" lists is not part of this version of Brindle Cash Register yet.")
        .arg(entry.trimmed());
}

// No blank is added after the prefix: line PAINT becomes "Stock line-PAINT" in the third case.
// Plain leaves the switch and returns the line unchanged.
QString lineDescription(LineNaming naming, const QString& line)
{
    switch (naming) {
    case LineNaming::Carters: return QStringLiteral("Carters stock line -") + line;
    case LineNaming::Mico: return QStringLiteral("Mico stock line -") + line;
    case LineNaming::Myob: return QStringLiteral("Stock line-") + line;
    case LineNaming::Plain: break;
    }
    return line;
}

// In the first two cases the group stands before the line: line PAINT with group GLOSS ends in
// "stock group- GLOSS-PAINT".
QString groupDescription(LineNaming naming, const QString& line, const QString& group)
{
    switch (naming) {
    case LineNaming::Carters: return QStringLiteral("Carters stock group- ") + group + QStringLiteral("-") + line;
    case LineNaming::Mico: return QStringLiteral("Mico stock group- ") + group + QStringLiteral("-") + line;
    case LineNaming::Myob: return QStringLiteral("Stock group: ") + line;
    case LineNaming::Plain: break;
    }
    return line;
}

} // namespace brindle::pricelists
