#include "data/DeletePlan.h"
#include "platform/DurableSteps.h"

#include "data/DataError.h"
#include "data/PlanJournal.h"
#include "data/RowBatch.h"
#include "data/Table.h"
#include "data/TableIndex.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace brindle::data {

DeletePlanJournal::DeletePlanJournal(const QString& dataDir, const QString& prefix, const QString& key)
    : path_(QDir(dataDir).filePath(QStringLiteral("%1-%2.json")
                                       .arg(prefix, QString::fromLatin1(key.toUtf8().toHex()))))
{
}

DeletePlanJournal::~DeletePlanJournal()
{
    platform::closeSharedFile(fd_);   // lets the journal's lock go
}

bool DeletePlanJournal::acquire()
{
    if (fd_ < 0)
        fd_ = lockedJournal(path_, true);
    return fd_ >= 0;
}

bool DeletePlanJournal::exists() const
{
    QFile f(path_);
    return f.exists() && f.size() > 0;
}

namespace {

const QByteArray kDeletePlanMark = QByteArrayLiteral("BRDELP01");

} // namespace

std::optional<JournalPlan> DeletePlanJournal::readPlan(const std::function<bool(const QString&)>& knownStep) const
{
    // The builds before wrote the JSON alone; a torn journal reads as none.
    std::optional<QByteArray> bytes;
    try {
        bytes = readJournalFile(path_, {kDeletePlanMark}, true);
    } catch (const DataError&) {
    }
    if (!bytes)
        return std::nullopt;
    QJsonObject o = QJsonDocument::fromJson(*bytes).object();
    if (o.isEmpty() || !o.contains(QStringLiteral("steps")))
        return std::nullopt;
    JournalPlan plan;
    for (const QJsonValue& v : o.value(QStringLiteral("steps")).toArray()) {
        const QString name = v.toObject().value(QStringLiteral("step")).toString();
        if (!knownStep(name))
            return std::nullopt;
        plan.steps.push_back({name, v.toObject().value(QStringLiteral("done")).toBool()});
    }
    if (plan.steps.empty())
        return std::nullopt;
    o.remove(QStringLiteral("steps"));
    plan.header = o;
    return plan;
}

void DeletePlanJournal::writePlan(const JournalPlan& plan, bool durable)
{
    if (fd_ < 0 && !acquire())
        throw DataError("The delete journal " + path_.toStdString() + " is held by another lane.");
    QJsonArray steps;
    for (const JournalStep& s : plan.steps)
        steps.append(QJsonObject{{QStringLiteral("step"), s.name}, {QStringLiteral("done"), s.done}});
    QJsonObject o = plan.header;
    o.insert(QStringLiteral("steps"), steps);
    const QByteArray bytes = frameJournal(kDeletePlanMark, QJsonDocument(o).toJson(QJsonDocument::Compact));
    // Written in place under the lock (a new file would not be the one
    // locked); a journal torn by a crash reads as none, and the next
    // attempt plans afresh (every step can run again).
    if (platform::durable::ftruncate(fd_, 0) != 0 || platform::durable::pwrite(fd_, bytes.constData(), size_t(bytes.size()), 0) != bytes.size()
        || (durable && platform::durable::fdatasync(fd_) != 0))
        throw DataError("The delete journal " + path_.toStdString() + " could not be written: " + std::strerror(errno));
}

void DeletePlanJournal::remove()
{
    platform::durable::unlink(QFile::encodeName(path_).constData());
    platform::closeSharedFile(fd_);
    fd_ = -1;
}

DeleteOutcome runJournalled(DeletePlanJournal& journal, JournalPlan& plan,
                            const std::function<QString(const QString& step)>& tableOf,
                            const std::function<void(const QString& step)>& runStep)
{
    for (JournalStep& s : plan.steps)
        s.done = false;
    journal.writePlan(plan, true);
    for (JournalStep& s : plan.steps) {
        try {
            runStep(s.name);
            s.done = true;
            journal.writePlan(plan, false);
        } catch (const std::exception& e) {
            return {false, tableOf(s.name), QString::fromUtf8(e.what())};
        }
    }
    journal.remove();
    return {true, {}, {}};
}

namespace {

// Whether the current row holds value in the column at, as rowsWithValue
// compares.
bool holdsValue(const Table& t, int at, const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? t.field(at).asString().trimmed() == value.toString()
                                                : t.field(at).asInteger() == value.toLongLong();
}

// Deletes the rows a batch of neighbours at a time; goes says, on the
// batch's fresh read of a live row, whether it goes.
void deleteInBatches(Table& t, std::vector<uint32_t> rows, const std::function<bool()>& goes)
{
    // Neighbouring rows a batch at a time: the step runs again from its
    // start after a cut, so a batch lost with the lane is deleted then.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const RowSpan& span : RowBatch::spans(rows)) {
        RowBatch batch(t);
        batch.hold(span);   // when another lane keeps a row locked, each row locks itself
        for (uint32_t r : span.rows) {
            t.goTo(r);
            if (!t.isDeleted() && goes())
                t.deleteRecord();
        }
        batch.commit();
    }
}

} // namespace

std::vector<uint32_t> rowsWithValue(Table& t, const QString& column, const QVariant& value)
{
    // A tag on exactly the column names the rows in one look-up, and the
    // table reads each run of neighbouring rows in one block.
    if (t.index() && t.index()->recordsWithKey(column.toStdString(), value, false)) {
        std::vector<uint32_t> rows;
        t.forEachEqual(column, value, [&](const Table& row) { rows.push_back(row.recNo()); });
        return rows;
    }
    bool tagged = false;
    if (t.index()) {
        try {
            t.setOrder(column);
            tagged = true;
        } catch (const DataError&) {
        }
    }
    std::vector<uint32_t> rows;
    if (tagged) {
        t.setRange({value}, {value});
    } else {
        t.setOrder({});
        t.first();
    }
    const int at = t.fieldIndex(column);
    if (at < 0)
        throw DataError("Table " + t.tableName().toStdString() + " has no field " + column.toStdString() + ".");
    for (; !t.eof(); t.next())
        if (holdsValue(t, at, value))
            rows.push_back(t.recNo());
    if (tagged)
        t.clearRange();
    return rows;
}

void deleteRowsWithValue(Table& t, const QString& column, const QVariant& value)
{
    const int at = t.fieldIndex(column);
    if (at < 0)
        throw DataError("Table " + t.tableName().toStdString() + " has no field " + column.toStdString() + ".");
    std::optional<std::vector<uint32_t>> rows;
    if (t.index())
        rows = t.index()->recordsWithKey(column.toStdString(), value, false);
    if (!rows)
        rows = rowsWithValue(t, column, value);
    deleteInBatches(t, std::move(*rows), [&] { return holdsValue(t, at, value); });
}

void deleteRecords(Table& t, const std::vector<uint32_t>& rows)
{
    deleteInBatches(t, rows, [] { return true; });
}

bool packUnlessHeld(const QString& dataDir, const QString& table)
{
    if (!data::tableExists(dataDir, table))
        return false;
    try {
        data::pack(dataDir, table);
        return true;
    } catch (const DataError&) {
        return false;
    }
}

} // namespace brindle::data
