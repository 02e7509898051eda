#pragma once
// Deletes that run as one ordered plan from a journal in the data folder:
// every delete of several rows of several tables that must not stop half
// way (a customer, a job card, a supplier invoice) shares the journal, the
// run and the row steps here.
//
//   DeletePlanJournal journal(dataDir, QStringLiteral("JobDelete"), key);
//   if (!journal.acquire()) ...                        // another lane runs it
//   JournalPlan plan = journal.readPlan().value_or(freshPlan);
//   DeleteOutcome out = runJournalled(journal, plan, tableOfStep, runStep);
//
// The journal is a small file in the data folder, one per thing being
// deleted ("<prefix>-<key in hex>.json": the plan as JSON in the program's
// journal frame, PlanJournal.h; one of the builds before, plain JSON, is
// still taken up), written before the first step and
// after each step, and removed once the last step is done.  It lives in the
// shared data folder, not the lane's program folder, because what is half
// deleted is shared: the next attempt may come from any lane, and the lane
// that started may never run again.  While a lane runs a plan it holds a
// lock on the journal, so two lanes never run one delete at once.  The next
// attempt takes the plan from the journal (the switches as they were when
// the delete was confirmed) and runs every step again from the first: each
// step removes what is left of its rows and finds nothing to do where it
// had finished, and rows another lane added meanwhile are removed too.  So
// the plans put the row that makes the thing visible (the customer's
// header, the job card) last: one cut short still shows on every lane and
// can be deleted again.
//
// A step that fails stops the run and names its table; every later step is
// left for the next attempt.
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brindle::data {

class Table;

struct JournalStep {
    QString name;        // as the journal names it
    bool done = false;
};

// A plan as the journal holds it: what the steps need (header) and the steps.
struct JournalPlan {
    QJsonObject header;
    std::vector<JournalStep> steps;
};

class DeletePlanJournal {
public:
    // prefix names the kind of delete ("CustomerDelete", "JobDelete").
    DeletePlanJournal(const QString& dataDir, const QString& prefix, const QString& key);
    ~DeletePlanJournal();
    DeletePlanJournal(const DeletePlanJournal&) = delete;
    DeletePlanJournal& operator=(const DeletePlanJournal&) = delete;

    // The journal file (its name holds the key in hex).
    const QString& path() const { return path_; }
    // Takes the journal's lock (creating the file when missing); false when
    // another lane holds it.  DataError when the file cannot be made.
    bool acquire();
    // The plan a run cut short left; empty when there is none (or the file
    // cannot be read as a plan, or names a step that knownStep refuses: the
    // next run then starts a new one).
    std::optional<JournalPlan> readPlan(const std::function<bool(const QString&)>& knownStep) const;
    // Writes the plan whole, and with durable waits until it is on the
    // disk.  DataError when it cannot.
    void writePlan(const JournalPlan& plan, bool durable = true);
    // Removes the file (and lets go of the lock).
    void remove();
    bool exists() const;

private:
    QString path_;
    int fd_ = -1;
};

struct DeleteOutcome {
    bool complete = false;
    QString failedTable;    // the table of the step that failed
    QString error;          // what the data layer said
};

// Runs every step of the plan in order (runStep with the step's name),
// marking each in the journal as it is done; removes the journal once the
// last is done.  The plan reaches the disk before the first row goes; the
// marks only tell how far a run got (the next attempt starts from the first
// step again), so they need not wait for the disk.
DeleteOutcome runJournalled(DeletePlanJournal& journal, JournalPlan& plan,
                            const std::function<QString(const QString& step)>& tableOf,
                            const std::function<void(const QString& step)>& runStep);

// --- the row steps the plans are made of ---------------------------------------------

// The rows of table whose column holds exactly value (text compared without
// its trailing blanks): through the tag of that column when the index has
// one, else by reading the table.
std::vector<uint32_t> rowsWithValue(data::Table& table, const QString& column, const QVariant& value);
// Deletes the rows (those already deleted are left alone).
void deleteRecords(data::Table& table, const std::vector<uint32_t>& rows);
// Deletes the rows of table whose column holds exactly value, as
// rowsWithValue finds them: the tag of the column names the rows, and each
// is checked for the value on the batch's read, under its lock, before it
// goes (no row is read twice).
void deleteRowsWithValue(data::Table& table, const QString& column, const QVariant& value);
// Packs a table after a delete; false (nothing changed) when its file is
// missing or another lane holds it, whose deleted rows then stay hidden.
bool packUnlessHeld(const QString& dataDir, const QString& table);

} // namespace brindle::data
