#include "stock/TagPages.h"

#include "data/DataError.h"
#include "data/KeptValues.h"
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TextCodec.h"
#include "stock/ListedRows.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace brindle::stock {

namespace {

// The kept values of a table file's field, one copy for every list of this
// program over it (the counter's stock list and an item picker): a field is
// read whole once, not once a list.  The file is the one the list's table
// opened (its device and inode), not its path: a list opened before the
// file was replaced at its path reads on in the old one.
std::shared_ptr<data::KeptValues> sharedKeptValues(const QString& filePath, std::pair<uint64_t, uint64_t> file,
                                                   const QString& field, bool make)
{
    using Key = std::tuple<QString, uint64_t, uint64_t, QString>;
    static std::mutex mutex;
    static auto* shelf = new std::map<Key, std::weak_ptr<data::KeptValues>>;
    const std::lock_guard lock(mutex);
    std::weak_ptr<data::KeptValues>& kept = (*shelf)[Key{filePath, file.first, file.second, field}];
    std::shared_ptr<data::KeptValues> held = kept.lock();
    if (!held && make) {
        std::erase_if(*shelf, [](const auto& e) { return e.second.expired(); });
        held = std::make_shared<data::KeptValues>(QStringList{field});
        (*shelf)[Key{filePath, file.first, file.second, field}] = held;
    }
    return held;
}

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
    // Keys are mostly padding: eight blanks at a time first.
    constexpr uint64_t kBlanks = 0x2020202020202020ull;
    uint64_t word = 0;
    while (length >= 8 && (std::memcpy(&word, bytes + length - 8, 8), word == kBlanks))
        length -= 8;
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
        // "%text%" (the searches' pattern): the text looked for in the value.
        const QByteArray inner = bytes_.mid(1, bytes_.size() - 2);
        infix_ = ascii_ && bytes_.size() >= 2 && bytes_.startsWith('%') && bytes_.endsWith('%')
                 && !inner.contains('%') && !inner.contains('_');
        if (infix_)
            bytes_ = inner;
    }
    bool matches(const uint8_t* key, size_t keyLen) const
    {
        const size_t n = withoutTrailingBlanks(key, keyLen);
        // The searches' pattern found in plain letters is found as text too
        // (the code pages agree with ASCII): only a key with other bytes
        // that does not hold it is looked at again as text.
        if (infix_ && holdsInfix(key, n))
            return true;
        if (ascii_ && std::all_of(key, key + n, [](uint8_t b) { return b < 0x80; })) {
            if (infix_)
                return false;
            up_.resize(n);
            for (size_t i = 0; i < n; ++i)
                up_[i] = key[i] >= 'a' && key[i] <= 'z' ? uint8_t(key[i] - 32) : key[i];
            return likeUpper(up_.data(), n, reinterpret_cast<const uint8_t*>(bytes_.constData()), size_t(bytes_.size()));
        }
        const QString value = codec_.decode(key, n).toUpper();
        return likeUpper(value.constData(), size_t(value.size()), upper_.constData(), size_t(upper_.size()));
    }

private:
    // Whether the key's bytes hold the text, letters in either case: a
    // scan for the text's first byte, then the rest compared.
    bool holdsInfix(const uint8_t* key, size_t n) const
    {
        const auto* text = reinterpret_cast<const uint8_t*>(bytes_.constData());
        const size_t m = size_t(bytes_.size());
        if (m == 0)
            return true;
        const uint8_t first = text[0];
        const uint8_t firstLower = first >= 'A' && first <= 'Z' ? uint8_t(first + 32) : first;
        for (size_t i = 0; i + m <= n; ++i) {
            if (key[i] != first && key[i] != firstLower)
                continue;
            size_t j = 1;
            while (j < m && (key[i + j] >= 'a' && key[i + j] <= 'z' ? uint8_t(key[i + j] - 32) : key[i + j]) == text[j])
                ++j;
            if (j == m)
                return true;
        }
        return false;
    }

    const data::dbf::TextCodec& codec_;
    QString upper_;
    bool ascii_ = false;
    bool infix_ = false;
    QByteArray bytes_;
    mutable std::vector<uint8_t> up_;
};

data::cdx::CdxTableIndex* compoundIndex(data::Table& t)
{
    return dynamic_cast<data::cdx::CdxTableIndex*>(t.index());
}

// The entries of a tag from c on, a leaf page at a time, while visit(key,
// recno) says go on; the entry it stopped on, or the end.
template <class Visit>
data::cdx::Cursor forwardFrom(data::cdx::CdxFile& f, int tag, data::cdx::Cursor c, Visit visit)
{
    while (!c.atEnd()) {
        const std::shared_ptr<const data::cdx::Node> leaf = f.leafAt(tag, c);
        const size_t count = leaf->count();
        for (size_t i = c.index; i < count; ++i)
            if (!visit(leaf->key(i), leaf->recnos[i]))
                return data::cdx::Cursor{c.page, i};
        c = f.next(tag, data::cdx::Cursor{c.page, count == 0 ? size_t(-1) : count - 1});
    }
    return c;
}

// The same from c back to the first entry.
template <class Visit>
data::cdx::Cursor backFrom(data::cdx::CdxFile& f, int tag, data::cdx::Cursor c, Visit visit)
{
    while (!c.atEnd()) {
        const std::shared_ptr<const data::cdx::Node> leaf = f.leafAt(tag, c);
        for (size_t i = std::min(c.index + 1, leaf->count()); i-- > 0;)
            if (!visit(leaf->key(i), leaf->recnos[i]))
                return data::cdx::Cursor{c.page, i};
        c = f.prior(tag, data::cdx::Cursor{c.page, 0});
    }
    return c;
}

} // namespace

// The kept values of an order field without a tag and the records they
// hold in the statement's order: by the value's text as SQLite compares
// it (its UTF-8 bytes; plain ASCII is that already), the rows of one value
// in record order, either way.  Deleted records are left out.
struct TagPages::KeptOrder {
    const data::KeptValues* values = nullptr;
    uint64_t generation = 0;            // of the values it was made of
    // By record number: whether its text is one of `decoded` (a value not
    // in ASCII, or a record read from the table), else its kept value.
    // No text is copied per record: a list of 200,000 items makes its order
    // at a keystroke, and every megabyte a keystroke takes afresh costs it.
    std::vector<bool> decodedOf;
    std::unordered_map<uint32_t, std::string> decoded;
    std::vector<uint32_t> recnos;       // the list's order

    std::string_view text(uint32_t r) const
    {
        if (r < decodedOf.size() && decodedOf[r])
            return decoded.find(r)->second;
        return values->value(0, r);
    }
    // Whether entry (text a, record ra) comes before (b, rb) in the list.
    static bool before(std::string_view a, uint32_t ra, std::string_view b, uint32_t rb, bool descending)
    {
        const int c = a.compare(b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return ra < rb;
    }
    static bool ascii(std::string_view v)
    {
        return std::none_of(v.begin(), v.end(), [](char c) { return uint8_t(c) >= 0x80; });
    }
    // Takes record r's value as the list compares it.
    void take(uint32_t r, const data::dbf::TextCodec& codec)
    {
        const std::string_view v = values->value(0, r);
        if (ascii(v)) {
            if (decodedOf[r]) {
                decodedOf[r] = false;
                decoded.erase(r);
            }
            return;
        }
        decoded[r] = codec.decode(reinterpret_cast<const uint8_t*>(v.data()), v.size()).toUtf8().toStdString();
        decodedOf[r] = true;
    }
    // Puts records in the list's order.  Many values share their first
    // bytes ("Item number ..."): each record is sorted first by the four
    // bytes after the run all of them share, one number with the record's
    // (most significant first, zeros past the value's end: a smaller number
    // is a smaller text), and only records whose four bytes are the same
    // are compared whole.
    void sort(std::vector<uint32_t>& records, bool descending) const
    {
        if (records.size() < 2)
            return;
        const std::string_view first = text(records.front());
        size_t shared = first.size();
        for (const uint32_t r : records) {
            const std::string_view v = text(r);
            const size_t n = std::min(shared, v.size());
            shared = size_t(std::mismatch(first.begin(), first.begin() + std::ptrdiff_t(n), v.begin()).first
                            - first.begin());
            if (shared == 0)
                break;
        }
        std::vector<uint64_t> keyed;
        keyed.reserve(records.size());
        for (const uint32_t r : records) {
            const std::string_view v = text(r).substr(shared);
            uint64_t head = 0;
            for (size_t i = 0; i < 4; ++i)
                head = head << 8 | (i < v.size() ? uint8_t(v[i]) : 0u);
            keyed.push_back(head << 32 | r);
        }
        std::sort(keyed.begin(), keyed.end(), [&](uint64_t a, uint64_t b) {
            if (a >> 32 != b >> 32)
                return descending ? a > b : a < b;
            return before(text(uint32_t(a)), uint32_t(a), text(uint32_t(b)), uint32_t(b), descending);
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            records[i] = uint32_t(keyed[i]);
    }
    // Every record of the values not deleted, in order.
    void make(const data::dbf::TextCodec& codec, bool descending)
    {
        const uint32_t count = values->count();
        decodedOf.assign(size_t(count) + 1, false);
        recnos.reserve(count);
        for (uint32_t r = 1; r <= count; ++r) {
            if (values->deleted(r))
                continue;
            take(r, codec);
            recnos.push_back(r);
        }
        sort(recnos, descending);
        generation = values->generation();
    }
    // The order brought up to the values' updates, which found a few
    // records changed (or added), told with what each was when the order
    // last placed it: each is found where it was put (by that text), taken
    // out and put in its place now.  The work is that of the records
    // changed; the others stay where they are (their values are the same).
    // False, with the order as it was, when a record is not where its
    // earlier text puts it.
    bool place(const std::vector<data::KeptValues::Earlier>& changes, const data::dbf::TextCodec& codec,
               bool descending)
    {
        // The texts the records changed were placed by, while they are
        // not placed again (a text not in ASCII as it was decoded).
        std::unordered_map<uint32_t, std::string> was;
        for (const data::KeptValues::Earlier& e : changes)
            if (e.kept && !e.deleted && !e.values.empty())
                was.emplace(e.recno, e.recno < decodedOf.size() && decodedOf[e.recno] ? decoded.find(e.recno)->second
                                                                                       : e.values.front());
        // Records are put in order by the texts they were placed by, for
        // those not placed again yet: the list is in that order throughout.
        const auto placedBy = [&](uint32_t r) -> std::string_view {
            const auto it = was.find(r);
            return it != was.end() ? std::string_view(it->second) : text(r);
        };
        // Each is where it was put (else nothing is moved).
        for (const auto& [r, t] : was) {
            const std::string_view key = t;
            const auto it = std::lower_bound(recnos.begin(), recnos.end(), r, [&](uint32_t a, uint32_t b) {
                return before(placedBy(a), a, key, b, descending);
            });
            if (it == recnos.end() || *it != r)
                return false;
        }
        decodedOf.resize(size_t(values->count()) + 1, false);
        for (const data::KeptValues::Earlier& e : changes) {
            const uint32_t r = e.recno;
            size_t from = recnos.size();
            if (const auto it = was.find(r); it != was.end()) {
                const std::string_view key = it->second;
                from = size_t(std::lower_bound(recnos.begin(), recnos.end(), r,
                                               [&](uint32_t a, uint32_t b) {
                                                   return before(placedBy(a), a, key, b, descending);
                                               })
                              - recnos.begin());
                was.erase(it);
            }
            const bool listed = !values->deleted(r);
            if (listed)
                take(r, codec);
            const auto inOrder = [&](uint32_t a, uint32_t b) {
                return before(placedBy(a), a, placedBy(b), b, descending);
            };
            if (from < recnos.size() && listed) {
                // Moved from its place to the new one: only the records
                // between them move along.
                const auto here = recnos.begin() + std::ptrdiff_t(from);
                const auto back = std::upper_bound(recnos.begin(), here, r, inOrder);
                if (back != here) {
                    std::rotate(back, here, here + 1);
                } else {
                    const auto ahead = std::lower_bound(here + 1, recnos.end(), r, inOrder);
                    std::rotate(here, here + 1, ahead);
                }
            } else if (from < recnos.size()) {
                recnos.erase(recnos.begin() + std::ptrdiff_t(from));
            } else if (listed) {
                recnos.insert(std::upper_bound(recnos.begin(), recnos.end(), r, inOrder), r);
            }
        }
        generation = values->generation();
        return true;
    }
    // The order brought up to the values' update (or updates), which found
    // the records changed (or added): the others keep their places (their
    // values are the same), the changed ones are put in theirs.
    void patch(const std::vector<uint32_t>& changed, const data::dbf::TextCodec& codec, bool descending)
    {
        const uint32_t count = values->count();
        decodedOf.resize(size_t(count) + 1, false);
        std::vector<bool> moved(size_t(count) + 1, false);
        for (const uint32_t r : changed)
            moved[r] = true;
        recnos.erase(std::remove_if(recnos.begin(), recnos.end(), [&](uint32_t r) { return moved[r]; }),
                     recnos.end());
        std::vector<uint32_t> placed;
        for (const uint32_t r : changed) {
            if (values->deleted(r))
                continue;
            take(r, codec);
            placed.push_back(r);
        }
        sort(placed, descending);
        const auto inOrder = [&](uint32_t a, uint32_t b) { return before(text(a), a, text(b), b, descending); };
        // A few records (another lane's sale, a rename) are put in their
        // places in the list as it is; many are merged into a new one.
        constexpr size_t kFewPlaced = 64;
        if (placed.size() <= kFewPlaced) {
            for (const uint32_t r : placed)
                recnos.insert(std::upper_bound(recnos.begin(), recnos.end(), r, inOrder), r);
        } else {
            std::vector<uint32_t> merged(recnos.size() + placed.size());
            std::merge(recnos.begin(), recnos.end(), placed.begin(), placed.end(), merged.begin(), inOrder);
            recnos = std::move(merged);
        }
        generation = values->generation();
    }
};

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
        // The open makes sure the file it holds is the one at the path.
        struct stat st {};
        tableFile_ = ::stat(QFile::encodeName(t->filePath()).constData(), &st) == 0
                         ? std::pair{uint64_t(st.st_dev), uint64_t(st.st_ino)}
                         : std::pair{uint64_t(0), uint64_t(0)};
        table_ = std::move(t);
    }
    return *table_;
}

bool TagPages::serves(const TagWalk& walk)
{
    data::cdx::CdxTableIndex* index = compoundIndex(table());
    if (!index)
        return false;
    if (!index->tagForField(walk.orderField.toStdString()).empty())
        return true;
    const int field = table().fieldIndex(walk.orderField);
    return field >= 0 && table().structure().fields[size_t(field)].type == data::FieldType::Character;
}

void TagPages::stop()
{
    rows_ = nullptr;
    atEnd_ = true;
    seek_.reset();
    known_.reset();
    withinKnown_ = false;
    withinKept_.reset();
    orderKept_.reset();
    equalKnown_.clear();
    withinColumn_ = -1;
    equalColumns_.clear();
    met_.clear();
    mark_.reset();
    indexCounter_ = 0;
    startCount_ = 0;
    few_.reset();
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
    const auto fieldOf = [&](const QString& name) {
        const int i = table().fieldIndex(name);
        if (i < 0)
            throw data::DataError("The table " + tableName_.toStdString() + " has no field " + name.toStdString()
                                  + ".");
        return i;
    };
    if (!walk_.withinField.isEmpty())
        withinColumn_ = fieldOf(walk_.withinField);
    for (const auto& [name, value] : walk_.equalFields)
        equalColumns_.push_back(fieldOf(name));
    tagged_ = !compoundIndex(table())->tagForField(walk_.orderField.toStdString()).empty();
    findKnown(!tagged_);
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

void TagPages::findKnown(bool withColumn)
{
    data::Table& t = table();
    data::cdx::CdxTableIndex& index = *compoundIndex(t);
    data::cdx::CdxFile& f = index.file();
    known_.reset();
    withinKnown_ = false;
    withinKept_.reset();
    equalKnown_.assign(walk_.equalFields.size(), false);
    // The records one condition holds for, taken into known_.
    const auto narrow = [&](const std::vector<bool>& holds) {
        if (!known_) {
            known_ = holds;
            return;
        }
        // Records past the end of either are tested on the row.
        known_->resize(std::min(known_->size(), holds.size()));
        for (size_t r = 0; r < known_->size(); ++r)
            (*known_)[r] = (*known_)[r] && holds[r];
    };
    // A condition on the keys of the field's tag: every key once.
    const auto onTag = [&](const QString& field, const std::function<bool(const uint8_t*, size_t)>& test) {
        const std::string tagName = index.tagForField(field.toStdString());
        if (tagName.empty())
            return false;
        std::vector<bool> holds(size_t(t.recordCount()) + 1, false);
        data::cdx::CdxFile::ReadLock lock(f);
        const int tag = f.findTag(tagName);
        if (tag < 0)
            return false;
        const size_t keyLen = f.tags()[size_t(tag)].keyLen;
        forwardFrom(f, tag, f.first(tag), [&](const uint8_t* key, uint32_t recno) {
            if (recno >= holds.size())
                holds.resize(size_t(recno) + 1, false);
            holds[recno] = test(key, keyLen);
            return true;
        });
        // Records keyed since they were counted are tested on the row.
        holds.resize(std::min(holds.size(), size_t(t.recordCount()) + 1));
        narrow(holds);
        return true;
    };
    if (withinColumn_ >= 0) {
        const KeyLike like(walk_.withinLike, index.codec());
        const auto test = [&](const uint8_t* key, size_t keyLen) { return like.matches(key, keyLen); };
        withinKnown_ = onTag(walk_.withinField, test);
        // Values kept from an earlier list (this one's or another's) serve
        // while they need only the rows added or rewritten since (another
        // lane's sale); they are read whole (again) only when few rows hold
        // the text.
        std::shared_ptr<data::KeptValues>& held = kept_[walk_.withinField.toUpper()];
        if (!held)
            held = sharedKeptValues(t.filePath(), tableFile_, walk_.withinField.toUpper(), false);
        if (!withinKnown_ && (withColumn || (held && held->readsFew(t)))) {
            const data::KeptValues* kept = &keptValues(walk_.withinField);
            std::vector<bool> holds(size_t(kept->count()) + 1, false);
            for (uint32_t r = 1; r <= kept->count(); ++r) {
                const std::string_view v = kept->value(0, r);
                holds[r] = like.matches(reinterpret_cast<const uint8_t*>(v.data()), v.size());
            }
            narrow(holds);
            withinKnown_ = true;
            withinKept_ = kept->generation();
        }
    }
    for (size_t i = 0; i < walk_.equalFields.size(); ++i) {
        const QString& text = walk_.equalFields[i].second;
        const QByteArray wanted = index.codec().encode(text);
        // A text the code page cannot hold is in no key.
        const bool held = index.codec().decode(reinterpret_cast<const uint8_t*>(wanted.constData()),
                                               size_t(wanted.size())) == text;
        // The rows of the one key on the field's tag (a text longer than
        // the field is in no key).
        const QString& field = walk_.equalFields[i].first;
        if (index.tagForField(field.toStdString()).empty())
            continue;
        std::vector<bool> holds(size_t(t.recordCount()) + 1, false);
        if (held && size_t(wanted.size()) <= t.structure().fields[size_t(equalColumns_[i])].length) {
            const std::optional<std::vector<uint32_t>> records = index.recordsWithKey(field.toStdString(), text, false);
            if (!records)
                continue;
            for (const uint32_t r : *records)
                if (r < holds.size())
                    holds[r] = true;
        }
        narrow(holds);
        equalKnown_[i] = true;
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

    // The mark is read before the rows and keys it covers; the index's
    // counter, read under the lock, moves with every key another lane
    // changes after the mark was raised.
    const std::optional<uint32_t> mark = t.changeMark();
    bool changed = false;
    {
        data::cdx::CdxFile::ReadLock lock(f);
        changed = seek_ && (!mark || !mark_ || *mark != *mark_ || f.changeCounter() != indexCounter_);
        indexCounter_ = f.changeCounter();
    }
    mark_ = mark;
    // Another program's write moves no mark: the kept values the last page
    // was read by, read again since, tell of it.
    changed = changed || (seek_ && keptMoved());
    if (changed)
        findKnown(!tagged_);
    if (!tagged_) {
        const KeptOrder& order = keptOrder();
        orderKept_ = order.generation;
        return walkKept(n, changed, order);
    }
    // Few records left to test: they are read and put in order at once,
    // rather than found walking the whole tag.
    if ((!seek_ && fewLeft()) || few_) {
        if (!few_ || changed)
            few_ = fewInOrder();
        return walkKept(n, changed, *few_);
    }

    std::vector<uint32_t> taken;
    const uint64_t readBefore = rowsRead_;
    // Reads on the rows past which a within field without a tag, its values
    // read in one pass instead.
    constexpr uint64_t kRowsBeforePass = 256;
    bool pass = false;

    const auto metAs = [&](uint32_t recno) { return this->metAs(recno); };
    // Lists the entry's row when it matches.
    size_t keyLen = 0;
    const auto take = [&](const uint8_t* key, uint32_t recno, bool keyTested) {
        if (!keyTested && like && !like->matches(key, keyLen))
            return;
        const bool known = known_ && recno < known_->size();
        if (known && !(*known_)[recno])
            return;
        if (recno > t.recordCount())
            t.refresh();
        if (recno > t.recordCount())
            return;   // keyed before it was counted: not yet a row
        if (!rowHolds(recno, known)) {
            note(recno, Met::Refused);
            return;
        }
        note(recno, Met::Listed);
        taken.push_back(recno);
    };

    // One entry in the list's order: false when the page is full (or the
    // values of the within field are to be read first).  The entry becomes
    // the place the next page starts after.
    const auto visit = [&](const uint8_t* key, uint32_t recno, bool keyTested) {
        // An entry whose key does not match neither fills the page nor
        // reads a row, so the walk never stops at it: the seam is set at the
        // entries it may stop at.
        if (!keyTested && like && !like->matches(key, keyLen))
            return true;
        keyTested = true;
        if (!seek_)
            seek_.emplace();
        seek_->first.assign(reinterpret_cast<const char*>(key), keyLen);
        seek_->second = recno;
        if (metAs(recno) == Met::Listed)
            return true;   // listed already, its key moved ahead of the seam since
        take(key, recno, keyTested);
        if (int(taken.size()) >= n)
            return false;
        if (!withinKnown_ && withinColumn_ >= 0 && rowsRead_ - readBefore >= kRowsBeforePass) {
            pass = true;
            return false;
        }
        return true;
    };

    bool full = false;
    bool ended = false;
    for (bool readPass = false;; readPass = true) {
        if (readPass) {
            // Few rows hold the within field's text: its values of every
            // record, then the rows they name.
            pass = false;
            findKnown(true);
        }
        data::cdx::CdxFile::ReadLock lock(f);
        const int tag = f.findTag(index.tagForField(walk_.orderField.toStdString()));
        if (tag < 0)
            throw data::DataError("The index of " + tableName_.toStdString() + " has no tag "
                                  + walk_.orderField.toStdString() + ".");
        keyLen = f.tags()[size_t(tag)].keyLen;

        if (changed) {
            // Rows the table held at the start that no page met yet, whose
            // key moved behind the seam since: the entries up to the seam,
            // which are a run of the tag either way.
            changed = false;
            std::string seam = seek_->first;
            seam.resize(keyLen, '\0');
            const uint32_t seamRecno = seek_->second;
            const auto from = walk_.descending
                                  ? f.lowerBound(tag, reinterpret_cast<const uint8_t*>(seam.data()), 0)
                                  : f.first(tag);
            forwardFrom(f, tag, from, [&](const uint8_t* key, uint32_t recno) {
                const int order = std::memcmp(key, seam.data(), keyLen);
                const bool behind = (walk_.descending ? order > 0 : order < 0) || (order == 0 && recno <= seamRecno);
                if (!behind)
                    return walk_.descending;   // ascending: the seam is reached
                if (recno <= startCount_ && metAs(recno) == Met::No)
                    take(key, recno, false);
                return true;
            });
            if (int(taken.size()) >= n) {
                rows_->append(taken);
                return int(taken.size());
            }
        }

        std::string seekKey;
        if (seek_) {
            seekKey = seek_->first;
            seekKey.resize(keyLen, '\0');
        }
        const auto seekBytes = [&] { return reinterpret_cast<const uint8_t*>(seekKey.data()); };
        data::cdx::Cursor c;
        if (!walk_.descending) {
            // From the entry after the last one met (or the entry that took
            // its place, when another lane changed that row meanwhile).
            c = seek_ ? f.lowerBound(tag, seekBytes(), seek_->second + 1) : f.first(tag);
            c = forwardFrom(f, tag, c, [&](const uint8_t* key, uint32_t recno) { return visit(key, recno, false); });
            ended = c.atEnd() || (!pass && f.next(tag, c).atEnd());
        } else {
            // Keys from the highest down, the rows of one key in record
            // order (as the statement sorts them): a key's rows are
            // gathered walking back, then taken forward.
            bool stopped = false;
            if (seek_) {
                // The rest of the key the last page stopped in.
                const data::cdx::Cursor start = f.lowerBound(tag, seekBytes(), 0);
                forwardFrom(f, tag, f.lowerBound(tag, seekBytes(), seek_->second + 1),
                            [&](const uint8_t* key, uint32_t recno) {
                                if (std::memcmp(key, seekKey.data(), keyLen) != 0)
                                    return false;
                                stopped = !visit(key, recno, false);
                                return !stopped;
                            });
                c = start.atEnd() ? f.last(tag) : f.prior(tag, start);
            } else {
                c = f.last(tag);
            }
            if (!stopped) {
                std::string key;
                std::vector<uint32_t> group;
                const auto flush = [&] {
                    for (auto r = group.rbegin(); r != group.rend() && !stopped; ++r)
                        stopped = !visit(reinterpret_cast<const uint8_t*>(key.data()), *r, true);
                    group.clear();
                };
                // The key of the rows gathered is kept; a key that does not
                // match gathers nothing and is only tested.
                backFrom(f, tag, c, [&](const uint8_t* k, uint32_t recno) {
                    if (!group.empty() && std::memcmp(k, key.data(), keyLen) != 0) {
                        flush();
                        if (stopped)
                            return false;
                    }
                    if (group.empty()) {
                        if (like && !like->matches(k, keyLen))
                            return true;
                        key.assign(reinterpret_cast<const char*>(k), keyLen);
                    }
                    if (!(known_ && recno < known_->size() && !(*known_)[recno]))
                        group.push_back(recno);
                    return true;
                });
                if (!stopped)
                    flush();
            }
            ended = !stopped;
        }
        full = int(taken.size()) >= n;
        if (!pass || full)
            break;
    }
    // A full page may have stopped within the last key: the next page
    // finds out whether rows remain.
    if (!full || ended)
        atEnd_ = true;
    rows_->append(taken);
    return int(taken.size());
}

TagPages::Met TagPages::metAs(uint32_t recno) const
{
    return recno < met_.size() ? met_[recno] : Met::No;
}

void TagPages::note(uint32_t recno, Met m)
{
    if (recno >= met_.size())
        met_.resize(std::max<size_t>(size_t(recno) + 1, met_.size() * 2), Met::No);
    met_[recno] = m;
}

bool TagPages::rowHolds(uint32_t recno, bool known)
{
    data::Table& t = table();
    t.goTo(recno);
    ++rowsRead_;
    bool holds = !t.isDeleted() && (!walk_.rowTest || walk_.rowTest(t));
    if (holds && withinColumn_ >= 0 && !(known && withinKnown_))
        holds = likeMatches(t.field(withinColumn_).asString(), walk_.withinLike);
    for (size_t i = 0; holds && i < equalColumns_.size(); ++i)
        if (!(known && equalKnown_[i]))
            holds = t.field(equalColumns_[i]).asString() == walk_.equalFields[i].second;
    return holds;
}

void TagPages::readAhead(const QStringList& fields)
{
    try {
        data::Table& t = table();
        data::cdx::CdxTableIndex* index = compoundIndex(t);
        for (const QString& field : fields) {
            const QString name = field.toUpper();
            if (t.fieldIndex(name) < 0 || (index && !index->tagForField(name.toStdString()).empty()))
                continue;
            std::shared_ptr<data::KeptValues>& kept = kept_[name];
            if (!kept)
                kept = sharedKeptValues(t.filePath(), tableFile_, name, true);
            if (!kept->readsFew(t))
                kept->updateAside(dataFolder_, tableName_);
        }
    } catch (const data::DataError&) {
    }
}

void TagPages::awaitReadAhead()
{
    for (const auto& [field, kept] : kept_)
        if (kept)
            kept->awaitAside();
}

data::KeptValues& TagPages::keptValues(const QString& field)
{
    const QString name = field.toUpper();
    std::shared_ptr<data::KeptValues>& kept = kept_[name];
    if (!kept)
        kept = sharedKeptValues(table().filePath(), tableFile_, name, true);
    rowsRead_ += kept->update(table());
    return *kept;
}

const TagPages::KeptOrder& TagPages::keptOrder()
{
    const data::KeptValues& values = keptValues(walk_.orderField);
    std::unique_ptr<KeptOrder>& order = orders_[{walk_.orderField.toUpper(), walk_.descending}];
    const data::dbf::TextCodec& codec = compoundIndex(table())->codec();
    if (order && order->values == &values && order->generation == values.generation())
        return *order;
    // Values some updates on that can tell what changed (another list's
    // keystrokes may have brought them on meanwhile): the order is mended
    // rather than made again.
    if (order && order->values == &values) {
        if (const auto changes = values.changesSince(order->generation);
            changes && order->place(*changes, codec, walk_.descending))
            return *order;
        if (const std::optional<std::vector<uint32_t>> changed = values.changedSince(order->generation)) {
            order->patch(*changed, codec, walk_.descending);
            return *order;
        }
    }
    order = std::make_unique<KeptOrder>();
    order->values = &values;
    order->make(codec, walk_.descending);
    return *order;
}

bool TagPages::keptMoved()
{
    const auto moved = [&](const QString& field, std::optional<uint64_t> generation) {
        return generation && keptValues(field).generation() != *generation;
    };
    return moved(walk_.withinField, withinKept_) || moved(walk_.orderField, orderKept_);
}

bool TagPages::fewLeft() const
{
    // Every condition but the row's own answered for every record.
    constexpr size_t kFew = 2048;
    if (!known_ || known_->size() != size_t(startCount_) + 1 || (withinColumn_ >= 0 && !withinKnown_)
        || std::find(equalKnown_.begin(), equalKnown_.end(), false) != equalKnown_.end())
        return false;
    size_t left = 0;
    for (size_t r = 1; r < known_->size() && left <= kFew; ++r)
        left += (*known_)[r] ? 1 : 0;
    return left <= kFew;
}

std::unique_ptr<TagPages::KeptOrder> TagPages::fewInOrder()
{
    data::Table& t = table();
    const int field = t.fieldIndex(walk_.orderField);
    auto order = std::make_unique<KeptOrder>();
    // Records past what the tags answered for (another lane's new rows)
    // are tested on the row.
    const uint32_t count = t.recordCount();
    order->decodedOf.assign(size_t(count) + 1, false);
    for (uint32_t r = 1; r <= count; ++r) {
        if (known_ && r < known_->size() && !(*known_)[r])
            continue;
        t.goTo(r);
        ++rowsRead_;
        if (t.isDeleted())
            continue;
        const QString value = t.field(field).asString();
        if (walk_.keyLike && !likeMatches(value, *walk_.keyLike))
            continue;
        order->decoded[r] = value.toUtf8().toStdString();
        order->decodedOf[r] = true;
        order->recnos.push_back(r);
    }
    order->sort(order->recnos, walk_.descending);
    return order;
}

int TagPages::walkKept(int n, bool changed, const KeptOrder& order)
{
    data::cdx::CdxTableIndex& index = *compoundIndex(table());
    // The order field's pattern on its kept values (the few records were
    // tested when they were read).
    std::optional<KeyLike> like;
    if (walk_.keyLike && order.values)
        like.emplace(*walk_.keyLike, index.codec());
    const bool descending = walk_.descending;
    std::vector<uint32_t> taken;
    const auto take = [&](uint32_t recno) {
        if (like) {
            const std::string_view v = order.values->value(0, recno);
            if (!like->matches(reinterpret_cast<const uint8_t*>(v.data()), v.size()))
                return;
        }
        const bool known = known_ && recno < known_->size();
        if (known && !(*known_)[recno])
            return;
        if (!rowHolds(recno, known)) {
            note(recno, Met::Refused);
            return;
        }
        note(recno, Met::Listed);
        taken.push_back(recno);
    };
    // From the entry after the last one met; the rows behind it first when
    // the table changed since (those no page met, whose value moved there).
    size_t from = 0;
    if (seek_) {
        const std::string_view text = seek_->first;
        from = size_t(std::upper_bound(order.recnos.begin(), order.recnos.end(), seek_->second,
                                       [&](uint32_t seam, uint32_t r) {
                                           return KeptOrder::before(text, seam, order.text(r), r, descending);
                                       })
                      - order.recnos.begin());
        if (changed) {
            for (size_t i = 0; i < from; ++i) {
                const uint32_t r = order.recnos[i];
                if (r <= startCount_ && metAs(r) == Met::No)
                    take(r);
            }
        }
    }
    size_t i = from;
    for (; i < order.recnos.size() && int(taken.size()) < n; ++i) {
        const uint32_t r = order.recnos[i];
        if (metAs(r) != Met::Listed)
            take(r);
    }
    // The last entry met is where the next page starts after (a failed
    // read above ends the list: fetchMore).
    if (i > from)
        seek_.emplace(std::string(order.text(order.recnos[i - 1])), order.recnos[i - 1]);
    if (i >= order.recnos.size())
        atEnd_ = true;
    rows_->append(taken);
    return int(taken.size());
}

} // namespace brindle::stock
