#pragma once
// A price-list run: a load that builds a company's items from a file, or an
// update that re-prices them, for any source with a reader.
//
//   RunRequest r;
//   r.kind = RunKind::Update;  r.source = ListSource::BrindleInventory;
//   r.options.iCoyCode = 1;    r.path = "/media/usb/YWInventory.csv";
//   RunReport report = runPriceList(dataFolder, r, [](const RunProgress& p) { ... });
//   show(report.message);
//
// Nothing is ever half imported.  A run goes in three steps:
//  1. Read.  The whole file is read and every data line cut and converted
//     by the source's reader into planned writes (ItemPlan), before anything
//     is written.  A row the reader cannot take ends the run as the source's
//     policy says (SourcePolicy: refuse the run naming the file and line, or
//     list the row and go on).  The list ends at its first empty line, or
//     at a row its source takes as its end (PlanBuilder::endList); lines
//     after it are listed as not read.
//  2. Check.  The company's items are read once; a load into a company the
//     source may not load into, and an update that meets rows it may not
//     leave unstocked, are refused here with every such row listed.
//  3. Write.  The plan goes into a journal in the data folder (written whole
//     and synced before any table is touched, held under an exclusive lock
//     while the run writes), then every row is written in the data layer's
//     locked steps: stock lines, groups and suppliers by look-up-and-append
//     (Table::postIfAbsent); the items in batches -- the rows an update
//     edits a span of neighbouring records at a time, locked and read again
//     together (data::RowBatch), each changed on that fresh read, setting
//     only the columns the source sets, so a sale another lane posts
//     meanwhile is kept; new items a batch at a time under the table's
//     header lock (data::AppendBatch), each looked up under that lock first
//     as a look-up-and-append does.  A batch is short, so that a lane
//     waiting for one of its rows gets its turn within the lock wait.  Rows
//     of other tables that go with the items (a Rizava price-table row, a
//     MYOB extra prompt) follow in the locked steps of a row each, among the
//     company's rows only, a prompt only when its item stands.  The tables
//     are flushed to the disk and only then is the journal removed.
//
// A run cut short -- the lane killed, the power lost, the disk full -- leaves
// its journal behind (a data::PlanJournal).  The next start of any lane
// (completePriceRuns, called by the program at start-up, by the two screens
// when they open, and by every run before it reads the items for its
// check, so that the values it keeps of them are those the earlier run
// left) takes the journal's lock and writes the plan again from the start,
// which completes it: a look-up-and-append finds the row it added before,
// and an edit is made only on a row that still holds the values the plan
// read before the run (a row the run wrote already, or one another run or
// screen wrote since, is left as it stands, so an older run never undoes a
// newer one).  A row the plan read nothing of, one it adds, is left as it
// stands, and listed, when another lane added it meanwhile or wrote it
// since the run added it.  The journal
// lives in the data folder so that whichever lane starts next can complete
// it; a journal whose lock is held belongs to a run still going on another
// lane and is left alone.
//
// Failures: an unreadable file, a refused run and a write error all come
// back in the report (ok false, a message); nothing is thrown.  A write
// error (a full disk, a row locked past the lock wait) stops the run with
// its journal kept, so the rest is written at the next start.
#include "pricelists/NameIndex.h"
#include "pricelists/SourcePolicy.h"
#include "pricelists/StockCreation.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::pricelists {

// The screen's choices a reader may read.
struct RunOptions {
    int iCoyCode = 0;
    int iInvLine = 0;             // LINENO of new items
    QDate today;                  // LAST_SOLD of new items
    bool addGst = false;          // the GST box is shown and ticked
    double gstPercent = 0;        // 0 when GST is not enabled for the company
    QString suppCode;             // the screen's supplier code
    bool createNewItems = false;  // update: "Create new items"
    bool linesAndGroups = false;  // "Includes lines and groups"
    bool distributorPrice = false; // "Includes distributor price"
    bool stockLevels = false;     // update: "Include stock levels"
    bool updateSupplierCodes = false;   // update: "Update supplier codes"
    bool updateLinesAndGroups = false;  // update: "Update lines and groups"
    // Options of the supplier readers.
    bool createLinesAndGroups = true;   // "Create Lines and groups" / "Create line and matching group"
    bool byLineAndGroup = false;        // " Import Division ": "By Stock Line and Group"
    QString divisionLine;
    QString divisionGroup;
    double multiplier = 0;              // "Currency conversion multiplier :"
};

// The writes planned for one data line.
struct ItemPlan {
    int lineNo = 0;
    QString code;                       // the item code as read, for the lists
    QString key;                        // the value of the run's key column
    bool mayEdit = false;               // an item with the key is edited (updates)
    bool mayCreate = false;             // a new item is added when none has the key
    std::vector<FieldWrite> newFields;  // a new item's own fields
    // Fields a new item starts with that are the same for many items of the
    // run, shared by them (PlanBuilder::sharedNewItemFields); written
    // before newFields.  Null when none.
    std::shared_ptr<const std::vector<FieldWrite>> sharedNewFields;
    std::vector<FieldWrite> setFields;  // written on the found or new item
    // The values of setFields' columns on the stocked item as the run read
    // it before writing (empty when none was read): a run completed from
    // its journal edits the item only while it still holds them.
    QVariantList before;
};

struct LinePlan {
    QString code;
    QString description;
};
struct GroupPlan {
    QString line;
    QString group;
    QString description;
};
struct SupplierPlan {
    QString code;
    QString name;
};

// A row of another table a run writes: the extra prompt that goes with a
// MYOB item (StkItems.dbf), a Rizava price-table row (rizavaspl.DBF).  It
// is found among the company's rows of its table by its key columns (their
// values among fields, compared as item keys are) and written in the same
// locked steps as the items: edited on a fresh read under the row's lock,
// or added by look-up-and-append on those columns.
struct SideRowPlan {
    int lineNo = 0;
    QString table;
    QStringList keyFields;              // COYCODE first; the rest name the row within the company
    std::vector<FieldWrite> fields;     // the key columns' values included
    bool mayEdit = false;               // a row with the key is edited
    bool mayCreate = true;              // a row is added when none has the key
    int withItem = -1;                  // the item (index in RunPlan::items) it is written only with; -1: none
    QVariantList before;                // as ItemPlan::before, for fields outside keyFields
};

struct RunPlan {
    RunKind kind = RunKind::Load;
    ListSource source = ListSource::BrindleInventory;
    int coyCode = 0;
    QString fileName;
    QString keyField;                   // MATCODECOY (loads), else the update's key column
    std::vector<LinePlan> lines;
    std::vector<GroupPlan> groups;
    std::vector<SupplierPlan> suppliers;
    std::vector<ItemPlan> items;
    std::vector<SideRowPlan> sideRows;
};

struct RowNote {
    int lineNo = 0;                     // 0: not about one line
    QString text;
};

// What a reader is handed for each data line.
class PlanBuilder {
public:
    PlanBuilder(RunPlan& plan, const RunOptions& options, std::vector<RowNote>& notes,
                QHash<QString, int> itemWidths);

    const RunOptions& options() const { return options_; }
    int lineNo() const { return lineNo_; }
    void setLineNo(int lineNo) { lineNo_ = lineNo; }

    // The value for its Materials.DBF column.  A text wider than the
    // column: a code, bar code or unit (a cut one would name another item,
    // or price another quantity) leaves the whole row not loaded, the line
    // and column named (rowProblem); any other text, a description, is cut
    // to the column and listed.
    QString cut(const QString& column, const QString& value);
    // A code cut to width characters (a column of another table), listed.
    QString cutTo(const QString& what, const QString& value, int width);
    // A stock group code of line held to width characters (the group
    // table's): a longer one is cut and listed, and two codes of the line
    // that become one are listed too.
    QString groupCode(const QString& line, const QString& group, int width);
    // Why the line being read cannot be loaded as a whole (a code wider
    // than its column), once; nullopt when it can.
    std::optional<QString> takeRowProblem();

    void addItem(ItemPlan item);
    // sharedNewItemFields of the run's options, made once for all its items.
    const std::shared_ptr<const std::vector<FieldWrite>>& sharedNewItemFields();
    void addLine(const QString& code, const QString& description);
    void addGroup(const QString& line, const QString& group, const QString& description);
    void addSupplier(const QString& code, const QString& name);
    // A row of another table; with withLastItem it is written only when the
    // item added last by addItem is (added or found by an update).  Its
    // texts are held to the widths of that table's columns as cut() does.
    void addSideRow(SideRowPlan row, bool withLastItem);
    // A row passed over, with the reason.
    void skip(const QString& reason);
    int skipped() const { return skipped_; }
    // The list ends at the line being read, for the reason given (a row
    // its source takes as the end of the list); nothing after it is read.
    void endList(const QString& why) { listEnd_ = why; }
    std::optional<QString> takeListEnd() { return std::exchange(listEnd_, std::nullopt); }

private:
    RunPlan& plan_;
    const RunOptions& options_;
    std::vector<RowNote>& notes_;
    QHash<QString, int> itemWidths_;
    NameIndex<int> itemWidthAt_;   // itemWidths_ by the plan's column names
    QSet<QString> lineKeys_, groupKeys_, supplierKeys_;
    QHash<QString, QString> groupsAsListed_;   // a line's group codes as kept, by line + code: the code as listed
    int lineNo_ = 0;
    int skipped_ = 0;
    std::optional<QString> rowProblem_;
    std::optional<QString> listEnd_;
    std::shared_ptr<const std::vector<FieldWrite>> sharedNewItemFields_;

    QString fit(const QString& table, const QString& column, const QString& value, int width);
    int itemWidth(const QString& column);   // 0: not a text column of the item table
};

// One source's reading: its header check and its data lines, each cut by a
// parser into a typed row and turned by a writer into planned writes.
class ListReader {
public:
    virtual ~ListReader() = default;
    // A problem with the file's header lines, or nullopt.
    virtual std::optional<QString> checkHeader(const std::vector<QString>& headerLines, const RunOptions& options,
                                               RunKind kind) const
    {
        return std::nullopt;
    }
    // A problem with the tables the run's options name (a stock line that
    // must exist, rows that forbid a load), checked before the file is
    // read; nullopt when there is none.
    virtual std::optional<QString> checkTables(const QString& dataFolder, const RunOptions& options,
                                               RunKind kind) const
    {
        return std::nullopt;
    }
    // Plans one data line; returns why it cannot be read, or nullopt.
    virtual std::optional<QString> readRow(const QString& line, RunKind kind, PlanBuilder& builder) const = 0;
};

// The reader of a source; nullptr while it is not part of this version.
const ListReader* readerFor(ListSource source);
// Sets the reader of a source (the tests' readers; nullptr returns to the
// built-in one).  The reader must outlive its use.
void setListReader(ListSource source, const ListReader* reader);

struct RunRequest {
    RunKind kind = RunKind::Load;
    ListSource source = ListSource::BrindleInventory;
    QString path;
    RunOptions options;
};

struct RunProgress {
    enum class Phase { Reading, Writing };
    Phase phase = Phase::Reading;
    int linesRead = 0;
    int linesTotal = 0;
    int rowsWritten = 0;
    int rowsTotal = 0;
};
using ProgressSink = std::function<void(const RunProgress&)>;

struct RunReport {
    RunKind kind = RunKind::Load;
    ListSource source = ListSource::BrindleInventory;
    QString fileName;         // the list's file name, without its folder
    bool fromJournal = false; // a run cut short, completed from its journal
    bool ok = false;          // every row handled as its source's policy says
    bool refused = false;     // nothing was written
    bool interrupted = false; // a write failed; the journal completes the run at the next start
    QString problem;          // why the run was refused or stopped
    int linesInFile = 0;
    int rowsRead = 0;         // data lines read
    int recLoaded = 0;        // what the loading screen reports as loaded (SourcePolicy::loadCount)
    int written = 0;          // items added
    int updated = 0;          // items re-priced
    int skipped = 0;          // data lines passed over
    int failedRows = 0;       // of them, lines that could not be loaded (the run then reports failure)
    int alreadyDone = 0;      // rows an earlier, cut-short run of the plan had written
    int linesCreated = 0;
    int groupsCreated = 0;
    int suppliersCreated = 0;
    int sideRowsAdded = 0;    // rows of other tables added (extra prompts, price-table rows)
    int sideRowsUpdated = 0;  // rows of other tables edited
    std::vector<RowNote> notes;   // skipped rows and cut codes, with their reasons

    // "Rows read: 12, written: 10, updated: 0, skipped: 2." and the notes.
    QString summary(int maxNotes = 20) const;
};

RunReport runPriceList(const QString& dataFolder, const RunRequest& request, const ProgressSink& progress = {});

// Completes every run cut short in the data folder whose journal no running
// lane holds; one report per journal completed.
std::vector<RunReport> completePriceRuns(const QString& dataFolder, const ProgressSink& progress = {});

// The journals of unfinished runs in the data folder (file names).
QStringList pendingPriceRuns(const QString& dataFolder);

// For tests of a run cut short: called after each item row written to the
// table (its batch committed), with the number written so far.
void setRowWrittenHook(std::function<void(int)> hook);
// For tests: called while a batch of items is held, after each row put in
// it, with the rows the batch holds so far (none of them in the table yet).
void setRowHeldHook(std::function<void(int)> hook);
// For tests: the most item rows a batch holds (0: the batches' own most).
void setRunBatchRows(int rows);

} // namespace brindle::pricelists
