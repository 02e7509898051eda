#include "endofday/Housekeeping.h"

#include "data/BulkAppend.h"
#include "data/DataError.h"
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "data/catalogue/IndexOps.h"
#include "platform/Clock.h"
#include "platform/FolderEntry.h"
#include "pos/SaleRecords.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace brindle::endofday {

using data::FieldDesc;
using data::FieldType;
using data::OpenMode;
using data::Table;

const std::vector<LibraryPair>& libraryPairs()
{
    static const std::vector<LibraryPair> pairs = {
        {QStringLiteral("CshSales.dbf"), QStringLiteral("RCashSales.dbf")},
        {QStringLiteral("Receipt.dbf"), QStringLiteral("RReceipt.dbf")},
        {QStringLiteral("SalesDet.dbf"), QStringLiteral("RSalesDet.dbf")},
    };
    return pairs;
}

bool libraryPresent(const QString& dataFolder)
{
    return data::tableExists(dataFolder, kLibraryLineTable);
}

const std::vector<ClearStep>& clearSteps()
{
    // The first two texts have two blanks after "clear", the last two one.
    static const std::vector<ClearStep> steps = {
        {QStringLiteral("JXFloat.dbf"), QStringLiteral("FLOATDATE"), QStringLiteral("Failed to clear  JXFloat")},
        {QStringLiteral("CshSales.dbf"), QStringLiteral("SLIPDATE"), QStringLiteral("Failed to clear  CshSales")},
        {QStringLiteral("SalesDet.dbf"), QStringLiteral("SALEDATE"), QStringLiteral("Failed to clear SalesDet")},
        {QStringLiteral("Receipt.dbf"), QStringLiteral("RECDATE"), QStringLiteral("Failed to clear Receipt")},
    };
    return steps;
}

QString HousekeepingText::progressText(const HousekeepingProgress& p)
{
    const QLocale locale;
    QString verb;
    switch (p.stage) {
    case HousekeepingProgress::Stage::Copying: verb = QStringLiteral("Copying "); break;
    case HousekeepingProgress::Stage::Emptying: verb = QStringLiteral("Emptying "); break;
    case HousekeepingProgress::Stage::Indexing: verb = QStringLiteral("Indexing "); break;
    case HousekeepingProgress::Stage::Clearing: verb = QStringLiteral("Clearing "); break;
    }
    if (p.stage == HousekeepingProgress::Stage::Emptying || p.stage == HousekeepingProgress::Stage::Indexing)
        return verb + p.table;
    return verb + p.table + QStringLiteral(": ") + locale.toString(qulonglong(p.done)) + QStringLiteral(" of ")
        + locale.toString(qulonglong(p.total)) + QStringLiteral(" rows");
}

QString HousekeepingText::keptUnbanked(uint64_t rows)
{
    return (rows == 1 ? QStringLiteral("1 row was") : QStringLiteral("%1 rows were").arg(rows))
        + QStringLiteral(" kept because their sales are not yet banked.  Bank their days first (\"End of day\", "
                         "\"Bank \"), then run the clear again.");
}

QString HousekeepingText::notYetBanked(const std::vector<QDate>& days)
{
    QStringList texts;
    for (const QDate& d : days)
        texts << (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("(no date)"));
    const QString list = texts.size() == 1 ? texts.front()
                                           : texts.mid(0, texts.size() - 1).join(QStringLiteral(", "))
                                                 + QStringLiteral(" and ") + texts.back();
    return QStringLiteral("The sales of ") + list
        + QStringLiteral(" are not yet banked.  Bank them first (\"End of day\", \"Bank \"), then copy the "
                         "transactions to the library.  Nothing was copied.");
}

QString HousekeepingText::passedOver(size_t rows)
{
    return (rows == 1 ? QStringLiteral("1 row was") : QStringLiteral("%1 rows were").arg(rows))
        + QStringLiteral(" in use by another lane and left as they are (listed in the window).  Run the clear again "
                         "later to remove them.");
}

namespace {

constexpr uint64_t kProgressEvery = 1024;

// --- the copy's journal ----------------------------------------------------------

// Library file name -> the rows it held before the copy under way.
using JournalEntries = std::map<QString, uint32_t>;

QString journalPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(kCopyJournal);
}

JournalEntries readJournal(const QString& dataFolder)
{
    JournalEntries entries;
    QFile file(journalPath(dataFolder));
    if (!file.exists())
        return entries;
    if (!file.open(QIODevice::ReadOnly))
        throw data::DataError("The housekeeping journal " + file.fileName().toStdString() + " could not be read.");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw data::DataError("The housekeeping journal " + file.fileName().toStdString() + " is damaged.");
    const QJsonObject pending = doc.object().value(QStringLiteral("libraryRowsBefore")).toObject();
    for (auto it = pending.begin(); it != pending.end(); ++it)
        entries[it.key()] = uint32_t(it.value().toDouble());
    return entries;
}

// Writes the journal whole (a temporary file synced and renamed over it), or
// removes it when nothing is pending.
void writeJournal(const QString& dataFolder, const JournalEntries& entries)
{
    const QString path = journalPath(dataFolder);
    if (entries.empty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw data::DataError("The housekeeping journal " + path.toStdString() + " could not be removed.");
        return;
    }
    QJsonObject pending;
    for (const auto& [library, rows] : entries)
        pending.insert(library, double(rows));
    QJsonObject root;
    root.insert(QStringLiteral("libraryRowsBefore"), pending);
    QString error;
    if (!platform::writeEntry(path, QJsonDocument(root).toJson(QJsonDocument::Compact), &error))
        throw data::DataError("The housekeeping journal could not be written. " + error.toStdString() + ".");
}

// --- column mapping ------------------------------------------------------------------

bool isMemoField(FieldType t)
{
    return t == FieldType::Memo || t == FieldType::General || t == FieldType::Blob;
}

bool isAutoNumbered(const FieldDesc& f)
{
    return (f.flags & 0x0C) == 0x0C && f.type == FieldType::Integer;
}

// One library column and where its value comes from.
struct ColumnCopy {
    int libraryField = -1;
    int liveField = -1;
    uint32_t liveOffset = 0;
    uint8_t liveLength = 0;
    uint32_t libraryOffset = 0;
    uint8_t libraryLength = 0;
    bool raw = false;      // the stored bytes go across as they are
    bool hashed = true;    // part of the comparison with an interrupted run's rows
    bool blankSkips = false;   // raw, same width: live bytes equal to the library's blank need no setting
};

// The library's columns that the live table also has, by name.  Columns only
// the library has stay blank (its own counter numbers TRANCOUNT); columns
// only the live table has are dropped.
std::vector<ColumnCopy> mapColumns(const Table& live, const Table& library)
{
    std::vector<ColumnCopy> copies;
    const auto& libFields = library.structure().fields;
    const auto& liveFields = live.structure().fields;
    for (size_t i = 0; i < libFields.size(); ++i) {
        const FieldDesc& lf = libFields[i];
        if (lf.type == FieldType::NullFlags || isAutoNumbered(lf))
            continue;
        const int j = live.structure().indexOf(lf.name);
        if (j < 0 || liveFields[size_t(j)].type == FieldType::NullFlags)
            continue;
        const FieldDesc& vf = liveFields[size_t(j)];
        ColumnCopy c;
        c.libraryField = int(i);
        c.liveField = j;
        c.liveOffset = vf.offset;
        c.liveLength = vf.length;
        c.libraryOffset = lf.offset;
        c.libraryLength = lf.length;
        if (vf.type == lf.type && !isMemoField(lf.type) && lf.type != FieldType::Varchar
            && lf.type != FieldType::Varbinary && lf.nullBit < 0 && vf.nullBit < 0) {
            // Text is cut or padded to the library's width; every other type
            // goes across only at the very same width and decimals.
            c.raw = lf.type == FieldType::Character || (vf.length == lf.length && vf.decimals == lf.decimals);
            c.blankSkips = c.raw && vf.length == lf.length;
        }
        c.hashed = !isMemoField(lf.type);
        copies.push_back(c);
    }
    return copies;
}

// Fills the library's new row (which starts blank, as blank holds it) from
// the live table's current row.
void fillRow(Table& library, const Table& live, const std::vector<ColumnCopy>& copies, const uint8_t* blank)
{
    const char* rec = reinterpret_cast<const char*>(live.recordData());
    for (const ColumnCopy& c : copies) {
        if (c.blankSkips && std::memcmp(rec + c.liveOffset, blank + c.libraryOffset, c.liveLength) == 0)
            continue;
        if (c.raw)   // a narrower library text column (an older upgrade's) keeps what fits, on purpose
            library.field(c.libraryField)
                .setBytes(QByteArray::fromRawData(rec + c.liveOffset, std::min(c.liveLength, c.libraryLength)));
        else
            library.field(c.libraryField).setValue(live.field(c.liveField).value());
    }
}

// A row as the library holds it, over the copied columns: two independent
// 64-bit hashes of their stored bytes.
struct RowKey {
    size_t a = 0, b = 0;
    bool operator==(const RowKey&) const = default;
};
struct RowKeyHash {
    size_t operator()(const RowKey& k) const { return k.a ^ (k.b * 0x9E3779B97F4A7C15ull); }
};

RowKey libraryRowKey(const uint8_t* rec, const std::vector<ColumnCopy>& copies)
{
    RowKey k{0x51ed270b, 0x2b1c9d47};
    for (const ColumnCopy& c : copies) {
        if (!c.hashed)
            continue;
        k.a = qHashBits(rec + c.libraryOffset, c.libraryLength, k.a);
        k.b = qHashBits(rec + c.libraryOffset, c.libraryLength, k.b ^ 0x6a09e667f3bcc909ull);
    }
    return k;
}

// The rows an interrupted run appended to the library after its noted count.
std::unordered_map<RowKey, uint32_t, RowKeyHash> archivedTail(Table& library, uint32_t before,
                                                              const std::vector<ColumnCopy>& copies)
{
    std::unordered_map<RowKey, uint32_t, RowKeyHash> tail;
    library.refresh();
    const uint32_t count = library.recordCount();
    const uint32_t length = library.structure().recordLength;
    constexpr uint32_t kBlock = 256;
    std::vector<uint8_t> buf(size_t(kBlock) * length);
    for (uint32_t r = before + 1; r <= count;) {
        const uint32_t got = library.readRecords(r, std::min(kBlock, count - r + 1), buf.data());
        if (got == 0)
            break;
        for (uint32_t i = 0; i < got; ++i) {
            const uint8_t* rec = buf.data() + size_t(i) * length;
            if (rec[0] != '*')
                ++tail[libraryRowKey(rec, copies)];
        }
        r += got;
    }
    return tail;
}

// The library table's index tags when each is a plain ascending tag on the
// column of its name (as the catalogue makes them), so that all of them can
// be built again from the rows; nothing when one is not.  No index file: no
// tags.
std::optional<QStringList> rebuildableTags(const QString& folder, const QString& table)
{
    const QString indexFile = data::indexops::findIndexFile(data::findTableFile(folder, table));
    QStringList tags;
    if (indexFile.isEmpty())
        return tags;
    for (const auto& tag : data::indexops::readTags(indexFile, table)) {
        const QString name = QString::fromStdString(tag.name);
        if (tag.descending || tag.unique
            || name.compare(QString::fromStdString(tag.expression), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        tags << name;
    }
    return tags;
}

// Tables opened while it lives have no index: their appends leave the index
// file alone.  The process-wide index factory is put back when it goes.
class OpenedWithoutIndex {
public:
    OpenedWithoutIndex() : saved_(data::tableIndexFactory()) { data::setTableIndexFactory(nullptr); }
    ~OpenedWithoutIndex() { data::setTableIndexFactory(saved_); }
    OpenedWithoutIndex(const OpenedWithoutIndex&) = delete;
    OpenedWithoutIndex& operator=(const OpenedWithoutIndex&) = delete;

private:
    data::TableIndexFactory saved_;
};

struct OpenPair {
    const LibraryPair* names = nullptr;
    std::unique_ptr<Table> live;
    std::unique_ptr<Table> library;
    std::optional<QStringList> tagsToBuild;   // set: the library was opened without its index
};

// The days of the live rows whose money is not yet banked: a completed
// docket (its sale type stored) or a payment row not BANKED.  A docket
// never completed (held, or left open) has no money to bank.
std::vector<QDate> unbankedDays(const std::vector<OpenPair>& pairs)
{
    std::set<QDate> days;
    for (const OpenPair& p : pairs) {
        const bool headers = p.names->live == pos::kDocketHeaderTable;
        if (!headers && p.names->live != pos::kPaymentTable)
            continue;
        Table& t = *p.live;
        const int banked = t.fieldIndex(QStringLiteral("BANKED"));
        const int saleType = headers ? t.fieldIndex(QStringLiteral("SALETYPE")) : -1;
        const int date = t.fieldIndex(headers ? QStringLiteral("SLIPDATE") : QStringLiteral("RECDATE"));
        if (banked < 0 || date < 0)
            continue;
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(banked).asInteger() == 1)
                continue;
            if (saleType >= 0 && t.field(saleType).asString().trimmed().isEmpty())
                continue;
            days.insert(t.field(date).asDate());
        }
    }
    return {days.begin(), days.end()};
}

// The dockets never completed (held, or open on a lane): their header has
// no sale type.  They stay in the live tables, header and lines, so a held
// docket can still be released and paid and a lane finds its open docket.
QSet<QString> uncompletedDockets(const std::vector<OpenPair>& pairs)
{
    QSet<QString> dockets;
    for (const OpenPair& p : pairs) {
        if (p.names->live != pos::kDocketHeaderTable)
            continue;
        Table& t = *p.live;
        const int saleType = t.fieldIndex(QStringLiteral("SALETYPE"));
        const int key = t.fieldIndex(QStringLiteral("SLIPCOY"));
        if (saleType < 0 || key < 0)
            continue;
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(saleType).asString().trimmed().isEmpty())
                dockets.insert(t.field(key).asString().trimmed());
        }
    }
    return dockets;
}

// The column naming the docket of a live table's rows, for the tables whose
// rows of an uncompleted docket stay; -1 for the others.
int keptDocketColumn(const OpenPair& p, const QSet<QString>& kept)
{
    if (kept.isEmpty() || (p.names->live != pos::kDocketHeaderTable && p.names->live != pos::kDocketLineTable))
        return -1;
    return p.live->fieldIndex(QStringLiteral("SLIPCOY"));
}

} // namespace

CopyOutcome LibraryCopy::run(const HousekeepingProgressFn& progress) const
{
    CopyOutcome outcome;
    const auto report = [&](HousekeepingProgress::Stage stage, const QString& table, uint64_t done, uint64_t total) {
        if (progress)
            progress({stage, table, done, total});
    };
    std::vector<OpenPair> pairs;
    JournalEntries journal;
    QSet<QString> kept;
    // Every live table first, exclusively: a lane that has one open stops
    // the run before anything is read or written.
    try {
        for (const LibraryPair& p : libraryPairs()) {
            OpenPair open;
            open.names = &p;
            open.live = std::make_unique<Table>();
            open.live->open(dataFolder_, p.live, OpenMode::Exclusive);
            pairs.push_back(std::move(open));
        }
        // The library tables too: nobody reads them while their rows go
        // in.  Those whose tags can be built again go in without their keys.
        for (OpenPair& p : pairs) {
            p.tagsToBuild = rebuildableTags(dataFolder_, p.names->library);
            p.library = std::make_unique<Table>();
            if (p.tagsToBuild) {
                OpenedWithoutIndex unindexed;
                p.library->open(dataFolder_, p.names->library, OpenMode::Exclusive);
            } else {
                p.library->open(dataFolder_, p.names->library, OpenMode::Exclusive);
            }
        }
        journal = readJournal(dataFolder_);
        // The library takes banked days only: the banking screen totals
        // the live rows not yet banked, which a copy would take from it.
        if (const std::vector<QDate> days = unbankedDays(pairs); !days.empty()) {
            outcome.refusal = HousekeepingText::notYetBanked(days);
            return outcome;
        }
        kept = uncompletedDockets(pairs);
    } catch (const std::exception& e) {
        outcome.refusal = QString::fromUtf8(e.what());
        return outcome;
    }

    const QString* atWork = nullptr;
    try {
        // The counts the library tables start from, on the disk before the
        // first row goes across.  A count an interrupted run noted stays.
        JournalEntries started = journal;
        for (OpenPair& p : pairs)
            started.emplace(p.names->library, p.library->recordCount());
        if (started != journal)
            writeJournal(dataFolder_, started);

        for (OpenPair& p : pairs) {
            atWork = &p.names->live;
            Table& live = *p.live;
            Table& library = *p.library;
            const std::vector<ColumnCopy> copies = mapColumns(live, library);
            library.append();
            const std::vector<uint8_t> blank(library.recordData(),
                                             library.recordData() + library.structure().recordLength);
            library.cancel();
            std::unordered_map<RowKey, uint32_t, RowKeyHash> tail;
            if (const auto it = journal.find(p.names->library); it != journal.end())
                tail = archivedTail(library, it->second, copies);
            CopyCount count{p.names->live, 0, 0};
            const uint64_t total = live.recordCount();
            report(HousekeepingProgress::Stage::Copying, p.names->live, 0, total);
            uint64_t visited = 0;
            const int docketColumn = keptDocketColumn(p, kept);
            // The header counts the rows once they are all in (a run cut
            // short leaves the count the journal noted, or more).
            data::BulkAppend bulk(library);
            for (live.first(); !live.eof(); live.next()) {
                if (docketColumn >= 0 && kept.contains(live.field(docketColumn).asString().trimmed())) {
                    ++count.keptLive;
                } else {
                    library.append();
                    fillRow(library, live, copies, blank.data());
                    bool archived = false;
                    if (!tail.empty()) {
                        const auto found = tail.find(libraryRowKey(library.recordData(), copies));
                        if (found != tail.end()) {
                            archived = true;
                            if (--found->second == 0)
                                tail.erase(found);
                        }
                    }
                    if (archived) {
                        library.cancel();
                        ++count.alreadyThere;
                    } else {
                        library.post();
                        ++count.copied;
                    }
                }
                if (++visited % kProgressEvery == 0)
                    report(HousekeepingProgress::Stage::Copying, p.names->live, live.recNo(), total);
            }
            bulk.finish();
            library.flush();
            report(HousekeepingProgress::Stage::Copying, p.names->live, total, total);
            outcome.counts.push_back(count);
            // Built when rows went in, by this run or by one cut short.
            const bool rowsAdded = count.copied > 0 || journal.count(p.names->library) > 0;
            if (p.tagsToBuild && !p.tagsToBuild->isEmpty() && rowsAdded) {
                // Let go for the moment the build takes to open it exclusively.
                atWork = &p.names->library;
                report(HousekeepingProgress::Stage::Indexing, p.names->library, 0, 0);
                library.close();
                data::rebuildTags(dataFolder_, p.names->library, *p.tagsToBuild);
            }
        }

        // Every copy is on the disk: now the live tables are emptied.  Each
        // is let go only for the moment the emptying takes to open it.  A
        // table keeping an uncompleted docket's rows has the others deleted
        // one by one instead; a run cut short then finds the rows not yet
        // deleted in the library (the journal's tail) and deletes them.
        for (OpenPair& p : pairs) {
            atWork = &p.names->live;
            report(HousekeepingProgress::Stage::Emptying, p.names->live, 0, 0);
            Table& live = *p.live;
            const int docketColumn = keptDocketColumn(p, kept);
            if (docketColumn >= 0) {
                std::vector<uint32_t> copied;
                for (live.first(); !live.eof(); live.next()) {
                    if (!kept.contains(live.field(docketColumn).asString().trimmed()))
                        copied.push_back(live.recNo());
                }
                for (const uint32_t recNo : copied) {
                    live.goTo(recNo);
                    live.deleteRecord();
                }
                live.flush();
                live.close();
            } else {
                const bool hasRows = live.recordCount() > 0;
                live.close();
                if (hasRows)
                    data::zap(dataFolder_, p.names->live);
            }
            started.erase(p.names->library);
            writeJournal(dataFolder_, started);
        }
    } catch (const std::exception& e) {
        outcome.failure = (atWork ? *atWork + QStringLiteral(": ") : QString()) + QString::fromUtf8(e.what());
    }
    return outcome;
}

std::optional<QString> SalesClear::refusal(const QDate& upTo)
{
    if (!upTo.isValid() || upTo >= platform::appClock().today())
        return HousekeepingText::ClearTooRecent;
    return std::nullopt;
}

ClearOutcome SalesClear::run(const QDate& upTo, const HousekeepingProgressFn& progress) const
{
    ClearOutcome outcome;
    if (const std::optional<QString> refused = refusal(upTo)) {
        outcome.refusal = *refused;
        return outcome;
    }
    // A docket is cleared whole, by its header's day: the headers' step
    // notes the dockets it cleared, and their lines go whatever their own
    // date (a docket started before midnight has lines of the next day); the
    // lines of a docket whose header stays (a later day, not yet banked, or
    // held by a lane) stay too.  A line whose header is gone already (a
    // clear cut short between the two steps) goes by its own date.
    QSet<QString> unbankedDockets, headedDockets, clearedDockets;
    for (const ClearStep& step : clearSteps()) {
        try {
            Table t;
            t.open(dataFolder_, step.table, OpenMode::Shared);
            t.setLockWait(lockWaitMs_);
            const data::Field date = t.field(step.dateColumn);
            const bool headers = step.table == pos::kDocketHeaderTable;
            const bool lines = step.table == pos::kDocketLineTable;
            // The mark a row must carry to go: the money of a row not yet
            // banked (or a float not yet deposited) is still to be banked.
            const QString mark = step.table == pos::kFloatTable ? QStringLiteral("DEPOSITED")
                                 : lines                        ? QString()
                                                                : QStringLiteral("BANKED");
            const auto docket = [&]() { return t.field(QStringLiteral("SLIPCOY")).asString().trimmed(); };
            const auto unbanked = [&]() {
                if (lines)
                    return unbankedDockets.contains(docket());
                return t.field(mark).asInteger() != 1;
            };
            // Whether the row is of the days cleared: by its header's day
            // for a line of a docket that has one, else by its own date.
            const auto due = [&]() {
                if (lines && headedDockets.contains(docket()))
                    return clearedDockets.contains(docket());
                const QDate d = date.asDate();
                return d.isValid() && d <= upTo;
            };
            const uint64_t total = t.recordCount();
            if (progress)
                progress({HousekeepingProgress::Stage::Clearing, step.table, 0, total});
            uint64_t visited = 0;
            t.first();
            while (!t.eof()) {
                if (++visited % kProgressEvery == 0 && progress)
                    progress({HousekeepingProgress::Stage::Clearing, step.table, t.recNo(), total});
                if (headers) {
                    const QString key = docket();
                    if (!key.isEmpty()) {
                        headedDockets.insert(key);
                        if (t.field(mark).asInteger() != 1)
                            unbankedDockets.insert(key);
                    }
                }
                if (!due()) {
                    // A line of the days cleared kept with its unbanked docket.
                    if (lines && unbanked() && date.asDate().isValid() && date.asDate() <= upTo)
                        ++outcome.keptUnbanked;
                    t.next();
                    continue;
                }
                if (unbanked()) {
                    ++outcome.keptUnbanked;
                    t.next();
                    continue;
                }
                const uint32_t recNo = t.recNo();
                try {
                    // The locked step: the row is locked and read again; a
                    // lane that keeps it locked beyond the wait keeps it.
                    t.edit();
                    if (due() && !unbanked()) {
                        if (headers)
                            clearedDockets.insert(docket());
                        t.deleteRecord();   // on to the next row
                        ++outcome.deleted;
                        continue;
                    }
                    t.cancel();
                } catch (const data::DataError& e) {
                    t.cancel();
                    // A row another lane deleted meanwhile is gone anyway.
                    if (!t.isDeleted())
                        outcome.passedOver.push_back({step.table, recNo, QString::fromUtf8(e.what())});
                }
                t.next();
            }
            t.flush();
            if (progress)
                progress({HousekeepingProgress::Stage::Clearing, step.table, total, total});
        } catch (const std::exception& e) {
            outcome.failure = step.failureText + QLatin1Char('\n') + QString::fromUtf8(e.what());
            outcome.failedTable = step.table;
            break;
        }
    }
    return outcome;
}

} // namespace brindle::endofday
