#include "data/cdx/CdxTableIndex.h"

#include "data/Bytes.h"
#include "data/DataError.h"
#include "data/Table.h"
#include "data/dbf/FileIo.h"
#include "data/dbf/TableFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace brindle::data::cdx {

namespace {

// Set while the re-index utility opens a table: a missing or broken index
// is then no error, it is about to be rebuilt.
thread_local bool t_repairing = false;


std::string remedy() { return "; a re-index rebuilds it."; }

// How long an opener waits for a lane that is adding a record.
constexpr int kWriterWaitMs = 10000;

// The record count in the table file's header (bytes 4..7).
uint32_t tableRecordCount(const std::string& tablePath)
{
    int fd = ::open(tablePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DataError("Cannot read the table file " + tablePath);
    uint8_t b[4] = {};
    ssize_t n = ::pread(fd, b, 4, 4);
    ::close(fd);
    if (n != 4)
        throw DataError("Cannot read the table file " + tablePath);
    return getLE32(b);
}

// Marks the table file as having a structural index (header byte 28, bit 0).
void setIndexFlag(const std::string& tablePath)
{
    int fd = ::open(tablePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    uint8_t flag = 0;
    if (::pread(fd, &flag, 1, 28) == 1 && !(flag & 1)) {
        flag |= 1;
        if (::pwrite(fd, &flag, 1, 28) != 1) {
            // The index still works; only the hint for other programs is lost.
        }
    }
    ::close(fd);
}

// A key expression this index can keep up to date: a plain field name.
int fieldOfExpression(const RecordLayout& layout, const std::string& expr)
{
    std::string e = expr;
    while (!e.empty() && e.back() == ' ')
        e.pop_back();
    size_t b = 0;
    while (b < e.size() && e[b] == ' ')
        ++b;
    e = e.substr(b);
    if (e.empty())
        return -1;
    for (char c : e)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return -1;
    return layout.indexOf(e);
}

// --------------------------------------------------------------- the order

class CdxOrder : public RowOrder {
public:
    CdxOrder(CdxTableIndex& ix, std::string tag, std::function<const uint8_t*(uint32_t)> readRecord)
        : ix_(ix), tag_(std::move(tag)), readRecord_(std::move(readRecord))
    {
    }

    std::string name() const override { return tag_; }
    bool canSeek() const override { return true; }

    uint32_t first() override
    {
        return withTag([&](int t, const CdxTableIndex::BoundTag&, bool desc) {
            return result(t, desc ? startBack(t) : startFront(t));
        });
    }

    uint32_t last() override
    {
        return withTag([&](int t, const CdxTableIndex::BoundTag&, bool desc) {
            return result(t, desc ? startFront(t) : startBack(t));
        });
    }

    uint32_t next(uint32_t recno, const uint8_t* record) override { return step(recno, record, true); }
    uint32_t prior(uint32_t recno, const uint8_t* record) override { return step(recno, record, false); }

    uint32_t seek(const QVariantList& key, SeekMode mode, const std::function<bool(uint32_t)>& visible) override
    {
        if (key.size() != 1)
            throw DataError("The index tag " + tag_ + " of table " + ix_.tableName()
                            + " has one field; seek it with one value");
        return withTag([&](int t, const CdxTableIndex::BoundTag& b, bool desc) -> uint32_t {
            CdxFile& f = ix_.file();
            const bool partial = mode != SeekMode::Exact;
            bool overlong = false;
            const std::string k = searchKey(b, key.front(), partial, &overlong);
            if (overlong && mode == SeekMode::Exact)
                return 0u;   // longer than the field: no key equals it
            const size_t len = b.spec.length;
            auto matches = [&](Cursor c) {
                return !c.atEnd() && std::memcmp(f.keyAt(t, c), k.data(), k.size()) == 0;
            };
            Cursor c;
            if (!desc) {
                c = f.lowerBound(t, bytes(padded(k, len, 0x00)), 0);
            } else {
                c = f.lowerBound(t, bytes(padded(k, len, 0xFF)), 0xFFFFFFFFu);
                c = c.atEnd() ? f.last(t) : f.prior(t, c);
            }
            if (mode == SeekMode::Nearest)
                return result(t, c);
            if (!matches(c) || !inRange(t, c))
                return 0u;
            // Among equal keys prefer a row the table shows (not deleted, or
            // passing the table's test): an earlier hidden duplicate must not
            // hide a shown match.  A row whose bytes no longer give the key
            // is being changed by another lane (or the index is stale): it
            // is passed over rather than returned as a match.
            const FieldDesc& fd = ix_.layout().fields[static_cast<size_t>(b.field)];
            std::string have(len, '\0');
            uint32_t firstHidden = 0;
            for (Cursor d = c; matches(d) && inRange(t, d); d = desc ? f.prior(t, d) : f.next(t, d)) {
                const uint32_t r = f.recnoAt(t, d);
                const uint8_t* rec = readRecord_(r);
                if (!rec)
                    continue;
                keyFromRecord(b.spec, fd, rec, reinterpret_cast<uint8_t*>(have.data()));
                if (std::memcmp(have.data(), k.data(), k.size()) != 0)
                    continue;
                if (visible ? visible(r) : rec[0] != '*') {
                    remember(t, d);
                    return r;
                }
                if (!firstHidden)
                    firstHidden = r;
            }
            return firstHidden;
        });
    }

    void setRange(const QVariantList& low, const QVariantList& high) override
    {
        withTag([&](int, const CdxTableIndex::BoundTag& b, bool) {
            // Whole keys: a text bound is padded to the field's width, so
            // "12-1" is not taken as the start of "12-10".
            low_ = low.isEmpty() ? std::string() : searchKey(b, low.front(), false);
            high_ = high.isEmpty() ? std::string() : searchKey(b, high.front(), false);
            ranged_ = true;
            return 0u;
        });
    }

    void clearRange() override
    {
        ranged_ = false;
        low_.clear();
        high_.clear();
    }

private:
    template <typename F>
    uint32_t withTag(F&& fn)
    {
        CdxFile& f = ix_.file();
        CdxFile::ReadLock lock(f);
        const auto& bound = ix_.bound();
        const int t = f.findTag(tag_);
        auto it = std::find_if(bound.begin(), bound.end(), [&](const auto& b) { return b.name == tag_; });
        if (t < 0 || it == bound.end())
            throw DataError("The index of table " + ix_.tableName() + " has no tag " + tag_ + ".");
        return fn(t, *it, f.tags()[static_cast<size_t>(t)].descending);
    }

    // The key of a search value; a value that makes no key of this tag is
    // reported with the table and the tag.
    std::string searchKey(const CdxTableIndex::BoundTag& b, const QVariant& value, bool prefix,
                          bool* overlong = nullptr)
    {
        try {
            return keyFromValue(b.spec, value, prefix, ix_.codec(), overlong);
        } catch (const DataError& e) {
            throw DataError("The index tag " + tag_ + " of table " + ix_.tableName() + ": " + e.what());
        }
    }

    static std::string padded(const std::string& k, size_t len, int fill)
    {
        std::string out = k;
        out.resize(len, static_cast<char>(fill));
        return out;
    }
    // The bytes of a temporary key; valid to the end of the full expression.
    static const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

    bool inRange(int t, Cursor c)
    {
        if (!ranged_ || c.atEnd())
            return !c.atEnd();
        const uint8_t* k = ix_.file().keyAt(t, c);
        if (!low_.empty() && std::memcmp(k, low_.data(), low_.size()) < 0)
            return false;
        if (!high_.empty() && std::memcmp(k, high_.data(), high_.size()) > 0)
            return false;
        return true;
    }

    uint32_t result(int t, Cursor c)
    {
        if (!inRange(t, c))
            return 0u;
        remember(t, c);
        return ix_.file().recnoAt(t, c);
    }

    // The entry the order last gave a record from.  A step finds its place
    // from the record's bytes; when they no longer give the key the record
    // was found under (another lane is changing the row, or the table could
    // not read it), the step starts from this entry instead, so a walk
    // always moves on.
    void remember(int t, Cursor c)
    {
        CdxFile& f = ix_.file();
        lastRecno_ = f.recnoAt(t, c);
        const uint8_t* k = f.keyAt(t, c);
        lastKey_.assign(reinterpret_cast<const char*>(k), f.tags()[static_cast<size_t>(t)].keyLen);
    }

    // Physically first / last entry of the range.
    Cursor startFront(int t)
    {
        CdxFile& f = ix_.file();
        const size_t len = f.tags()[static_cast<size_t>(t)].keyLen;
        if (ranged_ && !low_.empty())
            return f.lowerBound(t, reinterpret_cast<const uint8_t*>(padded(low_, len, 0x00).data()), 0);
        return f.first(t);
    }
    Cursor startBack(int t)
    {
        CdxFile& f = ix_.file();
        const size_t len = f.tags()[static_cast<size_t>(t)].keyLen;
        if (ranged_ && !high_.empty()) {
            Cursor c = f.lowerBound(t, reinterpret_cast<const uint8_t*>(padded(high_, len, 0xFF).data()), 0xFFFFFFFFu);
            return c.atEnd() ? f.last(t) : f.prior(t, c);
        }
        return f.last(t);
    }

    uint32_t step(uint32_t recno, const uint8_t* record, bool forward)
    {
        return withTag([&](int t, const CdxTableIndex::BoundTag& b, bool desc) {
            CdxFile& f = ix_.file();
            const FieldDesc& fd = ix_.layout().fields[static_cast<size_t>(b.field)];
            std::string k(b.spec.length, '\0');
            keyFromRecord(b.spec, fd, record, reinterpret_cast<uint8_t*>(k.data()));
            const auto* kp = reinterpret_cast<const uint8_t*>(k.data());
            Cursor c = f.lowerBound(t, kp, recno);
            bool found = !c.atEnd() && f.recnoAt(t, c) == recno && std::memcmp(f.keyAt(t, c), kp, k.size()) == 0;
            if (!found && recno == lastRecno_ && lastKey_.size() == k.size()) {
                kp = reinterpret_cast<const uint8_t*>(lastKey_.data());
                c = f.lowerBound(t, kp, recno);
                found = !c.atEnd() && f.recnoAt(t, c) == recno && std::memcmp(f.keyAt(t, c), kp, k.size()) == 0;
            }
            const bool physicalForward = forward != desc;
            if (physicalForward) {
                if (found)
                    c = f.next(t, c);
            } else {
                c = c.atEnd() ? f.last(t) : f.prior(t, c);
            }
            return result(t, c);
        });
    }

    CdxTableIndex& ix_;
    std::string tag_;
    std::function<const uint8_t*(uint32_t)> readRecord_;
    bool ranged_ = false;
    std::string low_, high_;
    uint32_t lastRecno_ = 0;
    std::string lastKey_;
};

} // namespace

// --------------------------------------------------------------- factory

std::string indexPathFor(const std::string& tablePath, bool* exists)
{
    QFileInfo info(QString::fromStdString(tablePath));
    const QString stem = info.completeBaseName();
    QDir dir = info.dir();
    const std::string found = dbf::findFile(dir.path(), stem + QLatin1String(".cdx"));
    if (exists)
        *exists = !found.empty();
    if (!found.empty())
        return found;
    const bool lowerExt = info.suffix() == info.suffix().toLower();
    return dir.filePath(stem + (lowerExt ? ".cdx" : ".CDX")).toStdString();
}

std::unique_ptr<TableIndex> openCompoundIndex(const TableIndexContext& ctx)
{
    bool exists = false;
    const std::string path = indexPathFor(ctx.tablePath, &exists);
    if (!exists) {
        if (t_repairing)
            return std::make_unique<CdxTableIndex>(ctx, path, true);
        if (!ctx.hasProductionIndexFlag)
            return nullptr;
        if (ctx.mode == OpenMode::Shared)
            throw DataError("The index file of table " + ctx.tableName + " is missing" + remedy());
        // Exclusive: pack and zap rebuild it; anything else reports it.
        auto ix = std::make_unique<CdxTableIndex>(ctx, path, true);
        ix->setProblem("The index file of table " + ctx.tableName + " is missing" + remedy());
        return ix;
    }
    auto ix = std::make_unique<CdxTableIndex>(ctx, path, false);
    if (t_repairing)
        return ix;
    std::optional<std::string> problem;
    try {
        problem = ix->validate(tableRecordCount(ctx.tablePath), ctx.mode == OpenMode::Shared);
    } catch (const DataError& e) {
        problem = e.what();
    }
    if (problem) {
        if (ctx.mode == OpenMode::Shared)
            throw DataError(*problem);
        ix->setProblem(*problem);
    }
    return ix;
}

// --------------------------------------------------------------- CdxTableIndex

CdxTableIndex::CdxTableIndex(const TableIndexContext& ctx, const std::string& indexPath, bool create)
    : tableName_(ctx.tableName), tablePath_(ctx.tablePath), layout_(*ctx.layout),
      codec_(&dbf::TextCodec::forCodePageMark(ctx.codePageMark))
{
    auto trailFor = [this](const std::string& expr) -> uint8_t {
        const int fi = fieldOfExpression(layout_, expr);
        if (fi < 0)
            return ' ';
        return layout_.fields[static_cast<size_t>(fi)].type == FieldType::Character ? ' ' : 0;
    };
    file_ = std::make_unique<CdxFile>(indexPath, tableName_, trailFor, create);
    file_->setLockWait(ctx.lockWaitMs);
    if (create)
        setIndexFlag(tablePath_);
    tableFd_ = ::open(tablePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (tableFd_ < 0)
        throw DataError("Cannot read the table file " + tablePath_);
    file_->setMender([this](CdxFile&, const std::vector<uint32_t>& stale, bool rebuildAll) {
        mend(stale, rebuildAll);
    });
}

CdxTableIndex::~CdxTableIndex()
{
    if (tableFd_ >= 0)
        ::close(tableFd_);
}

// --------------------------------------------------------------- mending

RecordSource CdxTableIndex::tableRecords(uint32_t from, uint32_t to)
{
    uint8_t head[12] = {};
    if (::pread(tableFd_, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
        throw DataError("Cannot read the table file " + tablePath_);
    const uint32_t count = getLE32(head + 4);
    const uint32_t headerLength = getLE16(head + 8);
    const uint32_t recordLength = getLE16(head + 10);
    if (recordLength != layout_.recordLength)
        throw DataError("The table " + tableName_ + " changed its structure while open.");
    RecordSource source;
    source.recordCount = count;
    const uint32_t last = std::min(to, count);
    source.forEach = [this, from, last, headerLength, recordLength](
                         const std::function<void(uint32_t, const uint8_t*)>& visit) {
        constexpr uint32_t kBlock = 256;
        std::vector<uint8_t> buf(size_t(kBlock) * recordLength);
        for (uint32_t r = std::max(from, 1u); r <= last;) {
            const uint32_t n = std::min(kBlock, last - r + 1);
            const size_t want = size_t(n) * recordLength;
            const off_t at = off_t(headerLength) + off_t(r - 1) * recordLength;
            if (::pread(tableFd_, buf.data(), want, at) != static_cast<ssize_t>(want))
                throw DataError("Cannot read the table file " + tablePath_);
            for (uint32_t i = 0; i < n; ++i)
                visit(r + i, buf.data() + size_t(i) * recordLength);
            r += n;
        }
    };
    return source;
}

void CdxTableIndex::mend(const std::vector<uint32_t>& stale, bool rebuildAll)
{
    boundGeneration_ = ~0ull;
    if (rebuildAll) {
        // Every tag again, in place, from the records as they are now.
        struct Def {
            BoundTag tag;
            std::string expr;
            bool descending;
        };
        std::vector<Def> defs;
        for (const TagInfo& t : file_->tags()) {
            Def d{BoundTag{t.name, fieldOfExpression(layout_, t.keyExpr), {}}, t.keyExpr, t.descending};
            if (d.tag.field < 0 || !t.forExpr.empty())
                file_->damaged("a change was left half written");
            d.tag.spec = keySpecForField(layout_.fields[static_cast<size_t>(d.tag.field)]);
            defs.push_back(std::move(d));
        }
        const RecordSource records = tableRecords(1, UINT32_MAX);
        file_->resetFile();
        for (const Def& d : defs)
            file_->addTag(d.tag.name, d.expr, d.tag.spec.length, d.tag.spec.trail, d.descending,
                          collect(d.tag, records));
        file_->setRecordStamp(records.recordCount);
        qWarning("The index of table %s was left half written by a lane that stopped; its %zu tags were rebuilt "
                 "from the %u records.", tableName_.c_str(), defs.size(), records.recordCount);
        return;
    }
    // A dead lane's change to a record: its keys become those of the record
    // as it is now, whether or not the lane wrote the record.
    for (uint32_t recno : stale) {
        std::vector<uint8_t> record;
        tableRecords(recno, recno).forEach([&](uint32_t, const uint8_t* rec) {
            record.assign(rec, rec + layout_.recordLength);
        });
        if (record.empty())
            continue;   // beyond the table: nothing to key
        for (const BoundTag& b : bound()) {
            const int t = file_->findTag(b.name);
            std::string want(b.spec.length, '\0');
            keyFromRecord(b.spec, layout_.fields[static_cast<size_t>(b.field)], record.data(),
                          reinterpret_cast<uint8_t*>(want.data()));
            std::vector<std::string> old;
            for (Cursor c = file_->first(t); !c.atEnd(); c = file_->next(t, c))
                if (file_->recnoAt(t, c) == recno
                    && std::memcmp(file_->keyAt(t, c), want.data(), want.size()) != 0)
                    old.emplace_back(reinterpret_cast<const char*>(file_->keyAt(t, c)), want.size());
            for (const std::string& k : old)
                file_->removeKey(t, reinterpret_cast<const uint8_t*>(k.data()), recno);
            file_->insertKey(t, reinterpret_cast<const uint8_t*>(want.data()), recno);
        }
        qWarning("The index of table %s: a lane stopped while changing record %u; its keys were brought up to "
                 "date.", tableName_.c_str(), recno);
    }
}

void CdxTableIndex::insertKeys(uint32_t recno, const uint8_t* record)
{
    for (const BoundTag& b : bound()) {
        std::string k(b.spec.length, '\0');
        keyFromRecord(b.spec, layout_.fields[static_cast<size_t>(b.field)], record,
                      reinterpret_cast<uint8_t*>(k.data()));
        file_->insertKey(file_->findTag(b.name), reinterpret_cast<const uint8_t*>(k.data()), recno);
    }
}

void CdxTableIndex::catchUp(uint32_t upTo)
{
    if (!file_->hasRecordStamp() || file_->recordStamp() >= upTo)
        return;
    const uint32_t from = file_->recordStamp() + 1;
    const RecordSource records = tableRecords(from, upTo);
    if (records.recordCount < upTo)
        return;   // not (yet) in the table: nothing to add
    records.forEach([&](uint32_t recno, const uint8_t* record) { insertKeys(recno, record); });
    file_->setRecordStamp(upTo);
    qWarning("The index of table %s lacked records %u to %u, added by a lane that stopped before their keys; "
             "their keys were added.", tableName_.c_str(), from, upTo);
}

void CdxTableIndex::checkUsable() const
{
    if (!problem_.empty())
        throw DataError(problem_);
}

const std::vector<CdxTableIndex::BoundTag>& CdxTableIndex::bound()
{
    if (boundGeneration_ == file_->tagGeneration())
        return bound_;
    std::vector<BoundTag> out;
    for (const TagInfo& t : file_->tags()) {
        BoundTag b;
        b.name = t.name;
        b.field = fieldOfExpression(layout_, t.keyExpr);
        if (b.field < 0 || !t.forExpr.empty())
            throw DataError("The index tag " + t.name + " of table " + tableName_ + " has the expression \""
                            + t.keyExpr + (t.forExpr.empty() ? "" : "\" with the condition \"" + t.forExpr)
                            + "\", which this program cannot keep up to date" + remedy());
        b.spec = keySpecForField(layout_.fields[static_cast<size_t>(b.field)]);
        if (b.spec.length != t.keyLen)
            throw DataError("The index tag " + t.name + " of table " + tableName_
                            + " does not fit its field" + remedy());
        out.push_back(std::move(b));
    }
    bound_ = std::move(out);
    boundGeneration_ = file_->tagGeneration();
    return bound_;
}

std::optional<std::string> CdxTableIndex::validate(uint32_t tableRecords, bool waitForWriters)
{
    // A lane appending holds the table's header lock from writing the record
    // until its keys are in.  Holding that lock for reading, the table's
    // record count and the index's agree unless a lane died half way.
    int fd = -1;
    if (waitForWriters) {
        fd = ::open(tablePath_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && dbf::lockWithin(fd, dbf::LockKind::Read, dbf::kHeaderLockOffset, 1, kWriterWaitMs)) {
            uint8_t b[4] = {};
            if (::pread(fd, b, 4, 4) == 4)
                tableRecords = getLE32(b);
        }
    }
    struct Close {
        int fd;
        ~Close()
        {
            if (fd >= 0)
                ::close(fd);   // lets the header lock go
        }
    } close{fd};
    uint32_t known = 0;
    {
        CdxFile::ReadLock lock(*file_);
        bound();
        if (file_->hasRecordStamp())
            known = file_->recordStamp();
        else if (!file_->tags().empty())
            known = static_cast<uint32_t>(file_->countKeys(0));
        else
            known = tableRecords;
    }
    if (known < tableRecords && file_->hasRecordStamp()) {
        // Rows whose writer stopped before their keys were in (appends hold
        // the table's header lock, held here for reading, until they are).
        CdxFile::WriteTxn txn(*file_);
        bound();
        catchUp(tableRecords);
        txn.commit();
        known = file_->recordStamp();
    }
    if (known == tableRecords)
        return std::nullopt;
    return "The index file of table " + tableName_ + " is out of date (it holds " + std::to_string(known)
           + " records, the table " + std::to_string(tableRecords) + ")" + remedy();
}

namespace {

// The index's write transaction, opened before the record is written; the
// one recordAppended opens inside it leaves the commit to this one.
class CdxAppendScope : public TableIndex::AppendScope {
public:
    explicit CdxAppendScope(CdxFile& f) : txn_(f) {}
    void commit() override { txn_.commit(); }

private:
    CdxFile::WriteTxn txn_;
};

} // namespace

std::unique_ptr<TableIndex::AppendScope> CdxTableIndex::beginAppend()
{
    checkUsable();
    return std::make_unique<CdxAppendScope>(*file_);
}

void CdxTableIndex::recordAppended(uint32_t recno, const uint8_t* record)
{
    if (beforeAppendKeys)
        beforeAppendKeys(recno);
    checkUsable();
    CdxFile::WriteTxn txn(*file_);
    // Rows before this one that a lane stopped before keying are keyed first,
    // or the new stamp would vouch for them.
    if (recno > 1)
        catchUp(recno - 1);
    insertKeys(recno, record);
    file_->setRecordStamp(std::max(recno, file_->hasRecordStamp() ? file_->recordStamp() : 0u));
    txn.commit();
}

bool CdxTableIndex::keysDiffer(const uint8_t* oldRecord, const uint8_t* newRecord)
{
    for (const BoundTag& b : bound()) {
        const FieldDesc& fd = layout_.fields[static_cast<size_t>(b.field)];
        std::string before(b.spec.length, '\0'), after(b.spec.length, '\0');
        keyFromRecord(b.spec, fd, oldRecord, reinterpret_cast<uint8_t*>(before.data()));
        keyFromRecord(b.spec, fd, newRecord, reinterpret_cast<uint8_t*>(after.data()));
        if (before != after)
            return true;
    }
    return false;
}

void CdxTableIndex::recordChanging(uint32_t recno, const uint8_t* oldRecord, const uint8_t* newRecord)
{
    checkUsable();
    // A change that leaves every key as it was (most edits) does not touch
    // the index, and takes no lock on it.  The tags cannot change while the
    // table is open here: adding or rebuilding tags needs the table to itself.
    if (!keysDiffer(oldRecord, newRecord))
        return;
    file_->beginChange(recno, [&] { return keysDiffer(oldRecord, newRecord); });
}

void CdxTableIndex::recordChanged(uint32_t recno, const uint8_t* oldRecord, const uint8_t* newRecord)
{
    // The pending change is let go whatever happens; when the keys were not
    // brought up to date it stays noted, and others find the index stale.
    struct Release {
        CdxFile& f;
        ~Release() { f.releaseChange(); }
    } release{*file_};
    checkUsable();
    if (!keysDiffer(oldRecord, newRecord))
        return;   // nothing to bring up to date (see recordChanging)
    CdxFile::WriteTxn txn(*file_);
    file_->endChange();
    const auto& tags = bound();
    std::string missing;
    for (const BoundTag& b : tags) {
        const FieldDesc& fd = layout_.fields[static_cast<size_t>(b.field)];
        std::string before(b.spec.length, '\0'), after(b.spec.length, '\0');
        keyFromRecord(b.spec, fd, oldRecord, reinterpret_cast<uint8_t*>(before.data()));
        keyFromRecord(b.spec, fd, newRecord, reinterpret_cast<uint8_t*>(after.data()));
        if (before == after)
            continue;
        const int t = file_->findTag(b.name);
        if (!file_->removeKey(t, reinterpret_cast<const uint8_t*>(before.data()), recno) && missing.empty())
            missing = b.name;
        file_->insertKey(t, reinterpret_cast<const uint8_t*>(after.data()), recno);
    }
    if (!missing.empty() && !file_->rebuiltSinceChangeBegan()) {
        // The index no longer matches the table: say so to everyone.
        file_->markDamaged();
        txn.commit();
        throw DataError("The index file of table " + tableName_ + " is damaged (tag " + missing
                        + " had no key for record " + std::to_string(recno) + ")" + remedy());
    }
    txn.commit();
}

std::vector<std::pair<std::string, uint32_t>> CdxTableIndex::collect(const BoundTag& tag,
                                                                     const RecordSource& records) const
{
    std::vector<std::pair<std::string, uint32_t>> out;
    out.reserve(records.recordCount);
    const FieldDesc& fd = layout_.fields[static_cast<size_t>(tag.field)];
    std::string k(tag.spec.length, '\0');
    if (records.forEach)
        records.forEach([&](uint32_t recno, const uint8_t* rec) {
            keyFromRecord(tag.spec, fd, rec, reinterpret_cast<uint8_t*>(k.data()));
            out.emplace_back(k, recno);
        });
    return out;
}

void CdxTableIndex::rebuild(const RecordLayout& layout, const RecordSource& records)
{
    layout_ = layout;
    boundGeneration_ = ~0ull;
    CdxFile::WriteTxn txn(*file_, true);
    struct Def {
        std::string name, expr;
        bool descending;
    };
    std::vector<Def> defs;
    for (const TagInfo& t : file_->tags().empty() ? file_->salvagedTags() : file_->tags())
        defs.push_back({t.name, t.keyExpr, t.descending});
    file_->resetFile();
    for (const Def& d : defs) {
        BoundTag b;
        b.name = d.name;
        b.field = fieldOfExpression(layout_, d.expr);
        if (b.field < 0)
            continue;   // its field is gone: the tag goes with it
        b.spec = keySpecForField(layout_.fields[static_cast<size_t>(b.field)]);
        file_->addTag(d.name, d.expr, b.spec.length, b.spec.trail, d.descending, collect(b, records));
    }
    file_->setRecordStamp(records.recordCount);
    txn.commit();
    problem_.clear();
}

void CdxTableIndex::reindexTags(const std::vector<std::string>& tags, const RecordSource& records)
{
    CdxFile::WriteTxn txn(*file_, true);
    boundGeneration_ = ~0ull;
    struct Def {
        std::string name, expr;
        bool descending;
    };
    std::vector<Def> defs;
    auto listed = [&](const std::string& name) {
        return std::any_of(tags.begin(), tags.end(), [&](const std::string& n) { return asciiUpper(n) == name; });
    };
    const bool wasDamaged = file_->tags().empty() && !file_->salvagedTags().empty();
    if (wasDamaged) {
        // Start afresh, keeping the other tags that could still be read.
        for (const TagInfo& t : file_->salvagedTags())
            if (!listed(t.name))
                defs.push_back({t.name, t.keyExpr, t.descending});
    }
    if (wasDamaged || file_->tags().empty())
        file_->resetFile();
    // An index that knows a different number of records than the table has
    // missed changes: the tags not named here are rebuilt too, keeping their
    // definitions, or the new record count would vouch for their old keys.
    // (A tag on another kind of expression cannot be built here; opening the
    // table reports it whatever the count says.)
    if (!wasDamaged && !file_->tags().empty()) {
        const uint32_t known = file_->hasRecordStamp() ? file_->recordStamp()
                                                       : static_cast<uint32_t>(file_->countKeys(0));
        if (known != records.recordCount)
            for (const TagInfo& t : std::vector<TagInfo>(file_->tags()))
                if (!listed(t.name) && t.forExpr.empty() && fieldOfExpression(layout_, t.keyExpr) >= 0)
                    defs.push_back({t.name, t.keyExpr, t.descending});
    }
    for (const std::string& n : tags)
        defs.push_back({asciiUpper(n), asciiUpper(n), false});
    for (const Def& d : defs) {
        BoundTag b;
        b.name = d.name;
        b.field = fieldOfExpression(layout_, d.expr);
        if (b.field < 0)
            throw DataError("Table " + tableName_ + " has no field " + d.expr + " for the index tag " + d.name + ".");
        b.spec = keySpecForField(layout_.fields[static_cast<size_t>(b.field)]);
        file_->addTag(d.name, d.expr, b.spec.length, b.spec.trail, d.descending, collect(b, records));
    }
    file_->setRecordStamp(records.recordCount);
    txn.commit();
    problem_.clear();
}

void CdxTableIndex::addTag(const std::string& tag, const std::string& fieldName, bool descending,
                           const RecordSource& records)
{
    checkUsable();
    CdxFile::WriteTxn txn(*file_);
    BoundTag b;
    b.name = asciiUpper(tag);
    b.field = layout_.indexOf(fieldName);
    if (b.field < 0)
        throw DataError("Table " + tableName_ + " has no field " + fieldName + " for the index tag " + tag + ".");
    b.spec = keySpecForField(layout_.fields[static_cast<size_t>(b.field)]);
    file_->addTag(b.name, layout_.fields[static_cast<size_t>(b.field)].name, b.spec.length, b.spec.trail,
                  descending, collect(b, records));
    file_->setRecordStamp(records.recordCount);
    txn.commit();
}

bool CdxTableIndex::deleteTag(const std::string& tag)
{
    checkUsable();
    CdxFile::WriteTxn txn(*file_);
    const bool found = file_->dropTag(tag);
    txn.commit();
    return found;
}

const CdxTableIndex::BoundTag* CdxTableIndex::ascendingTagOn(const std::string& fieldName)
{
    const int fi = layout_.indexOf(fieldName);
    if (fi < 0)
        return nullptr;
    for (const BoundTag& b : bound())
        if (b.field == fi && !file_->tags()[static_cast<size_t>(file_->findTag(b.name))].descending)
            return &b;
    return nullptr;
}

std::string CdxTableIndex::tagForField(const std::string& fieldName)
{
    checkUsable();
    CdxFile::ReadLock lock(*file_);
    const BoundTag* b = ascendingTagOn(fieldName);
    return b ? b->name : std::string();
}

std::optional<std::vector<uint32_t>> CdxTableIndex::recordsWithKey(const std::string& fieldName,
                                                                   const QVariant& value, bool partial)
{
    checkUsable();
    CdxFile::ReadLock lock(*file_);
    const BoundTag* b = ascendingTagOn(fieldName);
    if (!b)
        return std::nullopt;
    std::string k;
    try {
        k = keyFromValue(b->spec, value, partial && b->spec.kind == KeyKind::Text, codec());
    } catch (const DataError&) {
        return std::nullopt;
    }
    const int t = file_->findTag(b->name);
    std::string from = k;
    from.resize(b->spec.length, '\0');
    std::vector<uint32_t> out;
    for (Cursor c = file_->lowerBound(t, reinterpret_cast<const uint8_t*>(from.data()), 0);
         !c.atEnd() && std::memcmp(file_->keyAt(t, c), k.data(), k.size()) == 0; c = file_->next(t, c))
        out.push_back(file_->recnoAt(t, c));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> CdxTableIndex::tagNames()
{
    checkUsable();
    CdxFile::ReadLock lock(*file_);
    std::vector<std::string> out;
    for (const TagInfo& t : file_->tags())
        out.push_back(t.name);
    return out;
}

std::unique_ptr<RowOrder> CdxTableIndex::order(const std::string& tag,
                                               std::function<const uint8_t*(uint32_t recno)> readRecord)
{
    checkUsable();
    {
        CdxFile::ReadLock lock(*file_);
        bound();
        if (file_->findTag(tag) < 0)
            return nullptr;
    }
    return std::make_unique<CdxOrder>(*this, asciiUpper(tag), std::move(readRecord));
}

// --------------------------------------------------------------- re-index

RecordSource recordsOf(Table& table)
{
    RecordSource source;
    source.recordCount = table.recordCount();
    source.forEach = [&table, count = source.recordCount](const std::function<void(uint32_t, const uint8_t*)>& visit) {
        for (uint32_t r = 1; r <= count; ++r) {
            table.goTo(r);
            visit(r, table.recordData());
        }
    };
    return source;
}

void reindexTable(const QString& folder, const QString& table, const QStringList& tags)
{
    // Opened with the compound index whatever factory tables use just now.
    struct Scope {
        TableIndexFactory saved = tableIndexFactory();
        Scope()
        {
            t_repairing = true;
            setTableIndexFactory(openCompoundIndex);
        }
        ~Scope()
        {
            t_repairing = false;
            setTableIndexFactory(std::move(saved));
        }
    };
    Table t;
    {
        Scope scope;
        t.open(folder, table, OpenMode::Exclusive);
    }
    auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
    if (!ix)
        throw DataError("The table " + table.toStdString() + " has no compound index to rebuild.");
    const RecordSource source = recordsOf(t);
    std::vector<std::string> names;
    for (const QString& n : tags)
        names.push_back(n.toStdString());
    ix->reindexTags(names, source);
    t.close();
}

} // namespace brindle::data::cdx
