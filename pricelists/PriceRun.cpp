#include "pricelists/PriceRun.h"

#include "data/DataError.h"
#include "data/PlanJournal.h"
#include "data/RowBatch.h"
#include "data/Table.h"
#include "data/TableIndex.h"
#include "data/catalogue/Catalogue.h"
#include "pricelists/LineCursor.h"
#include "pricelists/NameIndex.h"
#include "pricelists/RunJournal.h"
#include "stock/StockRecords.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <utility>

namespace brindle::pricelists {

namespace {

std::function<void(int)>& rowWrittenHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// Keys compare without regard to letter case or trailing blanks, as the
// tables' text compares, and without the blanks before a "-": older loads
// of fixed-width lists stored the code padded inside the key ("AB    -PL"),
// and an update keyed by the trimmed code must find those items too.
QString runKeyText(QString s)
{
    // Most keys are stored as compared (capitals, no blanks): kept as they are.
    bool plain = true;
    for (const QChar c : std::as_const(s))
        if (c == QLatin1Char(' ') || c.unicode() >= 0x80 || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))) {
            plain = false;
            break;
        }
    if (plain)
        return s;
    s = s.toUpper();
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    for (qsizetype dash = s.indexOf(QLatin1Char('-')); dash > 0; dash = s.indexOf(QLatin1Char('-'), dash + 1)) {
        qsizetype from = dash;
        while (from > 0 && s.at(from - 1) == QLatin1Char(' '))
            --from;
        if (from < dash) {
            s.remove(from, dash - from);
            dash = from;
        }
    }
    return s;
}

QString updateKeyColumn(UpdateKey key)
{
    switch (key) {
    case UpdateKey::StockCode: return QStringLiteral("STOCKCODE");
    case UpdateKey::MatCodeCoy: return QStringLiteral("MATCODECOY");
    case UpdateKey::MatCode: return QStringLiteral("MATCODE");
    }
    return QStringLiteral("MATCODECOY");
}

// ---------------------------------------------------------------- journal

const QString kJournalPrefix = QStringLiteral("PriceRun-");

// ---------------------------------------------------------------- writing

struct ItemKeys {
    QHash<QString, uint32_t> byKey;   // the run's key column
    QHash<QString, uint32_t> byCoy;   // MATCODECOY
    int count = 0;
    // The values of the columns asked for (in the order of columns), of the
    // rows byKey names for the keys asked for.
    QStringList columns;
    QHash<uint32_t, QVariantList> values;
    // Rows a completing run found written by another since: later lines
    // of the plan on the same row leave it too.
    QSet<uint32_t> leftAlone;
};

ItemKeys readItemKeys(data::Table& items, int coyCode, const QString& keyField, const QStringList& capture = {},
                      const QSet<QString>& captureKeys = {})
{
    // The first row of a key in file order is the one the screens find.
    ItemKeys keys;
    const int keyIndex = items.fieldIndex(keyField);
    const int coyIndex = items.fieldIndex(QStringLiteral("MATCODECOY"));
    std::vector<int> captured;
    for (const QString& c : capture)
        if (const int at = items.fieldIndex(c); at >= 0) {
            keys.columns << c;
            captured.push_back(at);
        }
    // Room for every row of the table, which most often is the company's.
    keys.byKey.reserve(qsizetype(items.recordCount()));
    keys.byCoy.reserve(qsizetype(items.recordCount()));
    if (!captured.empty())
        keys.values.reserve(captureKeys.size());
    items.forEachEqual(QStringLiteral("COYCODE"), coyCode, [&](const data::Table& t) {
        ++keys.count;
        QString kept;
        auto keepFirst = [&](QHash<QString, uint32_t>& into, int column) {
            kept = runKeyText(t.field(column).asString());
            if (into.contains(kept))
                return false;
            into.insert(kept, t.recNo());
            return true;
        };
        if (keyIndex >= 0 && keepFirst(keys.byKey, keyIndex) && !captured.empty() && captureKeys.contains(kept)) {
            QVariantList& row = keys.values[t.recNo()];
            row.reserve(qsizetype(captured.size()));
            for (const int at : captured)
                row << t.field(at).value();
        }
        if (coyIndex >= 0)
            keepFirst(keys.byCoy, coyIndex);
    });
    return keys;
}

// The columns a plan's rows write.
template <typename Row>
QStringList writtenColumns(const std::vector<Row>& rows, const std::vector<FieldWrite> Row::*writes)
{
    NameIndex<qsizetype> seen;
    QStringList out;
    for (const Row& r : rows)
        for (const FieldWrite& f : r.*writes)
            seen.of(f.field, [&](const QString& name) {
                out << name;
                return out.size() - 1;
            });
    return out;
}

// The values a row held, in the order of the writes (null for a column the
// row lacks).
QVariantList valuesOf(const QVariantMap& row, const std::vector<FieldWrite>& writes)
{
    QVariantList out;
    out.reserve(qsizetype(writes.size()));
    for (const FieldWrite& f : writes)
        out << row.value(f.field);
    return out;
}

// The same of a row's values read in the order of columns.
QVariantList valuesOf(const QStringList& columns, NameIndex<qsizetype>& columnAt, const QVariantList& row,
                      const std::vector<FieldWrite>& writes)
{
    QVariantList out;
    out.reserve(qsizetype(writes.size()));
    for (const FieldWrite& f : writes) {
        const qsizetype at = columnAt.of(f.field, [&](const QString& name) { return columns.indexOf(name); });
        out << (at >= 0 && at < row.size() ? row[at] : QVariant());
    }
    return out;
}

bool sameStored(const QVariant& a, const QVariant& b, int decimals)
{
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        QString x = a.toString(), y = b.toString();
        while (x.endsWith(QLatin1Char(' ')))
            x.chop(1);
        while (y.endsWith(QLatin1Char(' ')))
            y.chop(1);
        return x == y;
    }
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return std::abs(a.toDouble() - b.toDouble()) <= 0.5 * std::pow(10.0, -decimals);
    return a == b;
}

enum class RowSince { AsBefore, Written, Changed, AddedByOther };

// How a row stands against the values its plan read before the run: as it
// was then (the plan's writes are still to make), as the plan writes it
// (made already), or changed by another writer since.
RowSince rowSince(const data::Table& t, const std::vector<FieldWrite>& writes, const QVariantList& before)
{
    bool asBefore = true;
    bool written = true;
    for (size_t i = 0; i < writes.size() && qsizetype(i) < before.size(); ++i) {
        const int column = t.fieldIndex(writes[i].field);
        if (column < 0)
            continue;
        const QVariant now = t.field(column).value();
        const int decimals = t.structure().fields[size_t(column)].decimals;
        if (now != before[qsizetype(i)])
            asBefore = false;
        if (writes[i].when == WriteWhen::Always && !sameStored(now, writes[i].value, decimals))
            written = false;
    }
    return asBefore ? RowSince::AsBefore : written ? RowSince::Written : RowSince::Changed;
}

// Whether the row holds every value writes always sets (columns the row
// lacks, and those in skip, aside).
bool holdsWrites(const data::Table& t, const std::vector<FieldWrite>& writes, const QSet<QString>& skip = {})
{
    for (const FieldWrite& f : writes) {
        const int column = t.fieldIndex(f.field);
        if (f.when != WriteWhen::Always || column < 0 || skip.contains(f.field))
            continue;
        if (!sameStored(t.field(column).value(), f.value, t.structure().fields[size_t(column)].decimals))
            return false;
    }
    return true;
}

// How a row a completing run finds stands when the plan read nothing of it
// before the run (none stood then; the plan adds it): added by the run
// itself (the new row's own values stand) and as the plan writes it
// (Written) or written by another since (Changed); or added by another
// lane meanwhile.
RowSince addedRowSince(const data::Table& t, const std::vector<FieldWrite>* shared,
                       const std::vector<FieldWrite>& own, const std::vector<FieldWrite>& set)
{
    QSet<QString> setColumns;   // set after the new row's own values
    for (const FieldWrite& f : set)
        setColumns.insert(f.field);
    if ((shared && !holdsWrites(t, *shared, setColumns)) || !holdsWrites(t, own, setColumns))
        return RowSince::AddedByOther;
    return holdsWrites(t, set) ? RowSince::Written : RowSince::Changed;
}

// The column numbers of the item table, looked up by name once per run.
class ItemColumns {
public:
    explicit ItemColumns(const data::Table& t) : table_(t) {}
    // -1 for a column older tables lack.
    int of(const QString& name)
    {
        return index_.of(name, [&](const QString& n) { return table_.fieldIndex(n); });
    }

private:
    const data::Table& table_;
    NameIndex<int> index_;
};

// Writes the planned columns on the row being edited or appended; the
// conditions are judged on the row as it stood before any of them.
void applyWrites(data::Table& t, ItemColumns& columns, const std::vector<FieldWrite>& writes)
{
    std::vector<std::pair<int, const FieldWrite*>> chosen;
    chosen.reserve(writes.size());
    for (const FieldWrite& f : writes) {
        const int column = columns.of(f.field);
        if (column < 0)
            continue;   // a column older tables lack
        switch (f.when) {
        case WriteWhen::Always: chosen.emplace_back(column, &f); break;
        case WriteWhen::WhenBlank:
            if (t.field(column).asString().trimmed().isEmpty())
                chosen.emplace_back(column, &f);
            break;
        case WriteWhen::WhenOtherDiffers: {
            const int other = columns.of(f.otherField());
            if (other < 0 || t.field(other).asString() != f.otherValue())
                chosen.emplace_back(column, &f);
            break;
        }
        }
    }
    for (const auto& [column, f] : chosen)
        t.field(column).setValue(f->value);
}

QString addedMeanwhileNote(const QString& code)
{
    return QStringLiteral("item %1 was added by another lane meanwhile.").arg(code);
}

// What editItem made of a line.
enum class Edited {
    Stands,   // the item stands written (now, or before by the run completed)
    Left,     // added by another lane meanwhile: left as it stands, not the run's
    Gone,     // the row no longer holds the key
};

// Edits the stocked item of the plan's key on record rec (the table's
// first row of the key when the run read them).  Gone when the row no
// longer holds the key (changed or deleted by another lane meanwhile), and
// the item is looked for no more.
Edited editItem(data::Table& items, ItemColumns& columns, const RunPlan& plan, const ItemPlan& it, ItemKeys& keys,
                RunReport& report, bool resuming, uint32_t rec)
{
    const QString key = runKeyText(it.key);
    items.goTo(rec);
    if (!items.isDeleted()) {
        items.edit();   // locks the row and reads it again (a batch's own fresh read)
        if (items.field(QStringLiteral("COYCODE")).asInteger() == plan.coyCode
            && runKeyText(items.field(plan.keyField).asString()) == key) {
            // A completing run edits only what no run wrote since.  An item
            // the plan read nothing of was not stocked then: the run added
            // it, or another lane did meanwhile.
            RowSince since = RowSince::AsBefore;
            if (resuming) {
                if (!it.before.isEmpty())
                    since = rowSince(items, it.setFields, it.before);
                else if (keys.leftAlone.contains(rec))
                    since = RowSince::Changed;
                else if (it.mayCreate)
                    since = addedRowSince(items, it.sharedNewFields.get(), it.newFields, it.setFields);
            }
            if (since != RowSince::AsBefore) {
                items.cancel();
                if (since == RowSince::Written) {
                    ++report.alreadyDone;
                    return Edited::Stands;
                }
                keys.leftAlone.insert(rec);
                if (since == RowSince::AddedByOther) {
                    ++report.skipped;
                    report.notes.push_back({it.lineNo, addedMeanwhileNote(it.code)});
                    return Edited::Left;
                }
                report.notes.push_back(
                    {it.lineNo,
                     QStringLiteral("item %1 was written by another run since; it was left as it stands.").arg(it.code)});
                return Edited::Stands;
            }
            applyWrites(items, columns, it.setFields);
            items.post();
            ++report.updated;
            return Edited::Stands;
        }
        items.cancel();
    }
    keys.byKey.remove(key);
    return Edited::Gone;
}

// The writes of the plan's items: the rows an update edits a span of
// neighbouring records at a time, under one lock and one fresh read
// (data::RowBatch); new items a batch at a time under the item table's
// header lock (data::AppendBatch), each looked up under that lock first, as
// a look-up-and-append does.  Other lanes wait for a batch as they would
// for a row being edited, well within their lock wait.  Rows reach the
// table when their batch is committed; the flush after the last one puts
// them on the disk, and until then the journal stands for them.
class ItemWriter {
public:
    // keys: the company's items as the run read them, each row looked at
    // again as it is written.
    ItemWriter(data::Table& items, const RunPlan& plan, ItemKeys keys, RunReport& report, const ProgressSink& progress,
               bool resuming)
        : items_(items), columns_(items), plan_(plan), report_(report), progress_(progress), resuming_(resuming),
          keys_(std::move(keys)), stands_(plan.items.size(), false), appends_(items)
    {
        anyEditable_ = std::any_of(plan.items.cbegin(), plan.items.cend(), [](const ItemPlan& i) { return i.mayEdit; });
        // Each item the run adds joins them.
        if (anyEditable_)
            keys_.byKey.reserve(keys_.byKey.size() + qsizetype(plan.items.size()));
        keys_.byCoy.reserve(keys_.byCoy.size() + qsizetype(plan.items.size()));
    }

    // Writes every item; the items that stand written, by index in the plan.
    std::vector<bool> write()
    {
        // 1. The items stocked when the run starts, in record order (a key's
        // lines in file order), a span at a time.
        std::vector<std::pair<uint32_t, size_t>> stocked;
        std::vector<size_t> others;
        for (size_t i = 0; i < plan_.items.size(); ++i) {
            const ItemPlan& it = plan_.items[i];
            const auto found = it.mayEdit ? keys_.byKey.constFind(runKeyText(it.key)) : keys_.byKey.constEnd();
            if (found != keys_.byKey.constEnd())
                stocked.emplace_back(*found, i);
            else
                others.push_back(i);
        }
        std::stable_sort(stocked.begin(), stocked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<uint32_t> recNos;
        recNos.reserve(stocked.size());
        for (const auto& s : stocked)
            recNos.push_back(s.first);
        const uint32_t most = std::min<uint32_t>(data::RowBatch::kMostRecords, batchLimit());
        auto next = stocked.cbegin();
        bool movedAway = false;   // an item whose row no longer holds its key
        for (const data::RowSpan& span : data::RowBatch::spans(recNos, most)) {
            data::RowBatch batch(items_);
            batch.hold(span);   // false: each row locks itself
            std::vector<size_t> held;
            for (; next != stocked.cend() && next->first <= span.last; ++next) {
                const Edited edited = editItem(items_, columns_, plan_, plan_.items[next->second], keys_, report_,
                                               resuming_, next->first);
                if (edited == Edited::Gone) {
                    others.push_back(next->second);
                    movedAway = true;
                } else {
                    stands_[next->second] = edited == Edited::Stands;
                    held.push_back(next->second);
                    rowHeld(int(held.size()));
                }
            }
            batch.commit();
            written(held.size());
        }
        // 2. The rest in file order: new items, and lines of items the run
        // adds or that moved away meanwhile.
        if (movedAway)
            std::sort(others.begin(), others.end());
        for (size_t k = 0; k < others.size(); ++k) {
            upcoming_ = {others.data() + k, others.size() - k};
            writeOther(others[k]);
        }
        upcoming_ = {};
        commitAppends();
        return stands_;
    }

    // For the tests: the most rows of a batch (0: the batches' own most).
    static int& batchLimitSetting()
    {
        static int most = 0;
        return most;
    }
    static std::function<void(int)>& rowHeldHook()
    {
        static std::function<void(int)> hook;
        return hook;
    }

private:
    data::Table& items_;
    ItemColumns columns_;
    const RunPlan& plan_;
    RunReport& report_;
    const ProgressSink& progress_;
    const bool resuming_;
    ItemKeys keys_;
    std::vector<bool> stands_;
    data::AppendBatch appends_;
    bool appending_ = false;     // appends_ holds the header lock
    uint32_t firstAppended_ = 0; // the first row of the batch of appends
    size_t pending_ = 0;         // items handled while the batch of appends is open
    int done_ = 0;
    bool anyEditable_ = false;   // a line of the plan edits a stocked item
    std::span<const size_t> upcoming_;   // the items still to write after the first ones, in order
    QHash<QString, std::vector<uint32_t>> lookedUp_;   // by lookAhead, while the batch of appends holds

    static uint32_t batchLimit()
    {
        const int most = batchLimitSetting();
        return most > 0 ? uint32_t(most) : std::numeric_limits<uint32_t>::max();
    }

    void rowHeld(int n)
    {
        if (rowHeldHook())
            rowHeldHook()(n);
    }

    // n more items stand written in the table.
    void written(size_t n)
    {
        const int total = int(plan_.items.size());
        for (size_t k = 0; k < n; ++k) {
            ++done_;
            if (rowWrittenHook())
                rowWrittenHook()(done_);
            if (progress_ && (done_ % 256 == 0 || done_ == total))
                progress_({RunProgress::Phase::Writing, report_.linesInFile, report_.linesInFile, done_, total});
        }
    }

    // Whether a live row holds value in MATCODECOY, as a look-up-and-append
    // finds it: the rows the tag on the column names (no tag: every row).
    // key: runKeyText of value.
    bool stockedAs(const QVariant& value, const QString& key)
    {
        const QString column = QStringLiteral("MATCODECOY");
        if (const auto found = lookedUp_.constFind(key); found != lookedUp_.constEnd())
            return stockedIn(*found, value);
        std::optional<std::vector<uint32_t>> rows;
        if (data::TableIndex* index = items_.index())
            rows = index->recordsWithKey(column.toStdString(), value, false);
        if (!rows)
            return items_.locate({column}, {value});
        return stockedIn(*rows, value);
    }

    // Whether one of rows (the tag's rows of value) is a live row holding it.
    bool stockedIn(const std::vector<uint32_t>& rows, const QVariant& value)
    {
        const int at = columns_.of(QStringLiteral("MATCODECOY"));
        for (uint32_t r : rows) {
            items_.goTo(r);
            if (!items_.isDeleted() && sameStored(items_.field(at).asString(), value, 0))
                return true;
        }
        return false;
    }

    // Once a batch of appends holds the header lock: the rows the tag names
    // for the new items the batch may take next, looked up together (in key
    // order, sharing the pages of the index they read).  They stand while
    // the lock is held, as a look-up of each under it would find them.
    void lookAhead()
    {
        lookedUp_.clear();
        data::TableIndex* index = items_.index();
        if (!index)
            return;
        const size_t most = std::min<uint32_t>(data::AppendBatch::kMostRows, batchLimit());
        std::vector<QVariant> values;
        QStringList keys;
        for (size_t i = 0; i < upcoming_.size() && values.size() < most; ++i) {
            const ItemPlan& it = plan_.items[upcoming_[i]];
            if (!it.mayCreate)
                continue;
            QVariant value = plannedValue(it.newFields, QStringLiteral("MATCODECOY"));
            QString key = runKeyText(value.toString());
            if (keys_.byCoy.contains(key))
                continue;
            values.push_back(std::move(value));
            keys << std::move(key);
        }
        if (values.size() < 2)
            return;
        const std::optional<std::vector<std::vector<uint32_t>>> rows =
            index->recordsWithKeys(std::string("MATCODECOY"), values);
        if (!rows)
            return;
        lookedUp_.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            lookedUp_.insert(keys[i], (*rows)[size_t(i)]);
    }

    void commitAppends()
    {
        if (!appending_)
            return;
        appending_ = false;
        lookedUp_.clear();
        appends_.commit();
        written(std::exchange(pending_, 0));
    }

    // An item not stocked when the run started, or whose row moved away.
    void writeOther(size_t index)
    {
        const ItemPlan& it = plan_.items[index];
        const auto found = it.mayEdit ? keys_.byKey.constFind(runKeyText(it.key)) : keys_.byKey.constEnd();
        if (found != keys_.byKey.constEnd()) {
            // An item this run added: a row of a batch is edited once the
            // batch is in the table.
            if (appending_ && appends_.rows() > 0 && *found >= firstAppended_)
                commitAppends();
            const Edited edited = editItem(items_, columns_, plan_, it, keys_, report_, resuming_, *found);
            stands_[index] = edited == Edited::Gone ? createItem(it) : edited == Edited::Stands;
        } else {
            stands_[index] = createItem(it);
        }
        if (!appending_) {
            written(1);
            return;
        }
        ++pending_;
        if (appends_.rows() >= std::min<uint32_t>(data::AppendBatch::kMostRows, batchLimit()))
            commitAppends();
    }

    // Adds a new item, once: false when it is there already or may not be
    // added.
    bool createItem(const ItemPlan& it)
    {
        if (!it.mayCreate) {
            ++report_.skipped;
            report_.notes.push_back({it.lineNo, QStringLiteral("item %1 is no longer stocked.").arg(it.code)});
            return false;
        }
        const QVariant coyValue = plannedValue(it.newFields, QStringLiteral("MATCODECOY"));
        const QString coyKey = runKeyText(coyValue.toString());
        // The item is there already: added by the run this one completes,
        // or by another lane meanwhile.
        auto there = [&] {
            if (resuming_) {
                ++report_.alreadyDone;
                return true;
            }
            ++report_.skipped;
            report_.notes.push_back({it.lineNo, addedMeanwhileNote(it.code)});
            return false;
        };
        if (keys_.byCoy.contains(coyKey))
            return there();
        if (!appending_) {
            appending_ = appends_.hold();   // false: the item is looked up and added in its own step
            if (appending_)
                lookAhead();
        }
        // With the batch, the look-up of a look-up-and-append is made under
        // the header lock it holds: no other lane adds a row meanwhile, and
        // the rows of the batch are known to the run already.
        if (appending_ && stockedAs(coyValue, coyKey))
            return there();
        items_.append();
        if (it.sharedNewFields)
            applyWrites(items_, columns_, *it.sharedNewFields);
        applyWrites(items_, columns_, it.newFields);
        applyWrites(items_, columns_, it.setFields);
        if (appending_) {
            items_.post();
            if (appends_.rows() == 1)
                firstAppended_ = items_.recNo();
            rowHeld(int(appends_.rows()));
        } else if (items_.postIfAbsent({QStringLiteral("MATCODECOY")}) != data::KeyedAppend::Added) {
            return there();
        }
        ++report_.written;
        keys_.byCoy.insert(coyKey, items_.recNo());
        if (anyEditable_)   // a later line of the list may edit it
            keys_.byKey.insert(runKeyText(it.key), items_.recNo());
        return true;
    }
};

// The key of a side row within its company: the values of its key columns
// after COYCODE, as item keys compare.
// valueOf gives a key column's value (planned, or as a row stores it).
template <class ValueOf>
QString sideKeyOf(const QStringList& keyFields, ValueOf valueOf)
{
    QStringList parts;
    for (qsizetype i = 1; i < keyFields.size(); ++i)
        parts << runKeyText(valueOf(keyFields[i]));
    return parts.join(QChar(0));
}

// A side row's writes, less its key columns (they stay as stored).
std::vector<FieldWrite> valueWrites(const SideRowPlan& r)
{
    std::vector<FieldWrite> values;
    for (const FieldWrite& f : r.fields)
        if (!r.keyFields.contains(f.field))
            values.push_back(f);
    return values;
}

// Reads, for the side rows an update edits, the values their rows hold
// before the run writes.
void readSideRowsBefore(const QString& folder, RunPlan& plan)
{
    QHash<QString, std::vector<SideRowPlan*>> byTable;
    for (SideRowPlan& r : plan.sideRows)
        if (r.mayEdit)
            byTable[r.table].push_back(&r);
    for (auto table = byTable.begin(); table != byTable.end(); ++table) {
        data::Table t;
        t.open(folder, table.key());
        const QStringList keyFields = table.value().front()->keyFields;
        QHash<QString, QVariantMap> rows;
        QStringList columns;
        for (const SideRowPlan* r : table.value())
            for (const FieldWrite& f : r->fields)
                if (!columns.contains(f.field) && t.fieldIndex(f.field) >= 0)
                    columns << f.field;
        t.forEachEqual(QStringLiteral("COYCODE"), plan.coyCode, [&](const data::Table& row) {
            const QString k = sideKeyOf(keyFields, [&](const QString& column) { return row.field(column).asString(); });
            if (rows.contains(k))
                return;
            QVariantMap& values = rows[k];
            for (const QString& c : columns)
                values.insert(c, row.field(c).value());
        });
        for (SideRowPlan* r : table.value()) {
            const QString k =
                sideKeyOf(r->keyFields, [&](const QString& column) { return plannedValue(r->fields, column).toString(); });
            if (const auto found = rows.constFind(k); found != rows.constEnd()) {
                r->before = valuesOf(*found, valueWrites(*r));
                rows.erase(rows.find(k));   // a second line of the same row writes after the first
            }
        }
    }
}

// Writes the side rows of one table, each only with its item.
void writeSideRows(const QString& folder, const QString& table, const RunPlan& plan, const std::vector<bool>& itemStands,
                   RunReport& report, bool resuming)
{
    data::Table t;
    t.open(folder, table);
    ItemColumns columns(t);
    QHash<QString, uint32_t> found;   // the company's rows by their key
    const SideRowPlan* first = nullptr;
    for (const SideRowPlan& r : plan.sideRows)
        if (r.table == table) {
            first = &r;
            break;
        }
    if (!first)
        return;
    auto keyOfRow = [&](const data::Table& row) {
        return sideKeyOf(first->keyFields, [&](const QString& column) { return row.field(column).asString(); });
    };
    t.forEachEqual(QStringLiteral("COYCODE"), plan.coyCode, [&](const data::Table& row) {
        const QString k = keyOfRow(row);
        if (!found.contains(k))
            found.insert(k, row.recNo());
    });
    // A completing run's rows by key: whether the later lines of a key
    // write after the first (its row written now, or by the run before)
    // or leave it (written or added by another since).
    QHash<QString, bool> laterLinesWrite;
    for (const SideRowPlan& r : plan.sideRows) {
        if (r.table != table)
            continue;
        if (r.withItem >= 0 && !itemStands[size_t(r.withItem)])
            continue;   // its item was not written: the item's note says why
        const QString key =
            sideKeyOf(r.keyFields, [&](const QString& column) { return plannedValue(r.fields, column).toString(); });
        if (const auto at = found.constFind(key); at != found.constEnd()) {
            if (!r.mayEdit) {
                if (resuming)
                    ++report.alreadyDone;
                continue;
            }
            t.goTo(*at);
            if (!t.isDeleted()) {
                t.edit();   // locks the row and reads it again
                if (t.field(QStringLiteral("COYCODE")).asInteger() == plan.coyCode && keyOfRow(t) == key) {
                    const std::vector<FieldWrite> values = valueWrites(r);
                    // A completing run edits only what no run wrote since;
                    // a row the plan read nothing of stood nowhere before
                    // the run: it added the row, or another lane did.
                    RowSince since = RowSince::AsBefore;
                    if (resuming) {
                        if (!r.before.isEmpty())
                            since = rowSince(t, values, r.before);
                        else if (const auto later = laterLinesWrite.constFind(key); later != laterLinesWrite.constEnd())
                            since = *later ? RowSince::AsBefore : RowSince::Changed;
                        else if (r.mayCreate)
                            since = addedRowSince(t, nullptr, r.fields, {});
                        if (!laterLinesWrite.contains(key))
                            laterLinesWrite.insert(key, since == RowSince::AsBefore || since == RowSince::Written);
                    }
                    if (since != RowSince::AsBefore) {
                        t.cancel();   // made already, or written by another since
                        if (since == RowSince::Written)
                            ++report.alreadyDone;
                        else if (since == RowSince::AddedByOther)
                            report.notes.push_back({r.lineNo, QStringLiteral("the %1 row of %2 was added by another "
                                                                             "lane meanwhile; it was left as it stands.")
                                                                  .arg(table, key)});
                        continue;
                    }
                    applyWrites(t, columns, values);
                    t.post();
                    ++report.sideRowsUpdated;
                    continue;
                }
                t.cancel();
            }
            found.remove(key);
        }
        if (!r.mayCreate) {
            ++report.skipped;
            report.notes.push_back({r.lineNo, QStringLiteral("%1 has no row for %2.").arg(table, key)});
            continue;
        }
        t.append();
        applyWrites(t, columns, r.fields);
        if (t.postIfAbsent(r.keyFields) == data::KeyedAppend::Added) {
            ++report.sideRowsAdded;
            found.insert(key, t.recNo());
        } else if (resuming) {
            ++report.alreadyDone;
        }
    }
    t.flush();
}

// Writes the whole plan; a write error stops it with report.interrupted set.
// keys: the company's items as the run read them just before, or nothing
// (they are read here).
void applyPlan(const QString& folder, const RunPlan& plan, RunReport& report, const ProgressSink& progress,
               bool resuming, std::optional<ItemKeys> keys = std::nullopt)
{
    try {
        if (!plan.lines.empty()) {
            data::Table t;
            t.open(folder, stock::kStockLineTable);
            for (const LinePlan& l : plan.lines)
                report.linesCreated += createStockLine(t, plan.coyCode, l.code, l.description) ? 1 : 0;
            t.flush();
        }
        if (!plan.groups.empty()) {
            data::Table t;
            t.open(folder, stock::kGroupTable);
            for (const GroupPlan& g : plan.groups)
                report.groupsCreated += createStockGroup(t, plan.coyCode, g.line, g.group, g.description) ? 1 : 0;
            t.flush();
        }
        if (!plan.suppliers.empty()) {
            data::Table t;
            t.open(folder, stock::kSupplierTable);
            for (const SupplierPlan& s : plan.suppliers)
                report.suppliersCreated += createSupplier(t, plan.coyCode, s.code, s.name) ? 1 : 0;
            t.flush();
        }
        data::Table items;
        items.open(folder, stock::kItemTable);
        if (!keys)
            keys = readItemKeys(items, plan.coyCode, plan.keyField);
        const std::vector<bool> itemStands =
            ItemWriter(items, plan, std::move(*keys), report, progress, resuming).write();
        items.flush();
        QStringList sideTables;
        for (const SideRowPlan& r : plan.sideRows)
            if (!sideTables.contains(r.table))
                sideTables << r.table;
        for (const QString& table : sideTables)
            writeSideRows(folder, table, plan, itemStands, report, resuming);
    } catch (const data::DataError& e) {
        report.interrupted = true;
        report.problem = QStringLiteral("Writing stopped: %1\nThe rest of the list is written the next time the "
                                        "program starts.")
                             .arg(QString::fromUtf8(e.what()));
    }
}

} // namespace

// ---------------------------------------------------------------- planning

PlanBuilder::PlanBuilder(RunPlan& plan, const RunOptions& options, std::vector<RowNote>& notes,
                         QHash<QString, int> itemWidths)
    : plan_(plan), options_(options), notes_(notes), itemWidths_(std::move(itemWidths))
{
}

namespace {
// Columns whose text names a thing or a quantity: never stored cut.
bool wholeOnly(const QString& column)
{
    static const QSet<QString> whole = {
        QStringLiteral("MATCODE"), QStringLiteral("MATCODECOY"), QStringLiteral("STOCKCODE"),
        QStringLiteral("BARCODE"), QStringLiteral("UNITS"),      QStringLiteral("PRODCODE"),
        QStringLiteral("ITEMCODE"), QStringLiteral("STKCODE"),
    };
    return whole.contains(column);
}
} // namespace

QString PlanBuilder::cut(const QString& column, const QString& value)
{
    return fit(stock::kItemTable, column, value, itemWidth(column));
}

int PlanBuilder::itemWidth(const QString& column)
{
    return itemWidthAt_.of(column, [&](const QString& c) { return itemWidths_.value(c, 0); });
}

QString PlanBuilder::fit(const QString& table, const QString& column, const QString& value, int width)
{
    if (width <= 0 || value.size() <= width)
        return value;
    if (!wholeOnly(column))
        return cutTo(column, value, width);
    if (!rowProblem_)
        rowProblem_ = QStringLiteral("%1 \"%2\" is wider than its column %3 of %4 (%5 characters); the row is not "
                                     "loaded.")
                          .arg(column == QLatin1String("UNITS") ? QStringLiteral("the unit") : QStringLiteral("the code"),
                               value, column, table)
                          .arg(width);
    return value;
}

std::optional<QString> PlanBuilder::takeRowProblem()
{
    return std::exchange(rowProblem_, std::nullopt);
}

QString PlanBuilder::cutTo(const QString& what, const QString& value, int width)
{
    if (value.size() <= width)
        return value;
    const QString kept = value.left(width);
    notes_.push_back({lineNo_, QStringLiteral("%1 \"%2\" cut to %3 characters: \"%4\".").arg(what, value).arg(width).arg(kept)});
    return kept;
}

QString PlanBuilder::groupCode(const QString& line, const QString& group, int width)
{
    const QString kept = group.size() > width ? cutTo(QStringLiteral("the group code"), group, width) : group;
    const QString k = line + QChar(0) + kept;
    const QString first = groupsAsListed_.value(k);
    if (first.isEmpty()) {
        groupsAsListed_.insert(k, group);
    } else if (first != group && !groupsAsListed_.contains(k + QChar(1) + group)) {
        groupsAsListed_.insert(k + QChar(1) + group, group);   // listed once
        notes_.push_back({lineNo_, QStringLiteral("the group codes \"%1\" and \"%2\" of the line %3 both become "
                                                  "the group \"%4\".")
                                       .arg(first, group, line, kept)});
    }
    return kept;
}

void PlanBuilder::addItem(ItemPlan item)
{
    item.lineNo = lineNo_;
    // A list's texts longer than their columns (a description, a unit) are
    // kept to what the column holds, and listed; codes were cut on the way.
    for (std::vector<FieldWrite>* fields : {&item.newFields, &item.setFields})
        for (FieldWrite& f : *fields)
            if (f.value.typeId() == QMetaType::QString) {
                const QString& text = *static_cast<const QString*>(f.value.constData());
                const int width = itemWidth(f.field);
                if (width > 0 && text.size() > width)
                    f.value = fit(stock::kItemTable, f.field, text, width);
            }
    plan_.items.push_back(std::move(item));
}

const std::shared_ptr<const std::vector<FieldWrite>>& PlanBuilder::sharedNewItemFields()
{
    if (!sharedNewItemFields_)
        sharedNewItemFields_ = pricelists::sharedNewItemFields(options_.iCoyCode, options_.iInvLine, options_.today);
    return sharedNewItemFields_;
}

void PlanBuilder::addLine(const QString& code, const QString& description)
{
    if (!lineKeys_.contains(code)) {
        lineKeys_.insert(code);
        plan_.lines.push_back({code, description});
    }
}

void PlanBuilder::addGroup(const QString& line, const QString& group, const QString& description)
{
    const QString k = line + QChar(0) + group;
    if (!groupKeys_.contains(k)) {
        groupKeys_.insert(k);
        plan_.groups.push_back({line, group, description});
    }
}

void PlanBuilder::addSupplier(const QString& code, const QString& name)
{
    if (!supplierKeys_.contains(code)) {
        supplierKeys_.insert(code);
        plan_.suppliers.push_back({code, name});
    }
}

void PlanBuilder::addSideRow(SideRowPlan row, bool withLastItem)
{
    row.lineNo = lineNo_;
    for (FieldWrite& f : row.fields)
        if (f.value.typeId() == QMetaType::QString)
            f.value = fit(row.table, f.field, f.value.toString(),
                          data::schema::textWidth(row.table.toStdString(), f.field.toStdString()));
    row.withItem = withLastItem && !plan_.items.empty() ? int(plan_.items.size()) - 1 : -1;
    plan_.sideRows.push_back(std::move(row));
}

void PlanBuilder::skip(const QString& reason)
{
    ++skipped_;
    notes_.push_back({lineNo_, reason});
}

QString RunReport::summary(int maxNotes) const
{
    QString s = QStringLiteral("Rows read: %1, written: %2, updated: %3, skipped: %4.")
                    .arg(rowsRead)
                    .arg(written)
                    .arg(updated)
                    .arg(skipped);
    if (alreadyDone > 0)
        s += QStringLiteral(" Written before the run was cut short: %1.").arg(alreadyDone);
    if (sideRowsAdded + sideRowsUpdated > 0)
        s += QStringLiteral("\nPrice-table and prompt rows added: %1, updated: %2.").arg(sideRowsAdded).arg(sideRowsUpdated);
    if (linesCreated + groupsCreated + suppliersCreated > 0)
        s += QStringLiteral("\nStock lines created: %1, groups: %2, suppliers: %3.")
                 .arg(linesCreated)
                 .arg(groupsCreated)
                 .arg(suppliersCreated);
    int shown = 0;
    for (const RowNote& n : notes) {
        if (shown == maxNotes) {
            s += QStringLiteral("\n... and %1 more.").arg(int(notes.size()) - maxNotes);
            break;
        }
        s += n.lineNo > 0 ? QStringLiteral("\nLine %1: %2").arg(n.lineNo).arg(n.text) : QStringLiteral("\n") + n.text;
        ++shown;
    }
    return s;
}

void setRowWrittenHook(std::function<void(int)> hook)
{
    rowWrittenHook() = std::move(hook);
}

void setRowHeldHook(std::function<void(int)> hook)
{
    ItemWriter::rowHeldHook() = std::move(hook);
}

void setRunBatchRows(int rows)
{
    ItemWriter::batchLimitSetting() = rows;
}

RunReport runPriceList(const QString& dataFolder, const RunRequest& request, const ProgressSink& progress)
{
    RunReport report;
    report.kind = request.kind;
    report.source = request.source;
    report.fileName = QFileInfo(request.path).fileName();
    const SourcePolicy& policy = sourcePolicy(request.source);
    const RunOptions& options = request.options;
    const ListReader* reader = readerFor(request.source);
    auto refuse = [&](const QString& why) {
        report.refused = true;
        report.problem = why;
        return report;
    };
    if (!reader)
        return refuse(readerNotBuiltMessage(request.kind == RunKind::Load ? policy.loadEntry : policy.updateEntry));

    ListFile file;
    try {
        file = readListFile(request.path);
    } catch (const ListFileError& e) {
        return refuse(QString::fromUtf8(e.what()));
    }
    const int total = int(file.lines.size());
    report.linesInFile = total;
    auto at = [&](int lineNo, const QString& text) {
        return QStringLiteral("%1, line %2: %3").arg(report.fileName).arg(lineNo).arg(text);
    };
    const int header = policy.headerLines;
    if (total <= header)
        return refuse(QStringLiteral("%1 holds no data line.").arg(report.fileName));
    const std::vector<QString> headerLines(file.lines.begin(), file.lines.begin() + header);
    if (const std::optional<QString> p = reader->checkHeader(headerLines, options, request.kind))
        return refuse(at(1, *p) + QStringLiteral("\nNothing was written."));

    if (const std::optional<QString> p = reader->checkTables(dataFolder, options, request.kind))
        return refuse(*p + QStringLiteral("\nNothing was written."));

    data::Table items;
    QHash<QString, int> widths;
    try {
        items.open(dataFolder, stock::kItemTable);
        for (const data::FieldDesc& f : items.structure().fields)
            if (f.type == data::FieldType::Character)
                widths.insert(QString::fromStdString(f.name), f.length);
    } catch (const data::DataError& e) {
        return refuse(QString::fromUtf8(e.what()));
    }

    // 1. Read: every data line planned before anything is written.
    RunPlan plan;
    plan.kind = request.kind;
    plan.source = request.source;
    plan.coyCode = options.iCoyCode;
    plan.fileName = report.fileName;
    plan.keyField = request.kind == RunKind::Load ? QStringLiteral("MATCODECOY") : updateKeyColumn(policy.updateKey);
    plan.items.reserve(size_t(total - header));   // most lines name an item
    PlanBuilder builder(plan, options, report.notes, widths);
    const BadRow onBad = request.kind == RunKind::Load ? policy.loadBadRow : policy.updateBadRow;
    // What the file holds after line i (0-based) where the list ends there:
    // "; lines 5 to 9 were not read", or nothing when only empty lines follow.
    auto notRead = [&](int i) {
        int last = total - 1;
        while (last > i && isEmptyListLine(file.lines[size_t(last)]))
            --last;
        if (last == i)
            return QString();
        if (last == i + 1)
            return QStringLiteral("; line %1 was not read").arg(last + 1);
        return QStringLiteral("; lines %1 to %2 were not read").arg(i + 2).arg(last + 1);
    };
    for (int i = header; i < total; ++i) {
        const int lineNo = i + 1;
        builder.setLineNo(lineNo);
        if (progress && (i % 1024 == 0))
            progress({RunProgress::Phase::Reading, i, total, 0, 0});
        const QString& line = file.lines[size_t(i)];
        if (isEmptyListLine(line)) {
            // The list ends at its first empty line, whatever the format (a
            // spreadsheet saves it as bare separators): a footer after it
            // (a note, a totals row) is not part of the list.
            if (const QString rest = notRead(i); !rest.isEmpty())
                report.notes.push_back({lineNo, QStringLiteral("the list ends at this empty line%1.").arg(rest)});
            break;
        }
        ++report.rowsRead;
        const size_t itemsBefore = plan.items.size();
        const size_t sidesBefore = plan.sideRows.size();
        std::optional<QString> problem = reader->readRow(line, request.kind, builder);
        if (const std::optional<QString> end = builder.takeListEnd()) {
            report.notes.push_back({lineNo, QStringLiteral("%1: the list ends here%2.").arg(*end, notRead(i))});
            break;
        }
        if (std::optional<QString> tooWide = builder.takeRowProblem(); tooWide && !problem) {
            // Nothing of the line is written.
            plan.items.resize(itemsBefore);
            plan.sideRows.resize(sidesBefore);
            problem = std::move(tooWide);
        }
        if (problem) {
            ++report.failedRows;
            if (onBad == BadRow::Fail)
                return refuse(at(lineNo, *problem) + QStringLiteral("\nNothing was written."));
            if (onBad == BadRow::Stop) {
                builder.skip(*problem + QStringLiteral(" Reading stopped here."));
                break;
            }
            builder.skip(*problem);
            continue;
        }
        if (plan.items.size() > itemsBefore)
            ++report.recLoaded;   // a row that named an item (RowsWritten replaces it after writing)
    }
    if (progress)
        progress({RunProgress::Phase::Reading, total, total, 0, 0});
    report.skipped += builder.skipped();   // rows the reader passed over
    if (report.rowsRead == 0)
        return refuse(QStringLiteral("%1 holds no data line.").arg(report.fileName));

    // A run cut short before this one is completed first, before the items
    // are read for the check: the values this run keeps of them (what a
    // completion of its own journal compares with) are then the ones the
    // earlier run left, and it never writes over this one afterwards.
    const std::vector<RunReport> completed = completePriceRuns(dataFolder);
    for (const RunReport& earlier : completed) {
        if (earlier.interrupted || !earlier.problem.isEmpty())
            return refuse(QStringLiteral("A run of %1 cut short earlier cannot be completed: %2\nNothing was written.")
                              .arg(earlier.fileName, earlier.problem));
        report.notes.push_back({0, QStringLiteral("A run of %1 cut short earlier was completed first.").arg(earlier.fileName)});
    }

    // 2. Check against the company's items as they stand.
    ItemKeys keys;
    try {
        if (request.kind == RunKind::Update) {
            QSet<QString> planned;   // the values are read of the items the list names only
            for (const ItemPlan& it : plan.items)
                planned.insert(runKeyText(it.key));
            keys = readItemKeys(items, options.iCoyCode, plan.keyField, writtenColumns(plan.items, &ItemPlan::setFields),
                                planned);
        } else {
            keys = readItemKeys(items, options.iCoyCode, plan.keyField);
        }
    } catch (const data::DataError& e) {
        return refuse(QString::fromUtf8(e.what()));
    }
    items.close();
    if (request.kind == RunKind::Load && policy.loadRefusedWithItems && keys.count > 0)
        return refuse(QStringLiteral("Cannot load the inventory.  It already exists. Use update."));

    std::vector<int> keptIndex(plan.items.size(), -1);   // an item's place among the kept ones
    // The items kept move up in place over those passed over.
    size_t kept = 0;
    auto keep = [&](size_t index) {
        keptIndex[index] = int(kept);
        if (kept != index)
            plan.items[kept] = std::move(plan.items[index]);
        ++kept;
    };
    QHash<QString, int> firstLine;      // a key met earlier in the file
    if (request.kind == RunKind::Load)
        firstLine.reserve(qsizetype(plan.items.size()));
    QSet<uint32_t> editedRows;          // stocked items an earlier line edits
    NameIndex<qsizetype> capturedAt;    // where a column's values stand in keys.values
    std::vector<std::pair<int, QString>> unstocked;   // line and code
    for (size_t index = 0; index < plan.items.size(); ++index) {
        ItemPlan& it = plan.items[index];
        auto passOver = [&](const QString& why) {
            ++report.skipped;
            report.notes.push_back({it.lineNo, why});
        };
        auto coyKeyOf = [](const ItemPlan& i) {
            return runKeyText(plannedValue(i.newFields, QStringLiteral("MATCODECOY")).toString());
        };
        if (request.kind == RunKind::Load) {
            const QString coyKey = coyKeyOf(it);
            if (keys.byCoy.contains(coyKey)) {
                passOver(QStringLiteral("item %1 is stocked already.").arg(it.code));
            } else if (firstLine.contains(coyKey)) {
                passOver(QStringLiteral("item %1 is on line %2 already.").arg(it.code).arg(firstLine.value(coyKey)));
            } else {
                firstLine.insert(coyKey, it.lineNo);
                it.mayCreate = true;
                it.mayEdit = false;
                keep(index);
            }
            continue;
        }
        const QString key = runKeyText(it.key);
        it.mayEdit = true;
        it.mayCreate = false;
        const auto row = keys.byKey.constFind(key);
        if (row != keys.byKey.constEnd() || firstLine.contains(key)) {
            it.newFields.clear();   // a stocked item is only edited
            it.sharedNewFields.reset();
            // The row as it stands, for the first line of its key; a later
            // line of the key writes after that one.
            if (row != keys.byKey.constEnd() && !editedRows.contains(*row)) {
                it.before = valuesOf(keys.columns, capturedAt, keys.values.take(*row), it.setFields);
                editedRows.insert(*row);
            }
            keep(index);
            continue;
        }
        const bool create = !it.newFields.empty()
                            && (policy.unstocked == Unstocked::Create || options.createNewItems);
        if (create) {
            if (keys.byCoy.contains(coyKeyOf(it))) {
                passOver(QStringLiteral("another item has the code %1.").arg(it.code));
                continue;
            }
            firstLine.insert(key, it.lineNo);
            it.mayCreate = true;
            keep(index);
        } else if (policy.unstocked == Unstocked::Fail) {
            unstocked.emplace_back(it.lineNo, it.code);
        } else {
            passOver(QStringLiteral("item %1 is not stocked.").arg(it.code));
        }
    }
    if (!unstocked.empty()) {
        QString why = QStringLiteral("%1 rows of %2 name items the company does not stock; nothing was updated.")
                          .arg(unstocked.size())
                          .arg(report.fileName);
        int shown = 0;
        for (const auto& [lineNo, code] : unstocked) {
            if (shown++ == 20) {
                why += QStringLiteral("\n... and %1 more.").arg(int(unstocked.size()) - 20);
                break;
            }
            why += QStringLiteral("\nLine %1: %2").arg(lineNo).arg(code);
        }
        if (!policy.updateFailMessage.isEmpty())
            why = policy.updateFailMessage + QStringLiteral("\n") + why;
        return refuse(why);
    }
    plan.items.resize(kept);
    // A side row goes with its item: dropped when the item is.
    std::vector<SideRowPlan> keptSides;
    for (SideRowPlan& r : plan.sideRows) {
        if (r.withItem >= 0) {
            r.withItem = keptIndex[size_t(r.withItem)];
            if (r.withItem < 0)
                continue;
        }
        keptSides.push_back(std::move(r));
    }
    plan.sideRows = std::move(keptSides);

    try {
        readSideRowsBefore(dataFolder, plan);
    } catch (const data::DataError& e) {
        return refuse(QString::fromUtf8(e.what()));
    }

    // 3. Write, through the journal.
    std::unique_ptr<data::PlanJournal> journal;
    try {
        journal = data::PlanJournal::create(dataFolder, kJournalPrefix, encodeRunPlan(plan), kRunJournalMark);
    } catch (const data::DataError& e) {
        return refuse(QStringLiteral("The run cannot start: its journal cannot be written in the data folder (%1).")
                          .arg(QString::fromUtf8(e.what())));
    }
    // The items as read for the check serve the writes: each row is looked
    // at again as it is written (an edit on its fresh read, a new item
    // looked up under the header lock).
    keys.values.clear();   // read for the plan's rows before the run, kept in the plan
    applyPlan(dataFolder, plan, report, progress, false, std::optional<ItemKeys>(std::move(keys)));
    if (!report.interrupted)
        journal->finish();
    report.ok = !report.interrupted;
    if (policy.loadCount == LoadCount::RowsWritten)
        report.recLoaded = report.written;
    // A list with rows that could not be loaded has not loaded: the rows
    // written stay, and the report lists the others.  A source that takes
    // such a row as handled (BadRow::Pass) still succeeds.
    if (report.ok && report.failedRows > 0 && onBad != BadRow::Pass) {
        report.ok = false;
        report.problem = QStringLiteral("%1 row(s) of %2 could not be loaded; the other rows were written.")
                             .arg(report.failedRows)
                             .arg(report.fileName);
    }
    // The price-break list fills the price table and the items row for row:
    // the run succeeds only when both took the same rows.
    if (report.ok && request.source == ListSource::RizavaPriceBreaks
        && report.sideRowsAdded + report.sideRowsUpdated != report.written + report.updated) {
        report.ok = false;
        report.problem = QStringLiteral("The price table took %1 rows and the items %2; they should be the same.")
                             .arg(report.sideRowsAdded + report.sideRowsUpdated)
                             .arg(report.written + report.updated);
    }
    return report;
}

QStringList pendingPriceRuns(const QString& dataFolder)
{
    return data::PlanJournal::pending(dataFolder, kJournalPrefix);
}

std::vector<RunReport> completePriceRuns(const QString& dataFolder, const ProgressSink& progress)
{
    std::vector<RunReport> reports;
    for (const QString& name : pendingPriceRuns(dataFolder)) {
        std::unique_ptr<data::PlanJournal> journal = data::PlanJournal::claim(dataFolder, name);
        if (!journal)
            continue;   // a run going on on another lane, or completed meanwhile
        RunReport report;
        report.fromJournal = true;
        RunPlan plan;
        try {
            QByteArray mark;
            const QByteArray payload = journal->read({kRunJournalMark, kRunJournalMarkBefore}, mark);
            plan = decodeRunPlan(payload, mark);
        } catch (const data::DataError& e) {
            journal->setAside();
            report.problem = QStringLiteral("The journal %1 of a price-list run cannot be read (%2); it was set aside.")
                                 .arg(name, QString::fromUtf8(e.what()));
            reports.push_back(report);
            continue;
        }
        report.kind = plan.kind;
        report.source = plan.source;
        report.fileName = plan.fileName;
        report.rowsRead = int(plan.items.size());
        applyPlan(dataFolder, plan, report, progress, true);
        if (!report.interrupted)
            journal->finish();
        report.ok = !report.interrupted;
        reports.push_back(report);
    }
    return reports;
}

} // namespace brindle::pricelists
