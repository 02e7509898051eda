#pragma once
// Housekeeping of the sale tables: the copy of the live sale rows into the
// sales library (RCashSales.dbf, RReceipt.dbf, RSalesDet.dbf) with the live
// tables emptied afterwards, and the clear of old live rows without
// archiving them.
//
//   LibraryCopy copy(dataFolder);
//   const CopyOutcome c = copy.run([](const HousekeepingProgress& p) { ... });
//   if (!c.ok()) dialogs().error(c.refusal.isEmpty() ? c.failure : c.refusal);
//
//   SalesClear clear(dataFolder);
//   const ClearOutcome r = clear.run(upTo, progress);   // rows dated up to upTo, that day included
//   for (const PassedOverRow& p : r.passedOver) ...     // rows a lane kept locked
//
// The copy.  Every lane must be out of the live tables: the copy opens all
// three of them exclusively before it reads a row and refuses, naming the
// table and having changed nothing, while a lane has one open; it keeps them
// until they are emptied.  It refuses too, naming the days, while a
// completed docket or a payment row is not yet BANKED: the library takes
// banked days only, never the sales the banking screen is still to total.
// A docket never completed (held, or open on a lane: no sale type) is left
// in the live tables, header and lines, so it can still be released, paid
// or resumed; those two tables then have the copied rows deleted rather
// than being emptied.
// Rows go across by column name: columns only the
// live table has are dropped, text is cut to the library column's width,
// and RSalesDet.dbf numbers the lines it receives itself (TRANCOUNT).  The
// order of writes is what makes a cut-short run safe:
//   1. the journal HousekeepingCopy.json in the data folder notes, for each
//      library table, how many rows it held before this copy (written to
//      the disk before the first row is appended);
//   2. the three copies, each library table flushed (data::Table::flush);
//   3. only then the live tables are emptied, one after the other, and the
//      journal forgets each one as it is emptied (the file goes with the
//      last).
// The library tables are held exclusively too.  Their rows go in without
// index keys (the tables are opened without their index) and each tag is
// built again from the rows once the copy into the table is flushed: one
// sorted build costs a fraction of a million single key insertions.  They
// are added in bulk (data/BulkAppend.h): the header counts them once the
// table's copy is done, so a run cut short leaves uncounted rows that the
// next run writes over.  A run
// cut short before that leaves keys missing, which the next lane to open
// the table adds (or the next copy's build).  A library index with a tag
// that is not a plain one on the column of its name is kept up to date row
// by row instead.
// A run that finds a journal was preceded by one that stopped half way: the
// rows its library tables received after the noted count are compared with
// the live rows, and a live row that stands there (column by column, as it
// would be copied) is not appended again; each library row answers for one
// live row.  So a run after an interruption never archives a row twice,
// whether the stop came during a copy, between the copies and the emptying
// or between two emptyings, and rows the lanes added meanwhile are archived
// once.  (A live row changed after the interruption counts as a new row.)
//
// The clear runs while lanes sell.  It takes dates up to yesterday only
// (today's rows are in use), and never a row whose money is not yet
// banked: a float row not DEPOSITED, a docket or payment row not BANKED,
// and the lines of such a docket are kept and counted (keptUnbanked), so a
// mis-picked date cannot take the sales of a day still to bank.  It walks
// JXFloat.dbf, CshSales.dbf, SalesDet.dbf and Receipt.dbf in that order,
// each in record order, and deletes every other row of every company dated
// on or before the chosen day (a docket line by its docket's header: a docket
// goes whole, its lines after midnight too, or stays whole)
// through the table layer's locked step (the row is locked and read again,
// then deleted; data::Table::edit), so a row is never deleted from under a
// lane that is writing it: a row another lane keeps locked beyond the wait
// is passed over and listed, and so is any other row the table layer
// refuses to delete.  Rows without a date are kept.  A table that cannot be
// opened or read stops the run with its failure text and the layer's
// message; the tables before it stay cleared.  Each table's deletions are
// flushed to the disk before the next table starts.
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brindle::endofday {

// How far a run has got: the table at work, rows done of rows.
struct HousekeepingProgress {
    enum class Stage { Copying, Indexing, Emptying, Clearing };
    Stage stage = Stage::Copying;
    QString table;       // the file name ("SalesDet.dbf")
    uint64_t done = 0;
    uint64_t total = 0;
};
using HousekeepingProgressFn = std::function<void(const HousekeepingProgress&)>;

// One live table and its library table, in the order the copy takes them.
struct LibraryPair {
    QString live;        // "CshSales.dbf"
    QString library;     // "RCashSales.dbf"
};
const std::vector<LibraryPair>& libraryPairs();

// The library's presence switches the copy (and the library reports) on.
inline const QString kLibraryLineTable = QStringLiteral("RSalesDet.dbf");
bool libraryPresent(const QString& dataFolder);

// The journal of a copy under way, in the data folder.
inline const QString kCopyJournal = QStringLiteral("HousekeepingCopy.json");

struct CopyCount {
    QString live;
    uint64_t copied = 0;       // rows appended to the library by this run
    uint64_t alreadyThere = 0; // rows an interrupted run had archived
    uint64_t keptLive = 0;     // rows of dockets never completed, left in the live table
};

struct CopyOutcome {
    QString refusal;           // nothing done: a lane had a live table open (names it), or
                               // rows are not yet banked (names their days)
    QString failure;           // the run stopped part way (names the table)
    std::vector<CopyCount> counts;
    bool ok() const { return refusal.isEmpty() && failure.isEmpty(); }
};

class LibraryCopy {
public:
    explicit LibraryCopy(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

    // Copies and empties the three live tables as described above.  Never
    // throws: a table that cannot be opened, read or written ends the run
    // with failure set (refusal when nothing was touched).  progress is
    // called at the start of each table and every few thousand rows.
    CopyOutcome run(const HousekeepingProgressFn& progress = {}) const;

private:
    QString dataFolder_;
};

// One of the clear's four tables.
struct ClearStep {
    QString table;         // "JXFloat.dbf"
    QString dateColumn;    // "FLOATDATE"
    QString failureText;   // "Failed to clear  JXFloat"
};
const std::vector<ClearStep>& clearSteps();

struct PassedOverRow {
    QString table;
    uint32_t recNo = 0;
    QString reason;        // the table layer's message
};

struct ClearOutcome {
    QString refusal;       // nothing done: the date is not before today (says why)
    QString failure;       // the failing table's text and the layer's message; empty on success
    QString failedTable;
    std::vector<PassedOverRow> passedOver;
    uint64_t keptUnbanked = 0;   // rows of the dates kept because they are not yet banked
    uint64_t deleted = 0;
    bool ok() const { return refusal.isEmpty() && failure.isEmpty(); }
};

class SalesClear {
public:
    explicit SalesClear(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

    // How long a row another lane has locked is waited for before it is
    // passed over (1 second unless set).
    void setLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }

    // Why a clear up to upTo is refused (a date from today on), or nullopt.
    static std::optional<QString> refusal(const QDate& upTo);
    // Deletes the banked rows dated up to upTo, that day included.  Never
    // throws.
    ClearOutcome run(const QDate& upTo, const HousekeepingProgressFn& progress = {}) const;

private:
    QString dataFolder_;
    int lockWaitMs_ = 1000;
};

namespace HousekeepingText {
inline const QString ConfirmCopy = QStringLiteral("Confirm you wish to update the library and clear transactions.");
inline const QString CopyComplete = QStringLiteral("Housekeeping complete.");
inline const QString CopyInterrupted = QStringLiteral("Housekeeping interrupted.  Was someone still using the POS?");
inline const QString ConfirmClear = QStringLiteral("Proceed with housekeeping?");
inline const QString ClearRunning = QStringLiteral("Carrying out housekeeping.  Please wait.");
inline const QString ClearComplete = QStringLiteral("Housekeeping completed.");
inline const QString ClearNotComplete = QStringLiteral("Housekeeping did not complete.");
inline const QString ClearTooRecent = QStringLiteral(
    "Sales can be cleared up to yesterday at the latest: today's sales, and the float rows of the lanes still "
    "logged on, are in use.  Choose an earlier date.");
// "3 rows were kept because their sales are not yet banked ..." after a
// clear that met rows of the dates not yet banked.
QString keptUnbanked(uint64_t rows);
// "The sales of 14/03/2024 and 15/03/2024 are not yet banked ..." when
// the copy refuses days still to bank.
QString notYetBanked(const std::vector<QDate>& days);
// "2 rows were in use by another lane ..." after a clear that passed rows over.
QString passedOver(size_t rows);
// "SalesDet.dbf: 1,200 of 48,000 rows" and the like.
QString progressText(const HousekeepingProgress& p);
} // namespace HousekeepingText

} // namespace brindle::endofday
