#pragma once
// What each price-list source is, as data: the entries of the two screens'
// source lists, the header lines its files carry, the supplier suffix of
// its items' STOCKCODE, whether it needs a supplier code on the screen,
// whether the GST add-on applies to it, what a bad row does to a run, how an
// update finds an item and what it does with a row it does not stock, what
// a load counts, and the messages of a failed run.
//
//   const SourcePolicy& p = sourcePolicy(ListSource::BrindleInventory);
//   if (p.headerLines > 0) ...
//   std::optional<ListSource> s = loadSource(bookMode, comboIndex);
//
// Every screen, reader and test reads this one table; nothing else repeats a
// source's rules.  A run always parses and checks the whole file before it
// writes anything, so "fail" here means that a bad row refuses the whole
// run, nothing written, with the file and line named; "skip" lists the row
// and goes on (the run then reports that a row was not loaded); "pass"
// lists it and goes on as a row handled; "stop" writes the rows before it
// and reads no further.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brindle::pricelists {

enum class ListSource {
    Placemakers,
    CartersGroups,       // Carters - with groups and sub-groups (the update's only Carters layout)
    CartersPlain,        // Carters - no groups or sub-groups (loading only)
    MasterTrade,
    Mico,
    JARussell,
    IdealElectrical,
    RizavaPriceBreaks,
    Telfers,
    RizavaSilverCore,
    BrindleInventory,    // this system's own YWInventory.csv
    Myob,
    OrvanelComplete,
    QuickBooks,
    EducationalDistributors,
    HarperCollins,
    DavidBateman,
    Reeds,
    CraigPotton,
};

enum class RunKind { Load, Update };

// What a row that cannot be read does to the run.
enum class BadRow {
    Fail,   // the run is refused, nothing written; the message names the file and line
    Skip,   // the row is listed and passed over; the run reports failure
    Pass,   // the row is listed and passed over; the run still succeeds
    Stop,   // the rows before it are written, the rest of the file is not read
};

// The item column an update matches a row by (compared without regard to
// letter case, as loads and updates both do).
enum class UpdateKey {
    StockCode,    // the code, "-" and the source's suffix
    MatCodeCoy,   // the code, "-" and the company
    MatCode,      // the code
};

// What an update does with a row whose item the company does not stock,
// "Create new items" unticked.
enum class Unstocked {
    Fail,     // the update is refused before anything is written, the rows listed
    Skip,     // the row is listed and passed over
    Create,   // a new item is added whatever the box says
};

// What a load counts as loaded.
enum class LoadCount {
    RowsWithCode,  // every data line read that named an item
    RowsWritten,   // the items the run wrote
};

// The descriptions given to stock lines and groups a load creates.
enum class LineNaming {
    Plain,     // the line itself, for both
    Carters,   // "Carters stock line -" + line, "Carters stock group- " + group + "-" + line
    Mico,      // "Mico stock line -" + line, "Mico stock group- " + group + "-" + line
    Myob,      // "Stock line-" + line, "Stock group: " + line
};

struct SourcePolicy {
    ListSource source;
    QString loadEntry = {};        // the loading screen's entry
    QString updateEntry = {};      // the update screen's entry; empty when it offers none
    bool books = false;       // a publisher's list, offered in book-shop mode
    int headerLines = 0;      // lines skipped before the data (each pass)
    QString suffix = {};           // STOCKCODE suffix; empty when the source keys no STOCKCODE
    bool loadNeedsSupplier = true;     // the loading screen's supplier code must be found
    bool updateTakesSupplier = true;   // new items of an update take the screen's supplier
    bool gstAddOn = true;              // "Add G.S.T." raises its prices
    BadRow loadBadRow = BadRow::Fail;
    BadRow updateBadRow = BadRow::Fail;
    UpdateKey updateKey = UpdateKey::StockCode;
    bool updateCodeUpper = true;       // new items of an update store the code upper-cased
    Unstocked unstocked = Unstocked::Fail;
    LoadCount loadCount = LoadCount::RowsWritten;
    bool loadRefusedWithItems = false; // a load into a company that has items is refused
    LineNaming lineNaming = LineNaming::Plain;
    QString loadFailMessage = {};           // shown before the screen's own failure message
    QString updateFailMessage = {};

    int suffixWidth() const { return int(suffix.size()); }
};

const SourcePolicy& sourcePolicy(ListSource source);

// The sources of a screen's list in its order (general or book list).
const std::vector<ListSource>& screenSources(RunKind kind, bool books);
// The entries of that list, as shown.
QStringList screenEntries(RunKind kind, bool books);
// The source of an entry of that list; nullopt for an index outside it.
std::optional<ListSource> screenSource(RunKind kind, bool books, int index);

// The message for a source whose reader is not part of this version.
QString readerNotBuiltMessage(const QString& entry);

// The names of stock lines and groups a load creates for a source.
QString lineDescription(LineNaming naming, const QString& line);
QString groupDescription(LineNaming naming, const QString& line, const QString& group);

} // namespace brindle::pricelists
