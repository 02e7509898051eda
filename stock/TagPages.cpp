#include "stock/TagPages.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TextCodec.h"
#include "stock/ListedRows.h"

#include <algorithm>
#include <cstring>

namespace brindle::stock {

namespace {

// LIKE over two texts already in capitals: "%" any run, "_" one character.
template <class Ch>
bool likeUpper(const Ch* s, size_t n, const Ch* p, size_t m)
{
    size_t i = 0, j = 0;
    size_t starP = size_t(-1), starS = 0;
    while (i < n) {
        if (j < m && p[j] == Ch('%')) {
            starP = j++;
            starS = i;
        } else if (j < m && (p[j] == Ch('_') || p[j] == s[i])) {
            ++i;
            ++j;
        } else if (starP != size_t(-1)) {
            j = starP + 1;
            i = ++starS;
        } else {
            return false;
        }
    }
    while (j < m && p[j] == Ch('%'))
        ++j;
    return j == m;
}

size_t withoutTrailingBlanks(const uint8_t* bytes, size_t length)
{
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    return length;
}

// A pattern tested on the keys of a tag, in the table's code page when the
// key is plain ASCII (the usual case: no text made), else as text.
class KeyLike {
public:
    KeyLike(const QString& pattern, const data::dbf::TextCodec& codec) : codec_(codec), upper_(pattern.toUpper())
    {
        ascii_ = std::all_of(upper_.begin(), upper_.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii_)
            bytes_ = upper_.toLatin1();
    }
    bool matches(const uint8_t* key, size_t keyLen) const
    {
        const size_t n = withoutTrailingBlanks(key, keyLen);
        if (ascii_ && std::all_of(key, key + n, [](uint8_t b) { return b < 0x80; })) {
            up_.resize(n);
            for (size_t i = 0; i < n; ++i)
                up_[i] = key[i] >= 'a' && key[i] <= 'z' ? uint8_t(key[i] - 32) : key[i];
            return likeUpper(up_.data(), n, reinterpret_cast<const uint8_t*>(bytes_.constData()), size_t(bytes_.size()));
        }
        const QString value = codec_.decode(key, n).toUpper();
        return likeUpper(value.constData(), size_t(value.size()), upper_.constData(), size_t(upper_.size()));
    }

private:
    const data::dbf::TextCodec& codec_;
    QString upper_;
    bool ascii_ = false;
    QByteArray bytes_;
    mutable std::vector<uint8_t> up_;
};

data::cdx::CdxTableIndex* compoundIndex(data::Table& t)
{
    return dynamic_cast<data::cdx::CdxTableIndex*>(t.index());
}

} // namespace

bool likeMatches(const QString& value, const QString& pattern)
{
    QString v = value;
    while (v.endsWith(QLatin1Char(' ')))
        v.chop(1);
    v = v.toUpper();
    const QString p = pattern.toUpper();
    return likeUpper(v.constData(), size_t(v.size()), p.constData(), size_t(p.size()));
}

TagPages::TagPages(QString dataFolder, QString table) : dataFolder_(std::move(dataFolder)), tableName_(std::move(table))
{
}

TagPages::~TagPages() = default;

data::Table& TagPages::table()
{
    if (!table_) {
        auto t = std::make_unique<data::Table>();
        t->open(dataFolder_, tableName_);
        table_ = std::move(t);
    }
    return *table_;
}

bool TagPages::serves(const TagWalk& walk)
{
    data::cdx::CdxTableIndex* index = compoundIndex(table());
    if (!index)
        return false;
    return !index->tagForField(walk.orderField.toStdString()).empty();
}

void TagPages::stop()
{
    rows_ = nullptr;
    atEnd_ = true;
    seek_.reset();
    within_.reset();
    withinColumn_ = -1;
    met_.clear();
    mark_.reset();
    indexCounter_ = 0;
    startCount_ = 0;
}

bool TagPages::start(TagWalk walk, RecordList& rows, int first)
{
    stop();
    if (!serves(walk))
        return false;
    walk_ = std::move(walk);
    rows_ = &rows;
    atEnd_ = false;
    rows.clear();
    table().refresh();
    startCount_ = table().recordCount();
    data::cdx::CdxTableIndex& index = *compoundIndex(table());
    if (!walk_.withinField.isEmpty() && index.tagForField(walk_.withinField.toStdString()).empty()) {
        withinColumn_ = table().fieldIndex(walk_.withinField);
        if (withinColumn_ < 0)
            throw data::DataError("The table " + tableName_.toStdString() + " has no field "
                                  + walk_.withinField.toStdString() + ".");
    } else if (!walk_.withinField.isEmpty()) {
        // The rows of the other field's keys, found once for the whole list.
        data::cdx::CdxFile& f = index.file();
        const KeyLike like(walk_.withinLike, index.codec());
        std::vector<uint32_t> found;
        {
            data::cdx::CdxFile::ReadLock lock(f);
            const int tag = f.findTag(index.tagForField(walk_.withinField.toStdString()));
            if (tag < 0)
                throw data::DataError("The index of " + tableName_.toStdString() + " has no tag "
                                      + walk_.withinField.toStdString() + ".");
            const size_t keyLen = f.tags()[size_t(tag)].keyLen;
            for (data::cdx::Cursor c = f.first(tag); !c.atEnd(); c = f.next(tag, c))
                if (like.matches(f.keyAt(tag, c), keyLen))
                    found.push_back(f.recnoAt(tag, c));
        }
        std::sort(found.begin(), found.end());
        within_ = std::move(found);
    }
    fetchMore(first);
    return true;
}

int TagPages::fetchMore(int n)
{
    if (!canFetchMore() || n <= 0)
        return 0;
    try {
        return walk(n);
    } catch (...) {
        atEnd_ = true;
        throw;
    }
}

int TagPages::walk(int n)
{
    data::Table& t = table();
    data::cdx::CdxTableIndex& index = *compoundIndex(t);
    data::cdx::CdxFile& f = index.file();
    std::optional<KeyLike> like;
    if (walk_.keyLike)
        like.emplace(*walk_.keyLike, index.codec());

    std::vector<uint32_t> taken;
    // The mark is read before the rows and keys it covers; the index's
    // counter, read under the lock, moves with every key another lane
    // changes after the mark was raised.
    const std::optional<uint32_t> mark = t.changeMark();
    data::cdx::CdxFile::ReadLock lock(f);
    const bool changed = seek_ && (!mark || !mark_ || *mark != *mark_ || f.changeCounter() != indexCounter_);
    mark_ = mark;
    indexCounter_ = f.changeCounter();
    const int tag = f.findTag(index.tagForField(walk_.orderField.toStdString()));
    if (tag < 0)
        throw data::DataError("The index of " + tableName_.toStdString() + " has no tag "
                              + walk_.orderField.toStdString() + ".");
    const size_t keyLen = f.tags()[size_t(tag)].keyLen;
    const auto keyOf = [&](data::cdx::Cursor c) { return reinterpret_cast<const char*>(f.keyAt(tag, c)); };

    const auto metAs = [&](uint32_t recno) { return recno < met_.size() ? met_[recno] : Met::No; };
    const auto note = [&](uint32_t recno, Met m) {
        if (recno >= met_.size())
            met_.resize(std::max<size_t>(size_t(recno) + 1, met_.size() * 2), Met::No);
        met_[recno] = m;
    };
    // Lists the entry's row when it matches.
    const auto take = [&](const uint8_t* key, uint32_t recno, bool keyTested) {
        if (!keyTested && like && !like->matches(key, keyLen))
            return;
        if (within_ && !std::binary_search(within_->begin(), within_->end(), recno))
            return;
        if (recno > t.recordCount())
            t.refresh();
        if (recno > t.recordCount())
            return;   // keyed before it was counted: not yet a row
        t.goTo(recno);
        ++rowsRead_;
        if (t.isDeleted() || (walk_.rowTest && !walk_.rowTest(t))
            || (withinColumn_ >= 0 && !likeMatches(t.field(withinColumn_).asString(), walk_.withinLike))) {
            note(recno, Met::Refused);
            return;
        }
        note(recno, Met::Listed);
        taken.push_back(recno);
    };

    std::string seekKey;
    if (seek_) {
        seekKey = seek_->first;
        seekKey.resize(keyLen, '\0');
    }
    const auto seekBytes = [&] { return reinterpret_cast<const uint8_t*>(seekKey.data()); };

    if (changed) {
        // Rows the table held at the start that no page met yet, whose key
        // moved behind the seam since: the entries up to the seam, which
        // are a run of the tag either way.
        const auto behind = [&](data::cdx::Cursor c) {
            const int order = std::memcmp(keyOf(c), seekKey.data(), keyLen);
            return (walk_.descending ? order > 0 : order < 0) || (order == 0 && f.recnoAt(tag, c) <= seek_->second);
        };
        data::cdx::Cursor c = walk_.descending ? f.lowerBound(tag, seekBytes(), 0) : f.first(tag);
        for (; !c.atEnd(); c = f.next(tag, c)) {
            const bool isBehind = behind(c);
            if (!isBehind && !walk_.descending)
                break;
            const uint32_t recno = f.recnoAt(tag, c);
            if (isBehind && recno <= startCount_ && metAs(recno) == Met::No)
                take(f.keyAt(tag, c), recno, false);
        }
    }
    if (int(taken.size()) >= n) {
        rows_->append(taken);
        return int(taken.size());
    }

    // One entry in the list's order: true when the page is full.  The entry
    // becomes the place the next page starts after.
    const auto visit = [&](const uint8_t* key, uint32_t recno, bool keyTested) {
        seek_.emplace(std::string(reinterpret_cast<const char*>(key), keyLen), recno);
        if (metAs(recno) == Met::Listed)
            return false;   // listed already, its key moved ahead of the seam since
        take(key, recno, keyTested);
        return int(taken.size()) >= n;
    };

    bool full = false;
    data::cdx::Cursor c;
    if (!walk_.descending) {
        // From the entry after the last one met (or the entry that took
        // its place, when another lane changed that row meanwhile).
        c = seek_ ? f.lowerBound(tag, seekBytes(), seek_->second + 1) : f.first(tag);
        for (; !c.atEnd() && !full; c = f.next(tag, c))
            full = visit(f.keyAt(tag, c), f.recnoAt(tag, c), false);
    } else {
        // Keys from the highest down, the rows of one key in record order
        // (as the statement sorts them): a key's rows are gathered walking
        // back, then taken forward.
        std::vector<uint32_t> group;
        if (seek_) {
            // The rest of the key the last page stopped in.
            const data::cdx::Cursor start = f.lowerBound(tag, seekBytes(), 0);
            for (c = f.lowerBound(tag, seekBytes(), seek_->second + 1);
                 !c.atEnd() && !full && std::memcmp(keyOf(c), seekKey.data(), keyLen) == 0; c = f.next(tag, c))
                full = visit(f.keyAt(tag, c), f.recnoAt(tag, c), false);
            c = start.atEnd() ? f.last(tag) : f.prior(tag, start);
        } else {
            c = f.last(tag);
        }
        std::string key;
        while (!c.atEnd() && !full) {
            key.assign(keyOf(c), keyLen);
            const bool wanted = !like || like->matches(f.keyAt(tag, c), keyLen);
            group.clear();
            for (; !c.atEnd() && std::memcmp(keyOf(c), key.data(), keyLen) == 0; c = f.prior(tag, c))
                if (wanted)
                    group.push_back(f.recnoAt(tag, c));
            for (auto r = group.rbegin(); r != group.rend() && !full; ++r)
                full = visit(reinterpret_cast<const uint8_t*>(key.data()), *r, true);
            if (!wanted)
                seek_.emplace(key, 0);   // a key passed over: the next page goes on below it
        }
    }
    // A full page may have stopped within the last key: the next page
    // finds out whether rows remain.
    if (!full || (!walk_.descending && c.atEnd()))
        atEnd_ = true;
    rows_->append(taken);
    return int(taken.size());
}

} // namespace brindle::stock
