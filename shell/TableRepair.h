#pragma once
// The optimise run (packing: deleted rows removed, indexes rebuilt) and the
// index rebuild of the utilities menu, over their fixed lists of tables.
//
//   TablePacking packing(dataDir);
//   for (const RepairStep& s : packing.steps()) { ... }   // what will run
//   const RepairOutcome r = packing.run(progress);
//
// Each table is opened exclusively by the table layer (data::pack,
// data::rebuildTags), so another lane that has it open stops the run at
// that table with the layer's message, which names it; the tables before it
// keep their work.  Before starting, each run checks that no other lane has
// any of its tables open (TableLocks) and refuses with nothing done when
// one has.  An optional table (its presence switches a feature on) that is
// missing is passed over and listed as such; any other missing table stops
// the run as a failure.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace brindle::shell {

// One table of a run.
struct RepairStep {
    QString table;          // the file name as listed ("Rizavaspl.dbf")
    QStringList tags;       // the index rebuild's tags, in order
    QString label;          // the index rebuild's "Label5" text while it runs
    QString errorMessage;   // the index rebuild's message when it fails
};

// What happened to one table.
struct RepairLine {
    enum class Result { Done, PassedOver, Failed };
    QString table;
    Result result = Result::Done;
    QString text;           // why it was passed over or failed
};

struct RepairOutcome {
    QString refusal;        // the run did not start (a lane has a table open)
    std::vector<RepairLine> lines;
    bool success() const;   // started, and no table failed
    const RepairLine* failure() const;   // the table that stopped the run
};

// Called before each table with its step and the number of the table
// (from 1).
using RepairProgress = std::function<void(const RepairStep& step, int number)>;

class TablePacking {
public:
    explicit TablePacking(QString dataDir) : dataDir_(std::move(dataDir)) {}
    // The tables of this folder's run: the fixed list, the stock price
    // tables only when WZBuckPr.dbf exists and the button tables only when
    // HospBtn.dbf exists.
    std::vector<RepairStep> steps() const;
    RepairOutcome run(const RepairProgress& progress = {}) const;

private:
    QString dataDir_;
};

class IndexRebuild {
public:
    explicit IndexRebuild(QString dataDir) : dataDir_(std::move(dataDir)) {}
    // The eleven tables with their tags, texts and messages.
    static const std::vector<RepairStep>& steps();
    RepairOutcome run(const RepairProgress& progress = {}) const;

private:
    QString dataDir_;
};

} // namespace brindle::shell
