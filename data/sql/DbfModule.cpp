#include "data/sql/DbfModule.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxKey.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/DbfFormat.h"
#include "data/dbf/MemoFile.h"
#include "data/dbf/TableFiles.h"
#include "data/dbf/TableImpl.h"
#include "data/dbf/TextCodec.h"
#include "data/sql/SqlDialect.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace brindle::data::sql {

using namespace dbf;

namespace {

// Plans of xBestIndex (idxNum).
enum Plan : int { NaturalScan = 0, TagEqual = 1, TagRange = 2, TagCaseBlind = 3 };
// Range bounds present (in idxStr after the column number).
constexpr int kHasLow = 1;
constexpr int kHasHigh = 2;
constexpr int kLowStrict = 4;    // > rather than >=
constexpr int kHighStrict = 8;   // < rather than <=

struct DbfVtab;

// Reads single records of the table through the table's guarded read (a
// row is never taken half written by another lane), not through its
// read-ahead: a tag visits few, scattered records, and the read-ahead would
// read far more.
struct RecordReader {
    Table* table = nullptr;
    MemoFile memo;   // open when the table has memo fields
    std::vector<uint8_t> scratch;   // records the tag's order asks for
    // Consecutive records that a scan through a tag visits one after
    // another (one docket's lines, appended together), read at once for
    // that scan alone: dropped when the next scan starts.
    std::vector<uint8_t> run;
    uint32_t runFirst = 0;
    uint32_t runCount = 0;

    // False when the table has no record r (a tag ahead of the count).
    bool read(uint32_t r, std::vector<uint8_t>& into) const
    {
        into.resize(table->structure().recordLength);
        return table->readRecords(r, 1, into.data()) == 1;
    }
    bool inRun(uint32_t r) const { return r >= runFirst && r < runFirst + runCount; }
    // Record r, from the run when it holds it, else read together with the
    // `following` records after it (as many of them as can be read whole at
    // once).
    bool readInRun(uint32_t r, uint32_t following, std::vector<uint8_t>& into)
    {
        if (!inRun(r)) {
            runCount = 0;
            if (following == 0)
                return read(r, into);
            const size_t length = table->structure().recordLength;
            run.resize((size_t(following) + 1) * length);
            const uint32_t got = table->readRecords(r, following + 1, run.data());
            if (got == 0)
                return false;
            runFirst = r;
            runCount = got;
        }
        const size_t length = table->structure().recordLength;
        const uint8_t* p = run.data() + size_t(r - runFirst) * length;
        into.assign(p, p + length);
        return true;
    }
};

// A table the virtual table keeps open for its cursors.  Members are
// destroyed in reverse order: the tag's order before the table it reads.
struct PooledTable {
    std::unique_ptr<Table> table;
    std::unique_ptr<RecordReader> reader;
    std::unique_ptr<RowOrder> order;   // the order of orderTag, kept between statements
    std::string orderTag;
    uint64_t generation = 0;   // the statement generation it was last re-read for
    bool stale = true;         // the table has not been re-read for this generation
};

struct DbfVtab : sqlite3_vtab {
    ModuleContext* ctx = nullptr;
    QString folder;
    QString fileName;
    RecordLayout layout;
    std::vector<int> columnField;   // SQLite column -> field index
    std::vector<bool> tagged;       // per SQLite column: the column has a tag of its own
    std::vector<std::string> tagNames;
    std::vector<bool> ascending;    // the tag reads equal keys in record order
    // Per SQLite column: the sort keys (see sortKey) of records spread over
    // the table, sorted; they tell how many rows a condition lets through.
    std::vector<std::vector<std::string>> samples;
    uint32_t recordCount = 0;
    const TextCodec* codec = &TextCodec::windows1252();
    std::vector<PooledTable> idle;

    PooledTable take()
    {
        if (!idle.empty()) {
            PooledTable t = std::move(idle.back());
            idle.pop_back();
            return t;
        }
        PooledTable t;
        t.table = std::make_unique<Table>();
        t.table->open(folder, fileName, OpenMode::Shared);
        t.reader = std::make_unique<RecordReader>();
        t.reader->table = t.table.get();
        const TableFiles files = locateTable(folder, fileName);
        if (files.fptExists)
            t.reader->memo.open(files.fpt, false);
        return t;
    }
};

struct DbfCursor : sqlite3_vtab_cursor {
    PooledTable pooled;
    bool atEnd = true;
    // A scan in record order that passes over records whose field lies
    // outside [low, high] (sort keys); SQLite still checks each row it gets.
    int filterField = -1;
    bool hasLow = false, hasHigh = false;
    std::string low, high;
    // A scan through a tag reads each record it finds by itself, and holds
    // the index's read lock until it ends (one lock for the statement, as
    // SQLite takes one on its own files, instead of one per step).
    bool tagScan = false;
    std::unique_ptr<cdx::CdxFile::ReadLock> indexLock;
    uint32_t recno = 0;
    std::vector<uint8_t> record;
    // Through a compound index tag the scan keeps its place in the tag and
    // steps along its entries: the read lock keeps the file as it is, so no
    // step needs to find its place again from the record's key.
    cdx::CdxFile* file = nullptr;   // null: through the tag's RowOrder
    int tag = -1;
    cdx::Cursor at;
    std::string highKey;            // the last key in range; empty: to the end
    // A case-blind search reads the records its keys name in record order.
    bool listScan = false;
    std::vector<uint32_t> listed;
    size_t listAt = 0;

    DbfVtab* vt() const { return static_cast<DbfVtab*>(pVtab); }
    Table& table() const { return *pooled.table; }
    bool throughTag() const { return tagScan; }
    RowOrder& order() const { return *pooled.order; }
    // The bytes of the current record.
    const uint8_t* data() const { return tagScan ? record.data() : pooled.table->recordData(); }
};

void setError(sqlite3_vtab* vt, const std::string& message)
{
    sqlite3_free(vt->zErrMsg);
    vt->zErrMsg = sqlite3_mprintf("%s", message.c_str());
}

bool keyableType(FieldType t)
{
    switch (t) {
    case FieldType::Character:
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Logical:
        return true;
    default:
        return false;
    }
}

// A byte string that sorts as the field's values compare in SQL, or empty
// when the value is null or not comparable this way.
std::string sortKey(const FieldDesc& f, const RecordLayout& layout, const uint8_t* record)
{
    if (nullBitSet(layout, record, f.nullBit))
        return {};
    const uint8_t* p = record + f.offset;
    uint8_t out[8];
    switch (f.type) {
    case FieldType::Character:
        return std::string(reinterpret_cast<const char*>(p), f.length);
    case FieldType::Integer:
        cdx::encodeInteger(int32_t(getLE32(p)), out);
        return std::string(reinterpret_cast<const char*>(out), 4);
    case FieldType::Numeric:
    case FieldType::Float: {
        double v = 0;
        if (!parseNumber(p, f.length, v))
            return {};
        cdx::encodeDouble(v, out);
        return std::string(reinterpret_cast<const char*>(out), 8);
    }
    case FieldType::Double: {
        double v;
        std::memcpy(&v, p, 8);
        cdx::encodeDouble(v, out);
        return std::string(reinterpret_cast<const char*>(out), 8);
    }
    case FieldType::Currency: {
        int64_t v;
        std::memcpy(&v, p, 8);
        cdx::encodeDouble(double(v) / 10000.0, out);
        return std::string(reinterpret_cast<const char*>(out), 8);
    }
    case FieldType::Date:
        for (int i = 0; i < 8; ++i)
            if (p[i] < '0' || p[i] > '9')
                return {};
        return std::string(reinterpret_cast<const char*>(p), 8);
    default:
        return {};
    }
}

// The sort key of a search value (as keyValue gives it); false when the
// value has none that compares with the records' keys byte for byte.
bool sortKey(const FieldDesc& f, const QVariant& v, bool equality, std::string& out)
{
    uint8_t b[8];
    switch (f.type) {
    case FieldType::Character: {
        // Only plain ASCII text: its bytes are the same in every code page.
        const QString s = v.toString();
        for (QChar c : s)
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                return false;
        if (!equality)
            return false;   // text ranges are left to SQLite
        out = s.toLatin1().toStdString();
        return true;
    }
    case FieldType::Integer:
        cdx::encodeInteger(int32_t(v.toLongLong()), b);
        out.assign(reinterpret_cast<const char*>(b), 4);
        return true;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
        cdx::encodeDouble(v.toDouble(), b);
        out.assign(reinterpret_cast<const char*>(b), 8);
        return true;
    case FieldType::Date:
        out = v.toDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
        return out.size() == 8;
    default:
        return false;
    }
}

// Reads the keys of up to kSamples records spread over the table.
constexpr int kSamples = 64;

void takeSamples(DbfVtab* vt, Table& t)
{
    vt->samples.assign(vt->columnField.size(), {});
    vt->codec = TableInternals::of(t).codec;
    std::vector<uint8_t> rec(vt->layout.recordLength);
    const uint32_t n = vt->recordCount;
    const uint32_t count = std::min<uint32_t>(n, kSamples);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t r = 1 + uint32_t(uint64_t(k) * n / count);
        if (t.readRecords(r, 1, rec.data()) != 1)
            break;
        for (size_t c = 0; c < vt->columnField.size(); ++c) {
            if (!vt->tagged[c])
                continue;
            const FieldDesc& f = vt->layout.fields[size_t(vt->columnField[c])];
            vt->samples[c].push_back(sortKey(f, vt->layout, rec.data()));
        }
    }
    for (auto& v : vt->samples)
        std::sort(v.begin(), v.end());
}

int connectTable(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** err)
{
    auto* ctx = static_cast<ModuleContext*>(aux);
    auto vt = std::make_unique<DbfVtab>();
    std::memset(static_cast<sqlite3_vtab*>(vt.get()), 0, sizeof(sqlite3_vtab));
    vt->ctx = ctx;
    const QFileInfo info(ctx->pendingPath);
    vt->folder = info.absolutePath();
    vt->fileName = info.fileName();
    try {
        PooledTable first = vt->take();
        Table& t = *first.table;
        vt->layout = t.structure();
        ctx->createdLayout = vt->layout;
        vt->recordCount = t.recordCount();
        std::string decl = "CREATE TABLE x(";
        bool any = false;
        for (size_t i = 0; i < vt->layout.fields.size(); ++i) {
            const FieldDesc& f = vt->layout.fields[i];
            if (f.type == FieldType::NullFlags)
                continue;
            if (any)
                decl += ", ";
            any = true;
            decl += "\"" + f.name + "\" " + declaredType(f);
            vt->columnField.push_back(int(i));
            // The tag of a column: an ascending tag on exactly that field, or
            // else (another kind of index) a tag named after the field.
            bool hasTag = false;
            std::string tagName;
            bool ascending = false;
            if (TableIndex* index = t.index(); index && keyableType(f.type) && f.nullBit < 0) {
                try {
                    if (auto* cdxIndex = dynamic_cast<cdx::CdxTableIndex*>(index)) {
                        tagName = cdxIndex->tagForField(f.name);
                        ascending = hasTag = !tagName.empty();
                    } else if (index->order(f.name, [](uint32_t) -> const uint8_t* { return nullptr; })) {
                        tagName = f.name;
                        hasTag = true;
                    }
                } catch (const std::exception&) {
                    hasTag = false;
                }
            }
            vt->tagNames.push_back(tagName);
            vt->ascending.push_back(ascending);
            vt->tagged.push_back(hasTag);
        }
        decl += ")";
        if (!any)
            throw DataError("The table " + vt->fileName.toStdString() + " has no fields.");
        takeSamples(vt.get(), t);
        vt->idle.push_back(std::move(first));
        const int rc = sqlite3_declare_vtab(db, decl.c_str());
        if (rc != SQLITE_OK) {
            *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
            return rc;
        }
    } catch (const std::exception& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    ctx->tables.insert(vt.get());
    *out = vt.release();
    return SQLITE_OK;
}

int disconnectTable(sqlite3_vtab* v)
{
    auto* vt = static_cast<DbfVtab*>(v);
    vt->ctx->tables.erase(vt);
    delete vt;
    return SQLITE_OK;
}

bool isRangeOp(unsigned char op)
{
    return op == SQLITE_INDEX_CONSTRAINT_GT || op == SQLITE_INDEX_CONSTRAINT_GE || op == SQLITE_INDEX_CONSTRAINT_LT
        || op == SQLITE_INDEX_CONSTRAINT_LE;
}

bool isLowOp(unsigned char op) { return op == SQLITE_INDEX_CONSTRAINT_GT || op == SQLITE_INDEX_CONSTRAINT_GE; }

int selectivity(const FieldDesc& f)
{
    switch (f.type) {
    case FieldType::Character:
        return 10 + f.length;
    case FieldType::Date:
    case FieldType::DateTime:
        return 9;
    case FieldType::Logical:
        return 1;
    case FieldType::Integer:
        return 4;
    default:
        return 5;
    }
}

int bestIndex(sqlite3_vtab* v, sqlite3_index_info* info)
{
    auto* vt = static_cast<DbfVtab*>(v);
    const double rows = std::max<double>(vt->recordCount, 1);
    // Of several tagged columns compared for equality the most selective
    // one is taken, judged by its type: a long text key (a code joined with
    // its company) before a date, before a number such as the company.
    int eqConstraint = -1, eqScore = -1;
    int rangeColumn = -1;
    int caseBlind = -1, caseBlindScore = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.iColumn < 0 || size_t(c.iColumn) >= vt->tagged.size() || !vt->tagged[size_t(c.iColumn)])
            continue;
        // A comparison under another collation than the tag's byte order:
        // only the case-blind one of the translation, through a compound
        // index's tag on a text column (see caseBlindRecords).
        const char* collation = sqlite3_vtab_collation(info, i);
        if (collation && sqlite3_stricmp(collation, "BINARY") != 0) {
            if (c.op == SQLITE_INDEX_CONSTRAINT_EQ && sqlite3_stricmp(collation, caseBlindCollation) == 0
                && vt->ascending[size_t(c.iColumn)]
                && vt->layout.fields[size_t(vt->columnField[size_t(c.iColumn)])].type == FieldType::Character
                && caseBlind < 0) {
                caseBlind = i;
                caseBlindScore = selectivity(vt->layout.fields[size_t(vt->columnField[size_t(c.iColumn)])]);
            }
            continue;
        }
        if (c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            const int score = selectivity(vt->layout.fields[size_t(vt->columnField[size_t(c.iColumn)])]);
            if (score > eqScore) {
                eqConstraint = i;
                eqScore = score;
            }
        } else if (isRangeOp(c.op) && rangeColumn < 0
                   && vt->layout.fields[size_t(vt->columnField[size_t(c.iColumn)])].type != FieldType::Character) {
            // Text ranges are left to SQLite: a tag orders text by its
            // code-page bytes, SQLite by code point, and the two disagree
            // beyond plain ASCII, so a tag range could drop rows.
            rangeColumn = c.iColumn;
        }
    }
    // A case-blind code before an exact company or date, as above.
    if (caseBlind >= 0 && caseBlindScore > eqScore) {
        // The statement keeps the comparison it was translated from, which
        // SQLite checks on every row: this one need not be checked again.
        const int column = info->aConstraint[caseBlind].iColumn;
        info->aConstraintUsage[caseBlind].argvIndex = 1;
        info->aConstraintUsage[caseBlind].omit = 1;
        info->idxNum = TagCaseBlind;
        info->idxStr = sqlite3_mprintf("%d", column);
        info->needToFreeIdxStr = 1;
        info->estimatedCost = 15 + std::log2(rows);
        info->estimatedRows = 10;
        if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc)
            info->orderByConsumed = 1;   // read in record order
        return SQLITE_OK;
    }
    if (eqConstraint >= 0) {
        const int column = info->aConstraint[eqConstraint].iColumn;
        info->aConstraintUsage[eqConstraint].argvIndex = 1;
        info->aConstraintUsage[eqConstraint].omit = 0;   // SQLite checks the value again
        info->idxNum = TagEqual;
        info->idxStr = sqlite3_mprintf("%d", column);
        info->needToFreeIdxStr = 1;
        info->estimatedCost = 10 + std::log2(rows);
        info->estimatedRows = 10;
        // Equal keys come in record order (and so does the scan in record
        // order the filter may choose instead).
        if (vt->ascending[size_t(column)] && info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1
            && !info->aOrderBy[0].desc)
            info->orderByConsumed = 1;
        return SQLITE_OK;
    }
    if (rangeColumn >= 0) {
        int low = -1, high = -1;
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || c.iColumn != rangeColumn || !isRangeOp(c.op))
                continue;
            if (isLowOp(c.op) && low < 0)
                low = i;
            else if (!isLowOp(c.op) && high < 0)
                high = i;
        }
        int argv = 0, flags = 0;
        if (low >= 0) {
            info->aConstraintUsage[low].argvIndex = ++argv;
            flags |= kHasLow;
            if (info->aConstraint[low].op == SQLITE_INDEX_CONSTRAINT_GT)
                flags |= kLowStrict;
        }
        if (high >= 0) {
            info->aConstraintUsage[high].argvIndex = ++argv;
            flags |= kHasHigh;
            if (info->aConstraint[high].op == SQLITE_INDEX_CONSTRAINT_LT)
                flags |= kHighStrict;
        }
        info->idxNum = TagRange;
        info->idxStr = sqlite3_mprintf("%d %d", rangeColumn, flags);
        info->needToFreeIdxStr = 1;
        const double share = flags == (kHasLow | kHasHigh) ? 0.1 : 0.4;
        info->estimatedCost = 20 + rows * share;
        info->estimatedRows = sqlite3_int64(rows * share) + 1;
        return SQLITE_OK;
    }
    info->idxNum = NaturalScan;
    info->estimatedCost = rows * 2 + 100;
    info->estimatedRows = sqlite3_int64(rows);
    // A natural scan gives record order.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int openCursor(sqlite3_vtab* v, sqlite3_vtab_cursor** out)
{
    auto* vt = static_cast<DbfVtab*>(v);
    auto cur = std::make_unique<DbfCursor>();
    try {
        cur->pooled = vt->take();
    } catch (const std::exception& e) {
        setError(v, e.what());
        return SQLITE_ERROR;
    }
    *out = cur.release();
    return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor* c)
{
    auto* cur = static_cast<DbfCursor*>(c);
    DbfVtab* vt = cur->vt();
    cur->indexLock.reset();
    if (cur->pooled.table) {
        try {
            if (cur->table().state() != TableState::Browse)
                cur->table().cancel();
            vt->idle.push_back(std::move(cur->pooled));
        } catch (const std::exception&) {
        }
    }
    delete cur;
    return SQLITE_OK;
}

QString valueText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// The key value a constraint's right-hand side gives for the field; false
// when it cannot be turned into one (then the scan reads every record).
bool keyValue(const FieldDesc& f, sqlite3_value* v, int side, bool strict, QVariant& out, bool& impossible)
{
    const bool equality = side == 0;
    impossible = false;
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        impossible = true;   // nothing compares equal, less or greater than NULL
        return true;
    }
    switch (f.type) {
    case FieldType::Character: {
        QString s = valueText(v);
        while (!s.isEmpty() && s.back() == QLatin1Char(' '))
            s.chop(1);
        if (equality) {
            if (s.size() > f.length) {
                impossible = true;
                return true;
            }
            s = s.leftJustified(f.length, QLatin1Char(' '));
        }
        out = s;
        return true;
    }
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Integer: {
        double d = 0;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            d = sqlite3_value_double(v);
        } else {
            bool ok = false;
            d = valueText(v).trimmed().toDouble(&ok);
            if (!ok)
                return false;
        }
        if (f.type == FieldType::Integer) {
            if (equality && d != std::floor(d)) {
                impossible = true;
                return true;
            }
            if (d > 2147483647.0 || d < -2147483648.0)
                return false;
            // The whole numbers the bound lets through.
            qint64 n = 0;
            if (side == 1)
                n = strict ? qint64(std::floor(d)) + 1 : qint64(std::ceil(d));
            else
                n = strict ? qint64(std::ceil(d)) - 1 : qint64(std::floor(d));
            out = QVariant(n);
            return true;
        }
        if (strict)
            d = std::nextafter(d, side == 1 ? HUGE_VAL : -HUGE_VAL);
        out = d;
        return true;
    }
    case FieldType::Date: {
        const QString text = valueText(v);
        QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (!date.isValid())
            return false;
        // The day itself passes "< date and time" on that day.
        if (strict && !(side == 2 && text.size() > 10))
            date = date.addDays(side == 1 ? 1 : -1);
        out = date;
        return true;
    }
    case FieldType::Logical:
        if (type != SQLITE_INTEGER)
            return false;
        out = sqlite3_value_int64(v) != 0;
        return true;
    default:
        return false;
    }
}

bool passesFilter(DbfCursor* cur)
{
    if (cur->filterField < 0)
        return true;
    DbfVtab* vt = cur->vt();
    const FieldDesc& f = vt->layout.fields[size_t(cur->filterField)];
    const std::string key = sortKey(f, vt->layout, cur->data());
    if (key.empty())
        return false;   // NULL matches no comparison
    if (cur->hasLow && cur->hasHigh && cur->low == cur->high && f.type == FieldType::Character) {
        // Equal text: the field's bytes up to the key, blanks after it.
        if (key.compare(0, cur->low.size(), cur->low) != 0)
            return false;
        for (size_t i = cur->low.size(); i < key.size(); ++i)
            if (key[i] != ' ' && key[i] != 0)
                return false;
        return true;
    }
    if (cur->hasLow && key < cur->low)
        return false;
    if (cur->hasHigh && key > cur->high)
        return false;
    return true;
}

// After the table moved to a record: passes over records the filter rejects
// and counts the records read.
void landed(DbfCursor* cur)
{
    Table& t = cur->table();
    for (;;) {
        cur->atEnd = t.eof() || t.recNo() == 0;
        if (cur->atEnd)
            return;
        ++cur->vt()->ctx->recordsRead;
        if (passesFilter(cur))
            return;
        t.next();
    }
}

// The longest run of consecutive records a walk through a list of record
// numbers reads at once.
constexpr uint32_t kLongestRun = 32;

// A walk through a list of record numbers (a tag's entries, a search's
// records) at record `candidate`: reads it, together with the records after
// it that the walk names next when the run read already does not hold it
// (`runAfter(longest)` counts them, at most `longest`).  True when the record
// is there and not deleted; false past the end of the file as we last saw
// it, or for a deleted record.
template <typename RunAfter>
bool readLiveInRun(DbfCursor* cur, uint32_t candidate, RunAfter&& runAfter)
{
    RecordReader& reader = *cur->pooled.reader;
    const uint32_t following = reader.inRun(candidate) ? 0 : runAfter(kLongestRun);
    if (!reader.readInRun(candidate, following, cur->record))
        return false;
    ++cur->vt()->ctx->recordsRead;
    return cur->record[0] != '*';
}

// The walk stopped at record r (0: at the end, which lets the index go).
void settledAt(DbfCursor* cur, uint32_t r)
{
    cur->recno = r;
    cur->atEnd = r == 0;
    if (cur->atEnd)
        cur->indexLock.reset();
}

// Through a compound index tag: from the entry at cur->at on, the first
// within the range whose record is not deleted.
void landedInFile(DbfCursor* cur)
{
    cdx::CdxFile& f = *cur->file;
    const size_t len = cur->highKey.size();
    auto inRange = [&](cdx::Cursor c) {
        return !c.atEnd() && (!len || std::memcmp(f.keyAt(cur->tag, c), cur->highKey.data(), len) <= 0);
    };
    uint32_t r = 0;
    for (; inRange(cur->at); cur->at = f.next(cur->tag, cur->at)) {
        const uint32_t candidate = f.recnoAt(cur->tag, cur->at);
        // The entries after this one that name the records after it.
        const auto runAfter = [&](uint32_t longest) {
            uint32_t following = 0;
            for (cdx::Cursor c = f.next(cur->tag, cur->at);
                 following < longest && inRange(c) && f.recnoAt(cur->tag, c) == candidate + following + 1;
                 c = f.next(cur->tag, c))
                ++following;
            return following;
        };
        if (readLiveInRun(cur, candidate, runAfter)) {
            r = candidate;
            break;
        }
    }
    settledAt(cur, r);
}

// Through a tag: from record r on, the first record that is not deleted.
void landedThroughTag(DbfCursor* cur, uint32_t r)
{
    while (r) {
        if (!cur->pooled.reader->read(r, cur->record)) {
            r = 0;   // past the end of the file as we last saw it
            break;
        }
        ++cur->vt()->ctx->recordsRead;
        if (cur->record[0] != '*')
            break;
        r = cur->order().next(r, cur->record.data());
    }
    settledAt(cur, r);
}

void naturalOrder(Table& t)
{
    if (!t.orderName().isEmpty())
        t.setOrder(QString());
    else
        t.first();
}

// A scan of every record in record order, through the table and its read-ahead.
void startNatural(DbfCursor* cur)
{
    cur->tagScan = false;
    Table& t = cur->table();
    if (cur->pooled.stale) {
        t.refresh();
        cur->pooled.stale = false;
    }
    naturalOrder(t);
    landed(cur);
}

// Reads the records whose field lies between the bounds: through the tag
// when the samples say few records do, else every record in record order,
// passing over the others without handing them to SQLite.
void scan(DbfCursor* cur, int column, int fieldIndex, bool hasLow, const QVariant& low, bool hasHigh,
          const QVariant& high, bool equality)
{
    DbfVtab* vt = cur->vt();
    Table& t = cur->table();
    const FieldDesc& f = vt->layout.fields[size_t(fieldIndex)];
    std::string lowKey, highKey;
    const bool keyed = (!hasLow || sortKey(f, low, equality, lowKey)) && (!hasHigh || sortKey(f, high, equality, highKey));
    if (keyed) {
        const auto& sample = vt->samples[size_t(column)];
        size_t inside = sample.size();
        if (!sample.empty()) {
            auto from = sample.begin(), to = sample.end();
            if (hasLow)
                from = std::lower_bound(sample.begin(), sample.end(), lowKey);
            if (hasHigh) {
                if (equality && f.type == FieldType::Character)
                    highKey = lowKey + std::string(f.length > lowKey.size() ? f.length - lowKey.size() : 0, ' ');
                to = std::upper_bound(sample.begin(), sample.end(), highKey);
            }
            inside = to > from ? size_t(to - from) : 0;
        }
        // A step through a tag costs some twenty times a record read in
        // order: take the tag only for a small share of the table.
        if (sample.size() >= 8 && inside * 20 > sample.size()) {
            cur->filterField = fieldIndex;
            cur->hasLow = hasLow;
            cur->hasHigh = hasHigh;
            cur->low = lowKey;
            cur->high = equality ? lowKey : highKey;
            startNatural(cur);
            return;
        }
    }
    const std::string& tag = vt->tagNames[size_t(column)];
    PooledTable& p = cur->pooled;
    if (auto* cdxIndex = dynamic_cast<cdx::CdxTableIndex*>(t.index())) {
        cdx::CdxFile& f = cdxIndex->file();
        cur->indexLock = std::make_unique<cdx::CdxFile::ReadLock>(f);
        const auto& bound = cdxIndex->bound();
        const auto b = std::find_if(bound.begin(), bound.end(), [&](const auto& each) { return each.name == tag; });
        const int tagNo = f.findTag(tag);
        if (b == bound.end() || tagNo < 0)
            throw DataError("The index of " + vt->fileName.toStdString() + " has no tag " + tag + ".");
        auto key = [&](const QVariant& v) {
            try {
                return cdx::keyFromValue(b->spec, v, false, cdxIndex->codec());
            } catch (const DataError& e) {
                throw DataError("The index tag " + tag + " of table " + vt->fileName.toStdString() + ": " + e.what());
            }
        };
        cur->tagScan = true;
        cur->file = &f;
        cur->tag = tagNo;
        cur->highKey = hasHigh ? key(high) : std::string();
        cur->at = hasLow ? f.lowerBound(tagNo, reinterpret_cast<const uint8_t*>(key(low).data()), 0) : f.first(tagNo);
        landedInFile(cur);
        return;
    }
    if (!p.order || p.orderTag != tag) {
        p.order.reset();
        TableIndex* index = t.index();
        if (!index)
            throw DataError("The table " + vt->fileName.toStdString() + " has lost its index.");
        RecordReader* reader = p.reader.get();
        p.order = index->order(tag, [reader](uint32_t r) -> const uint8_t* {
            return reader->read(r, reader->scratch) ? reader->scratch.data() : nullptr;
        });
        if (!p.order)
            throw DataError("The index of " + vt->fileName.toStdString() + " has no tag " + tag + ".");
        p.orderTag = tag;
    }
    cur->tagScan = true;
    p.order->clearRange();
    // An empty bound leaves that end of the range open.
    p.order->setRange(hasLow ? QVariantList{low} : QVariantList{}, hasHigh ? QVariantList{high} : QVariantList{});
    landedThroughTag(cur, p.order->first());
}

// From cur->listAt on, the first listed record that is not deleted.
void landedInList(DbfCursor* cur)
{
    const std::vector<uint32_t>& listed = cur->listed;
    uint32_t r = 0;
    for (; cur->listAt < listed.size(); ++cur->listAt) {
        const uint32_t candidate = listed[cur->listAt];
        // The listed records after this one that follow it in the file.
        const auto runAfter = [&](uint32_t longest) {
            uint32_t following = 0;
            while (following < longest && cur->listAt + following + 1 < listed.size()
                   && listed[cur->listAt + following + 1] == candidate + following + 1)
                ++following;
            return following;
        };
        if (readLiveInRun(cur, candidate, runAfter)) {
            r = candidate;
            break;
        }
    }
    settledAt(cur, r);
}

// The records of a compound index tag on a text field whose key equals
// `value` (plain ASCII, blank-padded to the key's length) letter case
// aside.  The tag orders its keys byte by byte, so the keys of one letter
// case at a position lie together: the walk goes letter by letter, trying
// each case of a letter only where some key starts so, and reads the run of
// equal keys at the end of each path.  Codes are mostly kept in one case,
// so a search costs about two look-ups per letter.
bool asciiLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

void caseBlindRecords(cdx::CdxFile& f, int tag, const std::string& value, std::vector<uint32_t>& out)
{
    const size_t len = value.size();
    std::string prefix;
    std::string probe(len, '\0');
    const auto startsWith = [&](cdx::Cursor c) {
        return !c.atEnd() && std::memcmp(f.keyAt(tag, c), prefix.data(), prefix.size()) == 0;
    };
    const auto walk = [&](auto&& self, size_t i) -> void {
        // No letter left: the one key the rest spells.
        if (std::none_of(value.begin() + std::ptrdiff_t(i), value.end(), [](char ch) { return asciiLetter(ch); })) {
            const size_t at = prefix.size();
            prefix.append(value, i, std::string::npos);
            for (cdx::Cursor c = f.lowerBound(tag, reinterpret_cast<const uint8_t*>(prefix.data()), 0); startsWith(c);
                 c = f.next(tag, c))
                out.push_back(f.recnoAt(tag, c));
            prefix.resize(at);
            return;
        }
        const char ch = value[i];
        const char cases[2] = {asciiLetter(ch) ? char(ch & ~0x20) : ch, asciiLetter(ch) ? char(ch | 0x20) : ch};
        for (int k = 0; k < (cases[0] == cases[1] ? 1 : 2); ++k) {
            prefix.push_back(cases[k]);
            probe.assign(prefix);
            probe.resize(len, '\0');
            if (startsWith(f.lowerBound(tag, reinterpret_cast<const uint8_t*>(probe.data()), 0)))
                self(self, i + 1);
            prefix.pop_back();
        }
    };
    walk(walk, 0);
    std::sort(out.begin(), out.end());
}

// Reads the records whose text field equals the key letter case aside,
// through the column's tag: a value of plain ASCII text in a table of the
// Windows code page, whose upper case holds no "SS" (UPPER makes "SS" of a
// German sharp s, which the tag keeps as it is); else every record, the
// statement's own comparison deciding.
void caseBlindScan(DbfCursor* cur, int column, const FieldDesc& f, const QString& key)
{
    DbfVtab* vt = cur->vt();
    Table& t = cur->table();
    auto* cdxIndex = dynamic_cast<cdx::CdxTableIndex*>(t.index());
    bool plain = cdxIndex && vt->codec == &TextCodec::windows1252()
                 && !key.toUpper().contains(QLatin1String("SS"));
    for (QChar ch : key)
        plain = plain && ch.unicode() >= 0x20 && ch.unicode() <= 0x7E;
    if (!plain) {
        startNatural(cur);
        return;
    }
    const std::string& tag = vt->tagNames[size_t(column)];
    cdx::CdxFile& file = cdxIndex->file();
    cur->indexLock = std::make_unique<cdx::CdxFile::ReadLock>(file);
    const auto& bound = cdxIndex->bound();
    const auto b = std::find_if(bound.begin(), bound.end(), [&](const auto& each) { return each.name == tag; });
    const int tagNo = file.findTag(tag);
    if (b == bound.end() || tagNo < 0)
        throw DataError("The index of " + vt->fileName.toStdString() + " has no tag " + tag + ".");
    std::string value = key.toLatin1().toStdString();
    value.resize(std::max<size_t>(size_t(b->spec.length), size_t(f.length)), ' ');
    value.resize(size_t(b->spec.length));
    cur->tagScan = true;
    cur->listScan = true;
    cur->listed.clear();
    cur->listAt = 0;
    caseBlindRecords(file, tagNo, value, cur->listed);
    landedInList(cur);
}

int filterCursor(sqlite3_vtab_cursor* c, int idxNum, const char* idxStr, int argc, sqlite3_value** argv)
{
    auto* cur = static_cast<DbfCursor*>(c);
    DbfVtab* vt = cur->vt();
    cur->atEnd = true;
    cur->filterField = -1;
    cur->indexLock.reset();
    cur->file = nullptr;
    cur->listScan = false;
    cur->pooled.reader->runCount = 0;
    try {
        if (cur->pooled.generation != vt->ctx->generation) {
            cur->pooled.generation = vt->ctx->generation;
            cur->pooled.stale = true;
        }
        if (idxNum == NaturalScan || !idxStr) {
            startNatural(cur);
            return SQLITE_OK;
        }
        int column = -1, flags = kHasLow;
        if (idxNum == TagEqual || idxNum == TagCaseBlind)
            column = std::atoi(idxStr);
        else if (std::sscanf(idxStr, "%d %d", &column, &flags) != 2)
            column = -1;
        if (column < 0 || size_t(column) >= vt->columnField.size()) {
            startNatural(cur);
            return SQLITE_OK;
        }
        const int fieldIndex = vt->columnField[size_t(column)];
        const FieldDesc& f = vt->layout.fields[size_t(fieldIndex)];
        if (idxNum == TagCaseBlind) {
            QVariant key;
            bool impossible = false;
            if (argc < 1 || !keyValue(f, argv[0], 0, false, key, impossible)) {
                startNatural(cur);
                return SQLITE_OK;
            }
            if (impossible)
                return SQLITE_OK;
            caseBlindScan(cur, column, f, key.toString());
            return SQLITE_OK;
        }
        if (idxNum == TagEqual) {
            QVariant key;
            bool impossible = false;
            if (argc < 1 || !keyValue(f, argv[0], 0, false, key, impossible)) {
                startNatural(cur);
                return SQLITE_OK;
            }
            if (impossible)
                return SQLITE_OK;
            scan(cur, column, fieldIndex, true, key, true, key, true);
            return SQLITE_OK;
        }
        QVariant low, high;
        int arg = 0;
        bool impossible = false;
        bool usable = true;
        if (flags & kHasLow) {
            bool none = false;
            usable = arg < argc && keyValue(f, argv[arg++], 1, (flags & kLowStrict) != 0, low, none);
            impossible |= none;
        }
        if (usable && (flags & kHasHigh)) {
            bool none = false;
            usable = arg < argc && keyValue(f, argv[arg++], 2, (flags & kHighStrict) != 0, high, none);
            impossible |= none;
        }
        if (!usable) {
            startNatural(cur);
            return SQLITE_OK;
        }
        if (impossible)
            return SQLITE_OK;
        scan(cur, column, fieldIndex, (flags & kHasLow) != 0, low, (flags & kHasHigh) != 0, high, false);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        setError(c->pVtab, e.what());
        return SQLITE_ERROR;
    }
}

int nextRow(sqlite3_vtab_cursor* c)
{
    auto* cur = static_cast<DbfCursor*>(c);
    try {
        if (cur->listScan) {
            ++cur->listAt;
            landedInList(cur);
        } else if (cur->file) {
            cur->at = cur->file->next(cur->tag, cur->at);
            landedInFile(cur);
        } else if (cur->throughTag()) {
            landedThroughTag(cur, cur->order().next(cur->recno, cur->record.data()));
        } else {
            cur->table().next();
            landed(cur);
        }
    } catch (const std::exception& e) {
        setError(c->pVtab, e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int atEof(sqlite3_vtab_cursor* c)
{
    return static_cast<DbfCursor*>(c)->atEnd ? 1 : 0;
}

// Text handed to SQLite with its terminating zero byte: SQLite copies it
// whole, where text given by its length alone is copied and then grown
// again to add the zero when the caller reads it.  Text holding a zero byte
// goes by its length.
void resultUtf8(sqlite3_context* ctx, const char* p, size_t n)
{
    if (std::memchr(p, 0, n)) {
        sqlite3_result_text(ctx, p, int(n), SQLITE_TRANSIENT);
        return;
    }
    char small[256];
    std::string large;
    const char* text = small;
    if (n < sizeof small) {
        std::memcpy(small, p, n);
        small[n] = 0;
    } else {
        large.assign(p, n);
        text = large.c_str();
    }
    sqlite3_result_text(ctx, text, -1, SQLITE_TRANSIENT);
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    resultUtf8(ctx, b.constData(), size_t(b.size()));
}

// Text in the table's code page; plain ASCII goes through as it is.
void resultCodePageText(sqlite3_context* ctx, const TextCodec* codec, const uint8_t* p, size_t n)
{
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i)
        ascii = p[i] < 0x80 && p[i] != 0;
    if (ascii)
        resultUtf8(ctx, reinterpret_cast<const char*>(p), n);
    else
        resultText(ctx, codec->decode(p, n));
}

// The stored length of a varchar or varbinary value.
size_t varLength(const RecordLayout& layout, const FieldDesc& f, const uint8_t* record)
{
    const uint8_t* p = record + f.offset;
    if (nullBitSet(layout, record, f.varLengthBit))
        return std::min<size_t>(p[f.length - 1], size_t(f.length) - 1);
    return f.length;
}

QByteArray memoBytes(DbfCursor* cur, const FieldDesc& f, const uint8_t* record)
{
    const MemoFile& memo = cur->pooled.reader->memo;
    const uint32_t block = memoBlock(f, record);
    if (block == 0 || !memo.isOpen())
        return QByteArray();
    return memo.read(block);
}

int columnValue(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int column)
{
    auto* cur = static_cast<DbfCursor*>(c);
    DbfVtab* vt = cur->vt();
    if (column < 0 || size_t(column) >= vt->columnField.size()) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const int fi = vt->columnField[size_t(column)];
    const FieldDesc& f = vt->layout.fields[size_t(fi)];
    try {
        const uint8_t* r = cur->data();
        if (nullBitSet(vt->layout, r, f.nullBit)) {
            sqlite3_result_null(ctx);
            return SQLITE_OK;
        }
        const uint8_t* p = r + f.offset;
        switch (f.type) {
        case FieldType::Character: {
            size_t n = f.length;
            while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
                --n;
            resultCodePageText(ctx, vt->codec, p, n);
            return SQLITE_OK;
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            double v = 0;
            if (!parseNumber(p, f.length, v))
                sqlite3_result_null(ctx);
            else if (f.decimals == 0 && v == std::floor(v) && std::fabs(v) < 9e15)
                sqlite3_result_int64(ctx, sqlite3_int64(v));
            else
                sqlite3_result_double(ctx, v);
            return SQLITE_OK;
        }
        case FieldType::Integer:
            sqlite3_result_int64(ctx, int32_t(getLE32(p)));
            return SQLITE_OK;
        case FieldType::Double: {
            double v;
            std::memcpy(&v, p, 8);
            sqlite3_result_double(ctx, v);
            return SQLITE_OK;
        }
        case FieldType::Currency: {
            int64_t v;
            std::memcpy(&v, p, 8);
            sqlite3_result_double(ctx, double(v) / 10000.0);
            return SQLITE_OK;
        }
        case FieldType::Date: {
            bool blank = true;
            for (int i = 0; i < 8 && blank; ++i)
                blank = p[i] == ' ' || p[i] == 0;
            if (blank) {
                sqlite3_result_null(ctx);
                return SQLITE_OK;
            }
            const char iso[11] = {char(p[0]), char(p[1]), char(p[2]), char(p[3]), '-', char(p[4]), char(p[5]), '-',
                                  char(p[6]), char(p[7]), 0};
            resultUtf8(ctx, iso, 10);
            return SQLITE_OK;
        }
        case FieldType::DateTime: {
            const QDateTime when = parseDateTime(p);
            if (!when.isValid())
                sqlite3_result_null(ctx);
            else
                resultText(ctx, when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            return SQLITE_OK;
        }
        case FieldType::Logical:
            if (*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y')
                sqlite3_result_int(ctx, 1);
            else if (*p == 'F' || *p == 'f' || *p == 'N' || *p == 'n')
                sqlite3_result_int(ctx, 0);
            else
                sqlite3_result_null(ctx);
            return SQLITE_OK;
        case FieldType::Memo: {
            const QByteArray b = memoBytes(cur, f, r);
            if (f.flags & kFlagBinary)   // Unicode text, kept as UTF-8
                resultUtf8(ctx, b.constData(), size_t(b.size()));
            else
                resultCodePageText(ctx, vt->codec, reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
            return SQLITE_OK;
        }
        case FieldType::Varchar: {
            size_t n = varLength(vt->layout, f, r);
            while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
                --n;
            resultCodePageText(ctx, vt->codec, p, n);
            return SQLITE_OK;
        }
        case FieldType::Varbinary:
            sqlite3_result_blob(ctx, p, int(varLength(vt->layout, f, r)), SQLITE_TRANSIENT);
            return SQLITE_OK;
        default: {
            const QByteArray b = memoBytes(cur, f, r);
            sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return SQLITE_OK;
        }
        }
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
        return SQLITE_ERROR;
    }
}

int rowId(sqlite3_vtab_cursor* c, sqlite3_int64* out)
{
    auto* cur = static_cast<DbfCursor*>(c);
    *out = cur->throughTag() ? cur->recno : cur->table().recNo();
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module m;
    std::memset(&m, 0, sizeof m);
    m.iVersion = 1;
    m.xCreate = connectTable;
    m.xConnect = connectTable;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnectTable;
    m.xDestroy = disconnectTable;
    m.xOpen = openCursor;
    m.xClose = closeCursor;
    m.xFilter = filterCursor;
    m.xNext = nextRow;
    m.xEof = atEof;
    m.xColumn = columnValue;
    m.xRowid = rowId;
    return m;
}

const sqlite3_module& dbfModule()
{
    static const sqlite3_module m = makeModule();
    return m;
}

} // namespace

void registerDbfModule(sqlite3* db, ModuleContext* ctx)
{
    const int rc = sqlite3_create_module(db, "dbf", &dbfModule(), ctx);
    if (rc != SQLITE_OK)
        throw DataError(std::string("The table module could not be registered: ") + sqlite3_errmsg(db));
}

void releaseIdleTables(ModuleContext* ctx)
{
    for (void* v : ctx->tables)
        static_cast<DbfVtab*>(v)->idle.clear();
}

} // namespace brindle::data::sql
