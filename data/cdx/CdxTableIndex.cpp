#include "data/cdx/CdxTableIndex.h"
#include "platform/DurableSteps.h"

#include "data/Bytes.h"
#include "data/DataError.h"
#include "data/Names.h"
#include "data/Table.h"
#include "data/dbf/DatabaseContainer.h"
#include "data/dbf/DbfFormat.h"
#include "data/dbf/FileIo.h"
#include "data/dbf/TableFiles.h"
#include "data/dbf/TextCodec.h"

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

// The records a table file holds: its header's count, or after a power cut
// that kept fewer rows than the header counts, the rows it holds (as the
// table goes by them, see dbf::countHeld).
uint32_t heldRecords(int fd, const std::string& tablePath)
{
    uint8_t h[dbf::kFileHeaderSize] = {};
    if (::pread(fd, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h))
        throw DataError("Cannot read the table file " + tablePath);
    return dbf::countHeld(getLE32(h + 4), getLE32(h + dbf::kFlushedCountOffset), dbf::fileSize(fd, tablePath),
                          getLE16(h + 8), getLE16(h + 10), tablePath);
}

uint32_t tableRecordCount(const std::string& tablePath)
{
    int fd = platform::openSharedFile(tablePath, O_RDONLY);
    if (fd < 0)
        throw DataError("Cannot read the table file " + tablePath);
    struct Close {
        int fd;
        ~Close() { platform::closeSharedFile(fd); }
    } close{fd};
    return heldRecords(fd, tablePath);
}

// Marks the table file as having a structural index (header byte 28, bit 0).
void setIndexFlag(const std::string& tablePath)
{
    int fd = platform::openSharedFile(tablePath, O_RDWR);
    if (fd < 0)
        return;
    uint8_t flag = 0;
    if (::pread(fd, &flag, 1, 28) == 1 && !(flag & 1)) {
        flag |= 1;
        if (platform::durable::pwrite(fd, &flag, 1, 28) != 1) {
            // The index still works; only the hint for other programs is lost.
        }
    }
    platform::closeSharedFile(fd);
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
            needKept(b, "searched");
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
            std::string have;
            uint32_t firstHidden = 0;
            for (Cursor d = c; matches(d) && inRange(t, d); d = desc ? f.prior(t, d) : f.next(t, d)) {
                const uint32_t r = f.recnoAt(t, d);
                const uint8_t* rec = readRecord_(r);
                if (!rec)
                    continue;
                if (!b.entryFor(rec, have) || have.size() < len || std::memcmp(have.data(), k.data(), k.size()) != 0)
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
            needKept(b, "searched");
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
        // Without the index's lock when the pages read since answer for it
        // (CdxFile::readQuietly): a seek of an item looked up a moment ago,
        // and the step after it, read nothing again.
        CdxFile& f = ix_.file();
        return f.readQuietly([&] {
            const auto& bound = ix_.bound();
            const int t = f.findTag(tag_);
            auto it = std::find_if(bound.begin(), bound.end(), [&](const auto& b) { return b.name == tag_; });
            if (t < 0 || it == bound.end())
                throw DataError("The index of table " + ix_.tableName() + " has no tag " + tag_ + ".");
            return fn(t, *it, f.tags()[static_cast<size_t>(t)].descending);
        });
    }

    // Searching a tag needs the key of a value, which only a tag this
    // program keeps can give.
    void needKept(const CdxTableIndex::BoundTag& b, const char* what) const
    {
        if (!b.kept())
            throw DataError("The index tag " + tag_ + " of table " + ix_.tableName() + " (on " + b.keyExpr
                            + ") cannot be " + what + " by this program: " + b.refusal);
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
        lastCounter_ = f.changeCounter();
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

    // A step of a walk goes on from the entry it last gave the record from
    // (so every step moves on, through the sibling links, whose keys rise);
    // when that entry is gone (another lane changed the record's key, or
    // the step starts from a record the walk did not give) it finds its
    // place from the record's key as the bytes give it.  An entry that is
    // gone while the index did not change is damage.
    uint32_t step(uint32_t recno, const uint8_t* record, bool forward)
    {
        return withTag([&](int t, const CdxTableIndex::BoundTag& b, bool desc) {
            CdxFile& f = ix_.file();
            const size_t len = f.tags()[static_cast<size_t>(t)].keyLen;
            auto at = [&](const Cursor& c, const std::string& key) {
                return !c.atEnd() && f.recnoAt(t, c) == recno && std::memcmp(f.keyAt(t, c), key.data(), len) == 0;
            };
            Cursor c;
            bool found = false;
            const bool continuing = recno == lastRecno_ && lastKey_.size() == len;
            if (continuing) {
                c = f.lowerBound(t, reinterpret_cast<const uint8_t*>(lastKey_.data()), recno);
                found = at(c, lastKey_);
                if (!found && f.changeCounter() == lastCounter_)
                    f.damaged("an entry of tag " + tag_ + " cannot be found again");
            }
            std::string k;
            if (!found && b.kept() && b.entryFor(record, k) && k.size() == len) {
                c = f.lowerBound(t, reinterpret_cast<const uint8_t*>(k.data()), recno);
                found = at(c, k);
            } else if (!found && !continuing) {
                // No key to find the record by: look for its entry.
                for (c = f.first(t); !c.atEnd() && f.recnoAt(t, c) != recno; c = f.next(t, c)) {
                }
                if (c.atEnd())
                    return 0u;
                found = true;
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
    uint32_t lastCounter_ = 0;   // the index's change counter when lastKey_ was given
};

} // namespace

// --------------------------------------------------------------- factory

std::string indexPathFor(const std::string& tablePath, bool* exists, bool* folder)
{
    QFileInfo info(QString::fromStdString(tablePath));
    const QString stem = info.completeBaseName();
    QDir dir = info.dir();
    const bool lowerExt = info.suffix() == info.suffix().toLower();
    const QString usual = dir.filePath(stem + (lowerExt ? ".cdx" : ".CDX"));
    std::string found = dbf::findFile(dir.path(), stem + QLatin1String(".cdx"));
    // A folder in the index file's place is found by the usual spellings
    // only (findFile lists files, not folders).
    if (found.empty())
        for (const QString& name : {usual, dir.filePath(stem + ".cdx"), dir.filePath(stem + ".CDX")})
            if (QFileInfo(name).isDir()) {
                found = name.toStdString();
                break;
            }
    const bool isFile = !found.empty() && QFileInfo(QString::fromStdString(found)).isFile();
    if (exists)
        *exists = isFile;
    if (folder)
        *folder = !found.empty() && !isFile;
    return found.empty() ? usual.toStdString() : found;
}

std::unique_ptr<TableIndex> openCompoundIndex(const TableIndexContext& ctx)
{
    bool exists = false, folder = false;
    const std::string path = indexPathFor(ctx.tablePath, &exists, &folder);
    if (folder)
        throw DataError("The index file " + path + " of table " + ctx.tableName + " is not a file (it is a folder).");
    if (!exists) {
        if (t_repairing)
            return std::make_unique<CdxTableIndex>(ctx, path, true);
        if (!ctx.hasProductionIndexFlag)
            return nullptr;
        if (ctx.mode == OpenMode::Shared)
            throw DataError("The index file " + path + " of table " + ctx.tableName + " is missing" + remedy());
        // Exclusive: pack and zap rebuild it; anything else reports it.
        auto ix = std::make_unique<CdxTableIndex>(ctx, path, true);
        ix->setProblem("The index file " + path + " of table " + ctx.tableName + " is missing" + remedy());
        return ix;
    }
    // A re-index takes a file another program emptied as a new one, as it
    // takes a missing one: its tags are built again there.
    const bool emptied = t_repairing && QFileInfo(QString::fromStdString(path)).size() == 0;
    auto ix = std::make_unique<CdxTableIndex>(ctx, path, emptied);
    if (t_repairing || ctx.toBeRebuilt)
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
    file_ = std::make_unique<CdxFile>(indexPath, tableName_, [this](const std::string& expr) { return trailOf(expr); },
                                      create);
    file_->setLockWait(ctx.lockWaitMs);
    if (create)
        setIndexFlag(tablePath_);
    tableFd_ = platform::openSharedFile(tablePath_, O_RDONLY);
    if (tableFd_ < 0)
        throw DataError("Cannot read the table file " + tablePath_);
    file_->setMender([this](CdxFile&, const std::vector<uint32_t>& stale, bool rebuildAll) {
        mend(stale, rebuildAll);
    });
}

CdxTableIndex::~CdxTableIndex()
{
    if (tableFd_ >= 0)
        platform::closeSharedFile(tableFd_);
}

// --------------------------------------------------------------- binding

ExpressionContext CdxTableIndex::expressionContext(bool withLongNames)
{
    ExpressionContext ctx;
    ctx.layout = &layout_;
    ctx.codec = codec_;
    if (withLongNames) {
        if (!longNames_)
            longNames_ = dbf::longFieldNames(tablePath_, layout_);
        ctx.longNames = *longNames_;
    }
    return ctx;
}

uint8_t CdxTableIndex::trailOf(const std::string& keyExpr)
{
    auto known = trails_.find(keyExpr);
    if (known != trails_.end())
        return known->second;
    uint8_t trail = ' ';
    for (bool longNames : {false, true}) {
        try {
            trail = IndexExpression::compile(keyExpr, expressionContext(longNames))->type()
                            == IndexExpression::Type::Text
                        ? ' '
                        : 0;
            break;
        } catch (const DataError&) {
            // not understood: text is the likeliest
        }
    }
    if (trails_.size() < 256)
        trails_.emplace(keyExpr, trail);
    return trail;
}

CdxTableIndex::BoundTag CdxTableIndex::bind(const TagInfo& t)
{
    BoundTag b;
    b.name = t.name;
    b.keyExpr = t.keyExpr;
    b.forExpr = t.forExpr;
    b.descending = t.descending;
    b.unique = t.unique();
    b.candidate = t.candidate();
    try {
        if (!t.machineCollation())
            throw DataError("its keys follow the collation " + t.collation
                            + ", which this program reads but does not build");
        // Short field names first; a database container's long names when
        // they are needed.
        for (bool longNames : {false, true}) {
            try {
                const ExpressionContext ctx = expressionContext(longNames);
                b.key = IndexExpression::compile(t.keyExpr, ctx);
                b.spec = b.key->keySpec(t.keyLen, nullByteOf(t, *b.key));
                b.condition = t.forExpr.empty() ? nullptr : IndexExpression::compileCondition(t.forExpr, ctx);
                break;
            } catch (const DataError&) {
                b.key.reset();
                b.condition.reset();
                if (longNames)
                    throw;
            }
        }
        b.field = b.key->plainField();
        if (b.spec.trail != t.trail)
            throw DataError("its keys are of another kind than its expression gives");
        auto mismatch = mismatched_.find(t.name);
        if (mismatch != mismatched_.end())
            throw DataError(mismatch->second);
    } catch (const DataError& e) {
        b.key.reset();
        b.condition.reset();
        b.field = -1;
        b.refusal = e.what();
    }
    return b;
}

bool CdxTableIndex::BoundTag::entryFor(const uint8_t* record, std::string& out) const
{
    if (!key || (condition && !condition->isTrue(record)))
        return false;
    out.resize(spec.length);
    key->key(spec, record, reinterpret_cast<uint8_t*>(out.data()));
    return true;
}

const std::vector<CdxTableIndex::BoundTag>& CdxTableIndex::bound()
{
    if (boundGeneration_ == file_->tagGeneration())
        return bound_;
    std::vector<BoundTag> out;
    for (const TagInfo& t : file_->tags())
        out.push_back(bind(t));
    bound_ = std::move(out);
    boundGeneration_ = file_->tagGeneration();
    return bound_;
}

std::optional<std::string> CdxTableIndex::refusalOfBound()
{
    std::string why;
    int more = 0;
    for (const BoundTag& b : bound()) {
        if (b.kept())
            continue;
        if (!why.empty()) {
            ++more;
            continue;
        }
        why = "The " + std::string("table ") + tableName_ + " cannot be changed: its index tag " + b.name + " (on "
              + b.keyExpr + (b.forExpr.empty() ? "" : " FOR " + b.forExpr) + ") cannot be kept up to date by this program ("
              + b.refusal + ")";
    }
    if (why.empty())
        return std::nullopt;
    if (more)
        why += ", nor can " + std::to_string(more) + " more of its tags";
    return why + ". It can be read, not changed.";
}

std::optional<std::string> CdxTableIndex::writeRefusal()
{
    // The tags of a table do not change while it is open here (adding or
    // building them again needs the table to itself), so bindings once made
    // hold.
    if (boundGeneration_ != ~0ull)
        return refusalOfBound();
    CdxFile::ReadLock lock(*file_);
    return refusalOfBound();
}

NullByte CdxTableIndex::nullByteOf(const TagInfo& tag, const IndexExpression& key)
{
    // The header's option tells, as FoxPro goes by it.
    if (tag.options & kTagNullable)
        return NullByte::FoxPro;
    if (!key.nullable())
        return NullByte::None;
    // A tag about to be built is built as FoxPro builds one over nullable
    // fields (forBuilding sets the option).
    if (tag.headerPage.empty())
        return NullByte::FoxPro;
    // Built before this program set the option: keys of the expression's
    // length with the null byte.  FoxPro's tags without the option are a
    // byte shorter (a tag of text of varying width taken wrongly for one of
    // ours shows in the sampled keys, and is then not kept).
    if (tag.keyLen == key.naturalKeyLength())
        return NullByte::Blanks;
    return NullByte::None;
}

TagInfo CdxTableIndex::definitionOf(const TagInfo& tag, const BoundTag& bound)
{
    TagInfo d = tag;
    d.keyLen = bound.spec.length;
    d.trail = bound.spec.trail;
    if (bound.spec.nullable)
        d.options = static_cast<uint8_t>(d.options | kTagNullable);
    return d;
}

std::pair<TagInfo, CdxTableIndex::BoundTag> CdxTableIndex::forBuilding(const TagInfo& tag)
{
    BoundTag b = bind(tag);
    if (!b.kept())
        return {tag, std::move(b)};
    TagInfo d = definitionOf(tag, b);
    // A tag this program built before it set the null option is built
    // again as FoxPro builds it, its null keys all 0x00.
    if (d.options != tag.options)
        b = bind(d);
    return {std::move(d), std::move(b)};
}

std::string CdxTableIndex::keyText(const BoundTag& tag, const std::string& key) const
{
    std::string k = key;
    if (tag.spec.nullable) {
        if (!k.empty() && k[0] == '\0')
            return "null";
        k.erase(0, 1);
    }
    switch (tag.spec.kind) {
    case KeyKind::Text: {
        while (!k.empty() && k.back() == ' ')
            k.pop_back();
        return "\"" + codec_->decode(reinterpret_cast<const uint8_t*>(k.data()), k.size()).toStdString() + "\"";
    }
    case KeyKind::Double: {
        if (k.size() < 8)
            break;
        const double v = decodeDouble(reinterpret_cast<const uint8_t*>(k.data()));
        if (tag.spec.fieldType == FieldType::Date || tag.spec.fieldType == FieldType::DateTime) {
            if (v == 0)
                return "an empty date";
            return QDate::fromJulianDay(int64_t(v)).toString(Qt::ISODate).toStdString();
        }
        return QString::number(v, 'g', 15).toStdString();
    }
    case KeyKind::Integer:
        if (k.size() < 4)
            break;
        return std::to_string(decodeInteger(reinterpret_cast<const uint8_t*>(k.data())));
    case KeyKind::Logical:
        return k == "T" ? ".T." : ".F.";
    }
    return QByteArray::fromStdString(k).toHex().toUpper().toStdString();
}

void CdxTableIndex::compareSampleKeys(uint32_t records)
{
    // Tags this program built itself (on one field, in a file it keeps) are
    // not sampled: opening them stays as cheap as it was.
    const std::vector<uint32_t> busy = file_->recordsBeingChanged();
    for (const BoundTag& b : bound()) {
        if (!b.kept())
            continue;
        const bool ours = file_->hasRecordStamp() && b.field >= 0 && !b.condition && !b.spec.nullable;
        const bool plainNumber = b.field >= 0 && !b.condition && b.spec.kind != KeyKind::Text;
        if (ours || plainNumber)
            continue;
        const int t = file_->findTag(b.name);
        for (const Cursor c : {file_->first(t), file_->last(t)}) {
            if (c.atEnd())
                continue;
            const uint32_t r = file_->recnoAt(t, c);
            if (r == 0 || r > records || std::find(busy.begin(), busy.end(), r) != busy.end())
                continue;
            std::vector<uint8_t> record;
            tableRecords(r, r).forEach([&](uint32_t, const uint8_t* rec) {
                record.assign(rec, rec + layout_.recordLength);
            });
            if (record.empty())
                continue;
            std::string want;
            const bool in = b.entryFor(record.data(), want);
            const std::string have(reinterpret_cast<const char*>(file_->keyAt(t, c)), b.spec.length);
            if (!in || want != have) {
                mismatched_[b.name] = "its key for record " + std::to_string(r) + " is not the one this program builds "
                                      "from the row (" + keyText(b, have) + " where it builds "
                                      + (in ? keyText(b, want) : std::string("none")) + ")";
                boundGeneration_ = ~0ull;
                break;
            }
        }
    }
}

// --------------------------------------------------------------- mending

RecordSource CdxTableIndex::tableRecords(uint32_t from, uint32_t to)
{
    uint8_t head[12] = {};
    if (::pread(tableFd_, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
        throw DataError("Cannot read the table file " + tablePath_);
    const uint32_t count = heldRecords(tableFd_, tablePath_);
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
            // A record that is no row is damage: nothing is keyed from it
            // (the transaction the keys go into is then never committed).
            dbf::checkRowFlags(buf.data(), n, recordLength, r, tablePath_);
            for (uint32_t i = 0; i < n; ++i)
                visit(r + i, buf.data() + size_t(i) * recordLength);
            r += n;
        }
    };
    return source;
}

uint32_t CdxTableIndex::rebuildInPlace(const std::string& why)
{
    // Every tag again, in place, from the records as they are now.
    std::vector<std::pair<TagInfo, BoundTag>> defs;
    for (const TagInfo& t : file_->tags()) {
        defs.push_back(forBuilding(t));
        if (!defs.back().second.kept())
            file_->damaged(why);
    }
    const RecordSource records = tableRecords(1, UINT32_MAX);
    file_->resetTagsAfresh();
    for (const auto& [def, b] : defs)
        file_->addTag(def, collect(b, records));
    file_->setRecordStamp(records.recordCount);
    boundGeneration_ = ~0ull;
    return records.recordCount;
}

void CdxTableIndex::mend(const std::vector<uint32_t>& stale, bool rebuildAll)
{
    boundGeneration_ = ~0ull;
    if (rebuildAll) {
        const uint32_t records = rebuildInPlace("a change was left half written");
        qWarning("The index of table %s was left half written by a lane that stopped; its %zu tags were rebuilt "
                 "from the %u records.", tableName_.c_str(), file_->tags().size(), records);
        return;
    }
    // A dead lane's change to a record: its keys become those of the record
    // as it is now, whether or not the lane wrote the record.  Pages a power
    // cut tore on the way (the change's note on the disk, some pages of the
    // sync that took it there not) leave every tag to be built again.
    try {
        mendChanges(stale);
    } catch (const DataError& e) {
        for (const BoundTag& b : bound())
            if (!b.kept())
                throw;   // (a tag this program cannot build: refused as it was)
        file_->forgetLoopFound();
        const uint32_t records = rebuildInPlace("a change was left unfinished in pages a power cut tore");
        qWarning("The index of table %s was damaged where a lane stopped while changing a record (%s); its %zu tags "
                 "were rebuilt from the %u records.", tableName_.c_str(), e.what(), file_->tags().size(), records);
    }
}

void CdxTableIndex::mendChanges(const std::vector<uint32_t>& stale)
{
    for (uint32_t recno : stale) {
        std::vector<uint8_t> record;
        tableRecords(recno, recno).forEach([&](uint32_t, const uint8_t* rec) {
            record.assign(rec, rec + layout_.recordLength);
        });
        if (record.empty())
            continue;   // beyond the table: nothing to key
        for (const BoundTag& b : bound()) {
            if (!b.kept())
                file_->damaged("a change to record " + std::to_string(recno) + " was left unfinished");
            const int t = file_->findTag(b.name);
            std::string want;
            const bool in = b.entryFor(record.data(), want);
            std::vector<std::string> old;
            for (Cursor c = file_->first(t); !c.atEnd(); c = file_->next(t, c))
                if (file_->recnoAt(t, c) == recno
                    && (!in || std::memcmp(file_->keyAt(t, c), want.data(), want.size()) != 0))
                    old.emplace_back(reinterpret_cast<const char*>(file_->keyAt(t, c)), b.spec.length);
            for (const std::string& k : old)
                file_->removeKey(t, reinterpret_cast<const uint8_t*>(k.data()), recno);
            if (in && !(b.unique && holdsKey(t, want)))
                file_->insertKey(t, reinterpret_cast<const uint8_t*>(want.data()), recno);
        }
        file_->noteEdited(recno);
        qWarning("The index of table %s: a lane stopped while changing record %u; its keys were brought up to "
                 "date.", tableName_.c_str(), recno);
    }
}

bool CdxTableIndex::holdsKey(int tag, const std::string& key)
{
    std::string from = key;
    const Cursor c = file_->lowerBound(tag, reinterpret_cast<const uint8_t*>(from.data()), 0);
    return !c.atEnd() && std::memcmp(file_->keyAt(tag, c), key.data(), key.size()) == 0;
}

void CdxTableIndex::insertKeys(uint32_t recno, const uint8_t* record)
{
    std::string k;
    for (const BoundTag& b : bound()) {
        if (!b.entryFor(record, k))
            continue;
        const int t = file_->findTag(b.name);
        // A unique tag keeps the first row of each key.
        if (b.unique && holdsKey(t, k))
            continue;
        file_->insertKey(t, reinterpret_cast<const uint8_t*>(k.data()), recno);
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

bool CdxTableIndex::tornSinceSync(uint32_t upTo, uint32_t rows)
{
    const std::optional<uint32_t> synced = file_->syncedStamp();
    if (!synced)
        return false;
    // Records whose keys changed since the sync are looked at as the rows
    // after it are; more than the note holds, and the tags are built again.
    const std::optional<std::vector<uint32_t>> edited = file_->editedSinceSync();
    if (!edited)
        return true;
    const uint32_t from = std::max(*synced + 1, upTo > kMostRowsAfterSync ? upTo - kMostRowsAfterSync + 1 : 1u);
    const std::vector<uint32_t> busy = file_->recordsBeingChanged();
    bool lacking = false;
    try {
        const auto look = [&](uint32_t recno, const uint8_t* record) {
            if (lacking || std::find(busy.begin(), busy.end(), recno) != busy.end())
                return;
            std::string key;
            for (const BoundTag& b : bound()) {
                if (!b.kept() || !b.entryFor(record, key))
                    continue;
                const int t = file_->findTag(b.name);
                // A unique tag keeps the first row of a key, which may be
                // another.
                const Cursor c = file_->lowerBound(t, reinterpret_cast<const uint8_t*>(key.data()), b.unique ? 0 : recno);
                if (c.atEnd() || std::memcmp(file_->keyAt(t, c), key.data(), key.size()) != 0
                    || (!b.unique && file_->recnoAt(t, c) != recno)) {
                    lacking = true;
                    return;
                }
                // The neighbouring pages link back in order (a leaf split
                // whose new half the disk did not keep does not), and so do
                // the leaf's neighbours, whichever entry of it the key is.
                file_->checkPlace(t, reinterpret_cast<const uint8_t*>(key.data()), recno);
                // The leaf's neighbours are where the tree leads their keys
                // (a split whose parent page the disk did not keep leaves
                // its new half linked but out of the tree's reach), and their
                // own neighbours link back to them.
                for (const bool right : {true, false}) {
                    Cursor n = c;
                    while (!n.atEnd() && n.page == c.page)
                        n = right ? file_->next(t, n) : file_->prior(t, n);
                    if (n.atEnd())
                        continue;
                    const std::string at(reinterpret_cast<const char*>(file_->keyAt(t, n)), key.size());
                    const uint32_t atRecno = file_->recnoAt(t, n);
                    const Cursor found
                        = file_->lowerBound(t, reinterpret_cast<const uint8_t*>(at.data()), atRecno);
                    if (found.page != n.page || found.index != n.index) {
                        lacking = true;
                        return;
                    }
                    file_->checkPlace(t, reinterpret_cast<const uint8_t*>(at.data()), atRecno);
                }
            }
        };
        for (const uint32_t recno : *edited)
            if (recno < from && recno <= upTo)
                tableRecords(recno, recno).forEach(look);
        // An edit whose removal of the old key the disk did not keep leaves
        // the row in a tag twice: a tag that holds every row once holds as
        // many keys as the index has records.
        if (!edited->empty() && !lacking)
            for (const BoundTag& b : bound())
                if (b.kept() && !b.condition && !b.unique
                    && file_->countKeys(file_->findTag(b.name)) != file_->recordStamp()) {
                    lacking = true;
                    break;
                }
        if (from <= upTo)
            tableRecords(from, upTo).forEach(look);
        // Rows after the ones the header counts have no keys yet (they are
        // keyed next, as a lane that stopped before keying them left them),
        // unless the disk kept pages of a sync cut before the header: keyed
        // again, such a row would be in a tag twice.
        const uint32_t last = std::min(rows, upTo + kMostRowsAfterSync);
        if (!lacking && upTo < last)
            tableRecords(upTo + 1, last).forEach([&](uint32_t recno, const uint8_t* record) {
                std::string key;
                for (const BoundTag& b : bound()) {
                    if (lacking || b.unique || !b.kept() || !b.entryFor(record, key))
                        continue;
                    const int t = file_->findTag(b.name);
                    const Cursor c = file_->lowerBound(t, reinterpret_cast<const uint8_t*>(key.data()), recno);
                    lacking = !c.atEnd() && file_->recnoAt(t, c) == recno
                              && std::memcmp(file_->keyAt(t, c), key.data(), key.size()) == 0;
                }
            });
    } catch (const DataError&) {
        // Pages a tear left out of order are no loop to mark: the tags are
        // built again.
        file_->forgetLoopFound();
        return true;
    }
    return lacking;
}

bool CdxTableIndex::rebuildFromTable(const std::string& why)
{
    const int fd = platform::openSharedFile(tablePath_, O_RDONLY);
    if (fd < 0)
        return false;
    const bool locked = dbf::lockWithin(fd, dbf::LockKind::Read, dbf::kHeaderLockOffset, 1, kWriterWaitMs);
    bool built = false;
    if (locked) {
        CdxFile::WriteTxn txn(*file_, true);
        if (!refusalOfBound() && !file_->tags().empty()) {
            rebuildInPlace(why);
            file_->countRebuild();
            txn.commit();
            built = true;
            qWarning("The index of table %s %s; its %zu tags were built again from the table.", tableName_.c_str(),
                     why.c_str(), file_->tags().size());
        }
        dbf::unlock(fd, dbf::kHeaderLockOffset, 1);
    }
    platform::closeSharedFile(fd);
    return built;
}

void CdxTableIndex::checkUsable() const
{
    if (!problem_.empty())
        throw DataError(problem_);
}

std::optional<std::string> CdxTableIndex::validate(uint32_t tableRecords, bool waitForWriters)
{
    try {
        return validateOnce(tableRecords, waitForWriters);
    } catch (const DataError& e) {
        // Damage in an index this program synced and noted: what a power
        // cut leaves when the disk kept only part of a sync of its pages
        // (a page that links to one the disk did not keep, say).  Built
        // again from the table, as a torn index is, when its tags can still
        // be read; else refused as before.
        if (!waitForWriters || !rebuildDamaged(e.what()))
            throw;
    }
    return validateOnce(tableRecords, waitForWriters);
}

bool CdxTableIndex::rebuildDamaged(const std::string& why)
{
    const int fd = platform::openSharedFile(tablePath_, O_RDONLY);
    if (fd < 0)
        return false;
    bool built = false;
    if (dbf::lockWithin(fd, dbf::LockKind::Read, dbf::kHeaderLockOffset, 1, kWriterWaitMs)) {
        try {
            CdxFile::WriteTxn txn(*file_, true);
            if (file_->syncedStamp() && !file_->loopMarked() && !file_->tags().empty() && !refusalOfBound()) {
                rebuildInPlace("it was damaged");
                file_->countRebuild();
                txn.commit();
                built = true;
                qWarning("The index of table %s was damaged where a power cut kept only part of its last sync (%s); "
                         "its %zu tags were built again from the table.", tableName_.c_str(), why.c_str(),
                         file_->tags().size());
            }
        } catch (const DataError&) {
            built = false;
        }
        dbf::unlock(fd, dbf::kHeaderLockOffset, 1);
    }
    platform::closeSharedFile(fd);
    return built;
}

std::optional<std::string> CdxTableIndex::validateOnce(uint32_t tableRecords, bool waitForWriters)
{
    // A lane appending holds the table's header lock from writing the record
    // until its keys are in.  Holding that lock for reading, the table's
    // record count and the index's agree unless a lane died half way.
    int fd = -1;
    bool alone = !waitForWriters;   // no lane appends meanwhile
    if (waitForWriters) {
        fd = platform::openSharedFile(tablePath_, O_RDONLY);
        if (fd >= 0 && dbf::lockWithin(fd, dbf::LockKind::Read, dbf::kHeaderLockOffset, 1, kWriterWaitMs)) {
            tableRecords = heldRecords(fd, tablePath_);
            alone = true;
        }
    }
    struct Close {
        int fd;
        bool locked;
        ~Close()
        {
            if (locked)
                dbf::unlock(fd, dbf::kHeaderLockOffset, 1);
            if (fd >= 0)
                platform::closeSharedFile(fd);
        }
    } close{fd, alone && waitForWriters};
    uint32_t known = 0;
    bool torn = false;
    {
        CdxFile::ReadLock lock(*file_);
        bound();
        if (file_->hasRecordStamp()) {
            known = file_->recordStamp();
        } else {
            // A file no lane of this program wrote: a tag that holds every
            // row tells how many the index knows.
            known = tableRecords;
            const auto& tags = file_->tags();
            for (size_t i = 0; i < tags.size(); ++i)
                if (tags[i].forExpr.empty() && !tags[i].unique()) {
                    known = static_cast<uint32_t>(file_->countKeys(static_cast<int>(i)));
                    break;
                }
        }
        if (known <= tableRecords)
            compareSampleKeys(known);
        torn = alone && tornSinceSync(std::min(known, tableRecords), tableRecords);
    }
    if (torn) {
        // A power cut kept only part of the index's pages (its header saying
        // it holds rows whose keys the disk did not keep): built again from
        // the table, in place, while no lane can append.
        CdxFile::WriteTxn txn(*file_, true);
        if (!file_->tags().empty() && !refusalOfBound()) {
            rebuildInPlace("the disk kept only part of it");
            file_->countRebuild();
            txn.commit();
            qWarning("The index of table %s lacked keys of rows written after its last sync (a power cut?); its "
                     "tags were built again from the table.", tableName_.c_str());
            known = file_->recordStamp();
        }
    }
    if (known < tableRecords && file_->hasRecordStamp()) {
        // Rows whose writer stopped before their keys were in (appends hold
        // the table's header lock, held here for reading, until they are).
        CdxFile::WriteTxn txn(*file_);
        if (!refusalOfBound()) {
            catchUp(tableRecords);
            txn.commit();
        }
        known = file_->recordStamp();
    }
    if (known > tableRecords && alone) {
        // The index holds rows the table does not: after a power cut the
        // disk may keep index pages written after the last flush without
        // the rows they name (the system writes pages in any order).  The
        // table is what holds the sales: the tags are built again from it,
        // in place, while no lane can append.
        CdxFile::WriteTxn txn(*file_);
        if (!refusalOfBound()) {
            rebuildInPlace("it holds rows the table does not");
            file_->countRebuild();
            txn.commit();
            qWarning("The index of table %s held %u records, the table %u (after a power cut?); its tags were "
                     "built again from the table.", tableName_.c_str(), known, tableRecords);
            known = file_->recordStamp();
        }
    }
    if (known == tableRecords)
        return std::nullopt;
    return "The index file " + file_->path() + " of table " + tableName_ + " is out of date (it holds "
           + std::to_string(known) + " records, the table " + std::to_string(tableRecords) + ")" + remedy();
}

// The index's write transaction, opened before the record is written; the
// one recordAppended opens inside it leaves the commit to this one.
class CdxAppendScope : public TableIndex::AppendScope {
public:
    explicit CdxAppendScope(CdxTableIndex& ix) : ix_(ix), txn_(*ix.file_) {}

    std::optional<std::vector<uint32_t>> recordsSharingKey(int field, const uint8_t* record) override
    {
        CdxFile& f = *ix_.file_;
        for (const CdxTableIndex::BoundTag& b : ix_.bound()) {
            if (!b.servesField(field))
                continue;
            std::string k;
            b.entryFor(record, k);
            const int t = f.findTag(b.name);
            std::vector<uint32_t> out;
            for (Cursor c = f.lowerBound(t, reinterpret_cast<const uint8_t*>(k.data()), 0);
                 !c.atEnd() && std::memcmp(f.keyAt(t, c), k.data(), k.size()) == 0; c = f.next(t, c))
                out.push_back(f.recnoAt(t, c));
            std::sort(out.begin(), out.end());
            return out;
        }
        return std::nullopt;
    }

    void admit(uint32_t recno, const uint8_t* record) override
    {
        CdxFile& f = *ix_.file_;
        std::string k;
        for (const CdxTableIndex::BoundTag& b : ix_.bound()) {
            if (!b.entryFor(record, k))
                continue;
            if (b.candidate)
                ix_.refuseTakenCandidateKey(b, k, recno);
            // Down to the leaf the key goes to: a tag whose pages cannot be
            // read there refuses the row now, not half way through its keys.
            f.checkPlace(f.findTag(b.name), reinterpret_cast<const uint8_t*>(k.data()), recno);
        }
    }

    void commit() override { txn_.commit(); }

private:
    CdxTableIndex& ix_;
    CdxFile::WriteTxn txn_;
};

void CdxTableIndex::checkTagEnds()
{
    checkUsable();
    CdxFile::ReadLock lock(*file_);
    checkEnds();
}

void CdxTableIndex::checkEnds()
{
    for (size_t t = 0; t < file_->tags().size(); ++t)
        file_->checkEnds(int(t));
}

void CdxTableIndex::refuseTakenCandidateKey(const BoundTag& tag, const std::string& key, uint32_t recno)
{
    const int t = file_->findTag(tag.name);
    const Cursor c = file_->lowerBound(t, reinterpret_cast<const uint8_t*>(key.data()), 0);
    for (Cursor d = c; !d.atEnd() && std::memcmp(file_->keyAt(t, d), key.data(), key.size()) == 0;
         d = file_->next(t, d)) {
        const uint32_t holder = file_->recnoAt(t, d);
        if (holder == recno)
            continue;
        throw DataError("The table " + tableName_ + " already has a row with the key " + keyText(tag, key)
                        + " in its candidate index tag " + tag.name + " (on " + tag.keyExpr + ", record "
                        + std::to_string(holder) + "); nothing was written.");
    }
}

std::unique_ptr<TableIndex::AppendScope> CdxTableIndex::beginAppend(uint32_t recno)
{
    checkUsable();
    auto scope = std::make_unique<CdxAppendScope>(*this);
    if (auto refusal = refusalOfBound())
        throw DataError(*refusal);
    checkEnds();
    // Rows before this one that a lane stopped before keying are keyed
    // first: a look-up or a candidate check must find them.
    if (recno > 1)
        catchUp(recno - 1);
    return scope;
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
    std::string before, after;
    for (const BoundTag& b : bound()) {
        const bool was = b.entryFor(oldRecord, before), is = b.entryFor(newRecord, after);
        if (was != is || (is && before != after))
            return true;
    }
    return false;
}

bool CdxTableIndex::changeNeedsHeaderLock(const uint8_t* oldRecord, const uint8_t* newRecord)
{
    if (!problem_.empty())
        return false;
    if (boundGeneration_ == ~0ull) {
        CdxFile::ReadLock lock(*file_);
        bound();
    }
    std::string before, after;
    for (const BoundTag& b : bound_) {
        if (!b.candidate)
            continue;
        const bool was = b.entryFor(oldRecord, before), is = b.entryFor(newRecord, after);
        if (is && (!was || before != after))
            return true;
    }
    return false;
}

bool CdxTableIndex::admitsAnyRow()
{
    if (!problem_.empty())
        return false;
    CdxFile::ReadLock lock(*file_);
    for (const BoundTag& b : bound())
        if (b.candidate)
            return false;
    return true;
}

void CdxTableIndex::recordsAppended(uint32_t first, uint32_t count, const uint8_t* rows, size_t length)
{
    if (count == 0)
        return;
    if (beforeAppendKeys)
        beforeAppendKeys(first);
    checkUsable();
    CdxFile::WriteTxn txn(*file_);
    if (first > 1)
        catchUp(first - 1);
    // Tag by tag, the batch's keys in the tag's order: the keys that go into
    // one page go in together.  A unique tag keeps the first row of each key,
    // so its keys go in row by row.
    std::string k;
    std::vector<std::pair<std::string, uint32_t>> entries;
    std::vector<uint8_t> keys;
    std::vector<uint32_t> recnos;
    for (const BoundTag& b : bound()) {
        const int t = file_->findTag(b.name);
        entries.clear();
        for (uint32_t r = 0; r < count; ++r) {
            if (!b.entryFor(rows + size_t(r) * length, k))
                continue;
            if (!b.unique)
                entries.emplace_back(k, first + r);
            else if (!holdsKey(t, k))
                file_->insertKey(t, reinterpret_cast<const uint8_t*>(k.data()), first + r);
        }
        if (entries.empty())
            continue;
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            const int c = std::memcmp(a.first.data(), b.first.data(), a.first.size());
            return c != 0 ? c < 0 : a.second < b.second;
        });
        keys.clear();
        recnos.clear();
        for (const auto& [key, recno] : entries) {
            keys.insert(keys.end(), key.begin(), key.end());
            recnos.push_back(recno);
        }
        file_->insertKeys(t, keys.data(), recnos.data(), recnos.size());
    }
    const uint32_t last = first + count - 1;
    file_->setRecordStamp(std::max(last, file_->hasRecordStamp() ? file_->recordStamp() : 0u));
    txn.commit();
}

bool CdxTableIndex::keysChange(const uint8_t* oldRecord, const uint8_t* newRecord)
{
    if (!problem_.empty())
        return true;   // the full step reports it
    if (boundGeneration_ == ~0ull) {
        CdxFile::ReadLock lock(*file_);
        bound();
    }
    return keysDiffer(oldRecord, newRecord);
}

void CdxTableIndex::recordChanging(uint32_t recno, const uint8_t* oldRecord, const uint8_t* newRecord)
{
    checkUsable();
    if (auto refusal = writeRefusal())
        throw DataError(*refusal);
    // A change that leaves every key as it was (most edits) does not touch
    // the index, and takes no lock on it.  The tags cannot change while the
    // table is open here: adding or rebuilding tags needs the table to itself.
    if (!keysDiffer(oldRecord, newRecord))
        return;
    {
        // Before anything is written: a candidate key another row has is
        // refused (the table holds its header lock for such a change, so no
        // other lane can take the key meanwhile), and a tag whose pages
        // cannot be read where the keys go refuses the change.
        CdxFile::ReadLock lock(*file_);
        checkEnds();
        std::string before, after;
        for (const BoundTag& b : bound()) {
            const bool was = b.entryFor(oldRecord, before), is = b.entryFor(newRecord, after);
            const int t = file_->findTag(b.name);
            if (is && b.candidate && (!was || before != after))
                refuseTakenCandidateKey(b, after, recno);
            if (was)
                file_->checkPlace(t, reinterpret_cast<const uint8_t*>(before.data()), recno);
            if (is)
                file_->checkPlace(t, reinterpret_cast<const uint8_t*>(after.data()), recno);
        }
    }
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
    std::string before, after;
    for (const BoundTag& b : tags) {
        const bool was = b.entryFor(oldRecord, before), is = b.entryFor(newRecord, after);
        if (was == is && (!is || before == after))
            continue;
        const int t = file_->findTag(b.name);
        // A unique tag holds the first row of a key only: this row may have
        // had no entry.
        if (was && !file_->removeKey(t, reinterpret_cast<const uint8_t*>(before.data()), recno) && !b.unique
            && missing.empty())
            missing = b.name;
        if (is && !(b.unique && holdsKey(t, after)))
            file_->insertKey(t, reinterpret_cast<const uint8_t*>(after.data()), recno);
    }
    file_->noteEdited(recno);
    if (!missing.empty() && !file_->rebuiltSinceChangeBegan()) {
        // The index no longer matches the table: say so to everyone.
        file_->markDamaged();
        txn.commit();
        throw DataError("The index file " + file_->path() + " of table " + tableName_ + " is damaged (tag " + missing
                        + " had no key for record " + std::to_string(recno) + ")" + remedy());
    }
    txn.commit();
    // A note of changed records that is full looks at nothing: the index is
    // taken to the disk with the rows it names, which starts a new note.
    if (file_->editNoteFull())
        file_->syncWithTable(tableFd_);
}

std::vector<std::pair<std::string, uint32_t>> CdxTableIndex::collect(const BoundTag& tag,
                                                                     const RecordSource& records) const
{
    std::vector<std::pair<std::string, uint32_t>> out;
    out.reserve(records.recordCount);
    std::string k;
    if (records.forEach)
        records.forEach([&](uint32_t recno, const uint8_t* rec) {
            if (tag.entryFor(rec, k))
                out.emplace_back(k, recno);
        });
    return out;
}

void CdxTableIndex::rebuild(const RecordLayout& layout, const RecordSource& records)
{
    layout_ = layout;
    longNames_.reset();
    trails_.clear();
    mismatched_.clear();
    boundGeneration_ = ~0ull;
    CdxFile::WriteTxn txn(*file_, true);
    std::vector<TagInfo> defs = file_->tags().empty() ? file_->salvagedTags() : file_->tags();
    file_->resetFile();
    for (const TagInfo& d : defs) {
        const auto [built, b] = forBuilding(d);
        if (!b.kept()) {
            // (Pack, zap and new columns are refused while a tag cannot be
            // kept; a tag whose field is gone goes with it.)
            qWarning("The index tag %s of table %s (on %s) could not be built again: %s", d.name.c_str(),
                     tableName_.c_str(), d.keyExpr.c_str(), b.refusal.c_str());
            continue;
        }
        file_->addTag(built, collect(b, records));
    }
    file_->setRecordStamp(records.recordCount);
    txn.commit();
    problem_.clear();
}

void CdxTableIndex::reindexTags(const std::vector<std::string>& tags, const RecordSource& records, bool allTags)
{
    CdxFile::WriteTxn txn(*file_, true);
    boundGeneration_ = ~0ull;
    mismatched_.clear();
    auto listed = [&](const std::string& name) {
        return std::any_of(tags.begin(), tags.end(), [&](const std::string& n) { return upperAscii(n) == name; });
    };
    std::vector<TagInfo> defs;
    const bool wasDamaged = file_->tags().empty() && !file_->salvagedTags().empty();
    if (wasDamaged) {
        // Start afresh, keeping the other tags that could still be read.
        for (const TagInfo& t : file_->salvagedTags())
            if (!listed(t.name))
                defs.push_back(t);
    }
    if (wasDamaged || file_->tags().empty())
        file_->resetFile();
    // An index that knows a different number of records than the table has
    // missed changes: the tags not named here are rebuilt too, keeping their
    // definitions, or the new record count would vouch for their old keys.
    // (A tag this program cannot keep is left as it is; the table refuses
    // changes while it has one.)
    if (!wasDamaged && !file_->tags().empty()) {
        uint32_t known = file_->hasRecordStamp() ? file_->recordStamp() : records.recordCount;
        if (!file_->hasRecordStamp())
            for (size_t i = 0; i < file_->tags().size(); ++i)
                if (file_->tags()[i].forExpr.empty() && !file_->tags()[i].unique()) {
                    known = static_cast<uint32_t>(file_->countKeys(static_cast<int>(i)));
                    break;
                }
        if (allTags || known != records.recordCount)
            for (const TagInfo& t : std::vector<TagInfo>(file_->tags()))
                if (!listed(t.name))
                    defs.push_back(t);
    }
    for (const std::string& n : tags) {
        TagInfo t = TagInfo::of(upperAscii(n), upperAscii(n));
        t.trail = trailOf(t.keyExpr);
        defs.push_back(t);
    }
    for (const TagInfo& d : defs) {
        const bool named = listed(d.name) && d.headerPage.empty();
        const auto [built, b] = forBuilding(d);
        if (named && !b.kept()) {
            if (layout_.indexOf(d.keyExpr) < 0)
                throw DataError("Table " + tableName_ + " has no field " + d.keyExpr + " for the index tag " + d.name + ".");
            throw DataError("The index tag " + d.name + " of table " + tableName_ + " cannot be built on field "
                            + d.keyExpr + ": " + b.refusal);
        }
        if (!b.kept()) {
            if (wasDamaged)
                qWarning("The index tag %s of table %s (on %s) was lost with the damaged index file: %s",
                         d.name.c_str(), tableName_.c_str(), d.keyExpr.c_str(), b.refusal.c_str());
            continue;
        }
        file_->addTag(built, collect(b, records));
    }
    file_->setRecordStamp(records.recordCount);
    txn.commit();
    problem_.clear();
}

void CdxTableIndex::addTag(const std::string& tag, const std::string& fieldName, bool descending,
                           const RecordSource& records)
{
    const int field = layout_.indexOf(fieldName);
    if (field < 0)
        throw DataError("Table " + tableName_ + " has no field " + fieldName + " for the index tag " + tag + ".");
    addTag(TagInfo::of(tag, layout_.fields[static_cast<size_t>(field)].name, {}, descending), records);
}

void CdxTableIndex::addTag(const TagInfo& definition, const RecordSource& records)
{
    checkUsable();
    CdxFile::WriteTxn txn(*file_);
    TagInfo d = definition;
    d.name = upperAscii(d.name);
    d.trail = trailOf(d.keyExpr);
    const auto [built, b] = forBuilding(d);
    if (!b.kept())
        throw DataError("The index tag " + d.name + " of table " + tableName_ + " cannot be built on " + d.keyExpr
                        + (d.forExpr.empty() ? "" : " FOR " + d.forExpr) + ": " + b.refusal);
    file_->addTag(built, collect(b, records));
    file_->setRecordStamp(records.recordCount);
    txn.commit();
    boundGeneration_ = ~0ull;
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
        if (b.servesField(fi) && !b.descending)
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

namespace {

// The records whose key in tag t (keys keyLength long) starts with k, the
// first atMost of them in key order, in record order; under the caller's
// read lock.  The walk stops at the atMost-th: no key after it is read.
std::vector<uint32_t> recordsOfPrefix(CdxFile& file, int t, size_t keyLength, const std::string& k,
                                          size_t atMost = SIZE_MAX)
{
    std::string from = k;
    from.resize(keyLength, '\0');
    std::vector<uint32_t> out;
    if (atMost == 0)
        return out;
    for (Cursor c = file.lowerBound(t, reinterpret_cast<const uint8_t*>(from.data()), 0);
         !c.atEnd() && std::memcmp(file.keyAt(t, c), k.data(), k.size()) == 0; c = file.next(t, c)) {
        out.push_back(file.recnoAt(t, c));
        if (out.size() == atMost)
            break;
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

std::optional<std::vector<uint32_t>> CdxTableIndex::recordsWithKey(const std::string& fieldName,
                                                                   const QVariant& value, bool partial)
{
    checkUsable();
    return file_->readQuietly([&]() -> std::optional<std::vector<uint32_t>> {
        const BoundTag* b = ascendingTagOn(fieldName);
        if (!b)
            return std::nullopt;
        std::string k;
        try {
            k = keyFromValue(b->spec, value, partial && b->spec.kind == KeyKind::Text, codec());
        } catch (const DataError&) {
            return std::nullopt;
        }
        return recordsOfPrefix(*file_, file_->findTag(b->name), b->spec.length, k);
    });
}

std::optional<std::vector<uint32_t>> CdxTableIndex::recordsStartingWith(const std::string& fieldName,
                                                                        const QVariant& value, size_t atMost)
{
    checkUsable();
    return file_->readQuietly([&]() -> std::optional<std::vector<uint32_t>> {
        const BoundTag* b = ascendingTagOn(fieldName);
        if (!b)
            return std::nullopt;
        std::string k;
        try {
            k = keyFromValue(b->spec, value, b->spec.kind == KeyKind::Text, codec());
        } catch (const DataError&) {
            return std::nullopt;
        }
        return recordsOfPrefix(*file_, file_->findTag(b->name), b->spec.length, k, atMost);
    });
}

std::optional<std::vector<std::vector<uint32_t>>> CdxTableIndex::recordsWithKeys(const std::string& fieldName,
                                                                                  const std::vector<QVariant>& values)
{
    checkUsable();
    return file_->readQuietly([&]() -> std::optional<std::vector<std::vector<uint32_t>>> {
        const BoundTag* b = ascendingTagOn(fieldName);
        if (!b)
            return std::nullopt;
        std::vector<std::string> keys;
        keys.reserve(values.size());
        try {
            for (const QVariant& v : values)
                keys.push_back(keyFromValue(b->spec, v, false, codec()));
        } catch (const DataError&) {
            return std::nullopt;
        }
        // In key order: a key on the leaf of the one before it, or a
        // neighbour of it, reads no page the descent before did not.
        std::vector<size_t> byKey(keys.size());
        for (size_t i = 0; i < byKey.size(); ++i)
            byKey[i] = i;
        std::sort(byKey.begin(), byKey.end(), [&](size_t a, size_t c) { return keys[a] < keys[c]; });
        const int t = file_->findTag(b->name);
        std::vector<std::vector<uint32_t>> out(keys.size());
        for (size_t i : byKey)
            out[i] = recordsOfPrefix(*file_, t, b->spec.length, keys[i]);
        return out;
    });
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
    return std::make_unique<CdxOrder>(*this, upperAscii(tag), std::move(readRecord));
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

void reindexTable(const QString& folder, const QString& table, const QStringList& tags, bool allTags)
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
    ix->reindexTags(names, source, allTags);
    t.close();
}

} // namespace brindle::data::cdx
