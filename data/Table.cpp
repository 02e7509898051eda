// The table's own file: the calls of Table (data/Table.h) and the walk in
// an order, each handing its work to the pieces that keep one concern each:
//   TableOpen.cpp         opening, the header and count, a torn tail's mend
//   TableRows.cpp         whole rows read under their lock bytes
//   TableReadAhead.cpp    the block read ahead and the stamps that vouch for it
//   TableChangeMark.cpp   the header's change mark that other lanes raise
//   TableWriteChecks.cpp  what every write checks before it writes
//   TableWriting.cpp      appends, changed rows, deleted flags, batches
//   TableMemoMends.cpp    the memo-end note and the mends of lost memo values
//   TableReadersLog.cpp   what a write tells the readers' log
//   TableFlush.cpp        flush() and the order of syncs
// Read this file first: each call here says which piece does what.
#include "data/Table.h"
#include "platform/DurableSteps.h"

#include "data/dbf/TableTuning.h"
#include "data/RowLog.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableImpl.h"
#include "platform/FileStamps.h"
#include "platform/FileSystemKind.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::data {

using namespace dbf;

// ---------------------------------------------------------------- orders

uint32_t Table::Impl::orderFirst()
{
    if (order)
        return order->first();
    return count ? 1 : 0;
}

uint32_t Table::Impl::orderLast()
{
    if (order)
        return order->last();
    return count;
}

uint32_t Table::Impl::orderNext(uint32_t r)
{
    if (order)
        return order->next(r, rec.data());
    return r < count ? r + 1 : 0;
}

uint32_t Table::Impl::orderPrior(uint32_t r)
{
    if (order)
        return order->prior(r, rec.data());
    return r > 1 && r - 1 <= count ? r - 1 : 0;
}

bool Table::Impl::visibleAt(uint32_t r)
{
    // A tag or a seek may name a row another lane appended after our count
    // was read: the header is read again for it.
    if (!holdsRecord(r))
        return false;
    loadRecord(r, rec.data());
    recno = r;
    if (!showDeleted && rec[0] == kDeletedFlag)
        return false;
    if (filter && !filter(*self))
        return false;
    return true;
}

uint32_t Table::Impl::orderStep(uint32_t r, bool forward)
{
    const uint32_t to = forward ? orderNext(r) : orderPrior(r);
    // An order moves on from every row it gives; one that does not is out
    // of step with the table, and a walk must not spin on it.
    if (to != 0 && to == r)
        throw DataError("The order " + (order ? order->name() : std::string()) + " of " + tableText()
            + " does not move on from record " + std::to_string(r) + "; a re-index rebuilds its index.");
    return to;
}

uint32_t Table::Impl::visibleFrom(uint32_t r, bool forward)
{
    while (r && !visibleAt(r))
        r = orderStep(r, forward);
    return r;
}

void Table::Impl::step(bool forward)
{
    checkBrowse();
    bool& atEnd = forward ? atEof : atBof;
    if (recno == 0) {
        atEnd = true;
        return;
    }
    const uint32_t from = recno;
    if (!visibleFrom(orderStep(from, forward), forward)) {
        recno = 0;
        position(from);
        atEnd = true;
        return;
    }
    atEof = atBof = false;
}

void Table::Impl::setEmpty()
{
    recno = 0;
    rec = blank;
    atEof = atBof = true;
}

void Table::Impl::position(uint32_t r)
{
    if (recno != r || r == 0) {
        if (r == 0) {
            setEmpty();
            return;
        }
        loadRecord(r, rec.data());
        recno = r;
    }
}

void Table::Impl::checkBrowse()
{
    if (state == TableState::Inactive)
        throw DataError("The table " + name.toStdString() + " is not open.");
    if (state == TableState::Edit || state == TableState::Append)
        self->post();
}

// ---------------------------------------------------------------- Table

Table::Table() : d(std::make_unique<Impl>())
{
    d->self = this;
}

Table::~Table()
{
    // A bulk append's header is written here at the latest; it reports its
    // own failure when ended first (BulkAppend::finish).
    try {
        close();
    } catch (...) {
        d->closeFiles();
    }
}

void Table::open(const QString& folder, const QString& name, OpenMode mode)
{
    close();
    d->openFiles(folder, name, mode);
    first();
}

void Table::close()
{
    if (d->state == TableState::Inactive && d->fd < 0)
        return;
    try {
        d->writeHead();
    } catch (...) {
        d->closeFiles();
        throw;
    }
    d->closeFiles();
}

bool Table::isOpen() const { return d->state != TableState::Inactive; }
QString Table::tableName() const { return d->name; }
QString Table::filePath() const { return QString::fromStdString(d->files.dbf); }
OpenMode Table::mode() const { return d->mode; }
const RecordLayout& Table::structure() const { return d->header.layout; }
uint32_t Table::recordCount() const { return d->count; }
uint32_t Table::recNo() const { return d->recno; }
bool Table::eof() const { return d->atEof; }
bool Table::bof() const { return d->atBof; }
TableState Table::state() const { return d->state; }
TableIndex* Table::index() const { return d->index.get(); }
const uint8_t* Table::recordData() const { return d->data(); }
bool Table::showDeleted() const { return d->showDeleted; }

int Table::Impl::plainFieldIndex(const char* folded, size_t length, uint32_t hash) const
{
    const auto& fields = header.layout.fields;
    // Stored names are printable ASCII (a header naming a field otherwise
    // is refused), so a name of plain letters matches the one of the same
    // length and letters, upper or lower case.
    auto matches = [&](size_t i) {
        const std::string& stored = fields[i].name;
        if (fields[i].type == FieldType::NullFlags || stored.size() != length)
            return false;
        for (size_t k = 0; k < length; ++k) {
            char c = stored[k];
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            if (c != folded[k])
                return false;
        }
        return true;
    };
    size_t slot = hash & (kNameSlots - 1);
    for (size_t probe = 0; probe < kNameSlots; ++probe, slot = (slot + 1) & (kNameSlots - 1)) {
        const NameSlot& s = nameSlots[slot];
        if (s.index < 0)
            break;
        if (s.hash == hash && s.length == length && std::memcmp(s.name, folded, length) == 0) {
            if (size_t(s.index) < fields.size() && matches(size_t(s.index)))
                return s.index;
            // The layout is not the one the name was found in.
            forgetNames();
            break;
        }
    }
    int found = -1;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (matches(i)) {
            found = int(i);
            break;
        }
    }
    // Names found are kept while there is room (a free slot ends every
    // probe); a name no field has is looked for afresh each time.
    if (found >= 0 && found <= INT16_MAX && nameSlotsUsed < kNameSlots * 3 / 4) {
        slot = hash & (kNameSlots - 1);
        while (nameSlots[slot].index >= 0)
            slot = (slot + 1) & (kNameSlots - 1);
        NameSlot& s = nameSlots[slot];
        s.hash = hash;
        s.index = int16_t(found);
        s.length = uint8_t(length);
        std::memcpy(s.name, folded, length);
        ++nameSlotsUsed;
    }
    return found;
}

int Table::fieldIndex(const QString& name) const
{
    // Screens ask for the same few names row after row.  A name of plain
    // ASCII short enough to keep is folded to upper case as it is hashed,
    // building nothing; any other is compared as text with every field's.
    const qsizetype length = name.size();
    if (length <= qsizetype(Impl::NameSlot::kChars)) {
        char folded[Impl::NameSlot::kChars];
        uint32_t hash = 2166136261u;
        const QChar* chars = name.constData();
        qsizetype k = 0;
        for (; k < length; ++k) {
            char16_t c = chars[k].unicode();
            if (c >= 0x80)
                break;
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - u'a' + u'A');
            folded[k] = char(c);
            hash = (hash ^ uint32_t(c)) * 16777619u;
        }
        if (k == length)
            return d->plainFieldIndex(folded, size_t(length), hash);
    }
    const auto& fields = d->header.layout.fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].type != FieldType::NullFlags
            && QLatin1String(fields[i].name.data(), qsizetype(fields[i].name.size())).compare(name, Qt::CaseInsensitive)
                   == 0)
            return int(i);
    return -1;
}

Field Table::field(const QString& name)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open (field " + name.toStdString() + ").");
    const int i = fieldIndex(name);
    if (i < 0)
        throw DataError("The table " + d->name.toStdString() + " has no field " + name.toStdString() + ".");
    return Field(this, i);
}

Field Table::field(int index)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    if (index < 0 || size_t(index) >= d->header.layout.fields.size())
        throw DataError("The table " + d->name.toStdString() + " has no field number " + std::to_string(index) + ".");
    return Field(this, index);
}

bool Table::isDeleted() const
{
    return d->recno != 0 && d->data()[0] == kDeletedFlag;
}

void Table::first()
{
    d->checkBrowse();
    if (!d->visibleFrom(d->orderFirst(), true)) {
        d->setEmpty();
        return;
    }
    d->atEof = d->atBof = false;
}

void Table::last()
{
    d->checkBrowse();
    if (!d->visibleFrom(d->orderLast(), false)) {
        d->setEmpty();
        return;
    }
    d->atEof = d->atBof = false;
}

void Table::next() { d->step(true); }

void Table::prior() { d->step(false); }

void Table::goTo(uint32_t recno)
{
    d->checkBrowse();
    if (recno > d->count)
        d->readCount();
    if (recno == 0 || recno > d->count)
        throw DataError("The " + d->tableText() + " has no record " + std::to_string(recno) + ".");
    d->recno = 0;
    d->position(recno);
    d->atEof = d->atBof = false;
}

void Table::leaveRecord()
{
    d->checkBrowse();
    d->setEmpty();
}

Bookmark Table::bookmark() const
{
    return Bookmark{d->recno};
}

void Table::gotoBookmark(const Bookmark& bookmark)
{
    goTo(bookmark.recno);
}

namespace {

bool fieldMatches(const Field& field, const QVariant& value, const LocateOptions& options)
{
    const FieldType type = field.desc().type;
    switch (type) {
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency: {
        if (value.isNull())
            return field.isNull();
        bool ok = false;
        const double want = value.toDouble(&ok);
        if (!ok)
            return false;
        return field.asFloat() == want;
    }
    case FieldType::Date:
        if (value.isNull())
            return field.isNull();
        return field.asDate() == value.toDate();
    case FieldType::DateTime:
        if (value.isNull())
            return field.isNull();
        return field.asDateTime() == value.toDateTime();
    case FieldType::Logical:
        return field.asBoolean() == value.toBool();
    default: {
        const QString have = field.asString();
        QString want = value.toString();
        while (!want.isEmpty() && want.back() == QLatin1Char(' '))
            want.chop(1);
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options.partialKey)
            return have.startsWith(want, cs);
        return have.compare(want, cs) == 0;
    }
    }
}

} // namespace

std::optional<std::vector<uint32_t>> Table::Impl::locateCandidates(const Field& field, const QVariant& value,
    const LocateOptions& options, qsizetype fieldCount)
{
    // A tag answers for one field in natural order, when its keys match
    // exactly the values the comparison above accepts: text compared with
    // its letter case, numbers, and real dates.
    if (!index || fieldCount != 1)
        return std::nullopt;
    const std::optional<QVariant> key = locateKey(field, value, options);
    if (!key)
        return std::nullopt;
    const FieldDesc& f = field.desc();
    try {
        return index->recordsWithKey(f.name, *key, options.partialKey && f.type == FieldType::Character);
    } catch (const DataError&) {
        return std::nullopt;   // an index in need of a rebuild: the rows still answer
    }
}

std::optional<QVariant> Table::Impl::locateKey(const Field& field, const QVariant& value,
    const LocateOptions& options) const
{
    if (options.caseInsensitive || value.isNull())
        return std::nullopt;
    switch (field.desc().type) {
    case FieldType::Character: {
        QString want = value.toString();
        while (!want.isEmpty() && want.back() == QLatin1Char(' '))
            want.chop(1);
        if (options.partialKey && want.isEmpty())
            return std::nullopt;   // every row matches: the first one is at hand
        return QVariant(codec->encode(want));
    }
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return QVariant(v);
    }
    case FieldType::Date: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date);
    }
    default:
        return std::nullopt;
    }
}

bool Table::locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options)
{
    d->checkBrowse();
    if (fieldNames.size() != values.size() || fieldNames.isEmpty())
        throw DataError("Locate on " + d->tableText() + " needs one value per field.");
    std::vector<Field> fields;
    for (const QString& n : fieldNames)
        fields.push_back(field(n));
    const uint32_t savedRecno = d->recno;
    const bool savedEof = d->atEof, savedBof = d->atBof;
    // A search looks at the table as it is now, rows other lanes appended
    // included.
    d->readCount();
    std::optional<std::vector<uint32_t>> candidates;
    if (!d->order)
        candidates = d->locateCandidates(fields.front(), values.front(), options, fieldNames.size());
    if (candidates) {
        // In natural order the first row that matches is the one with the
        // lowest record number: try the tag's matches in record order, read
        // from the file as the index is.
        d->invalidateCache();
        for (uint32_t r : *candidates) {
            if (!d->visibleAt(r) || !fieldMatches(fields.front(), values.front(), options))
                continue;
            d->atEof = d->atBof = false;
            return true;
        }
        d->recno = 0;
        d->position(savedRecno);
        d->atEof = savedEof;
        d->atBof = savedBof;
        return false;
    }
    for (uint32_t r = d->orderFirst(); r; r = d->orderStep(r, true)) {
        if (!d->visibleAt(r))
            continue;
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i)
            all = fieldMatches(fields[i], values[qsizetype(i)], options);
        if (all) {
            d->atEof = d->atBof = false;
            return true;
        }
    }
    d->recno = 0;
    d->position(savedRecno);
    d->atEof = savedEof;
    d->atBof = savedBof;
    return false;
}

void Table::forEachEqual(const QString& fieldName, const QVariant& value, const std::function<void(const Table&)>& visit)
{
    d->checkBrowse();
    const Field f = field(fieldName);
    d->readCount();
    std::optional<std::vector<uint32_t>> rows = d->locateCandidates(f, value, {}, 1);
    if (!rows) {
        // No tag answers for the field: every row is read, in the order.
        const uint32_t saved = d->recno;
        uint32_t last = 0;
        for (uint32_t r = d->orderFirst(); r; r = d->orderStep(r, true))
            if (d->visibleAt(r) && fieldMatches(f, value, {})) {
                last = r;
                visit(*this);
            }
        d->recno = 0;
        d->position(last ? last : saved);
        d->atEof = d->atBof = !d->recno;
        return;
    }
    // Each run of neighbouring rows is read in one block under one lock
    // (the rows of one docket, say, which its lane wrote one after another);
    // a long run (a company's items, say) a read-ahead block at a time, so
    // that the buffer stays small and is filled again rather than grown.
    const std::vector<uint32_t>& rs = *rows;
    const size_t most = std::max<size_t>(1, kReadAheadBytes / d->header.recordLength);
    const uint32_t saved = d->recno;
    uint32_t last = 0;
    d->invalidateCache();
    for (size_t i = 0; i < rs.size();) {
        size_t end = i + 1;
        while (end < rs.size() && end - i < most && rs[end] == rs[end - 1] + 1)
            ++end;
        if (end - i > 1 && d->holdsRecord(rs[end - 1]))
            d->readAhead(rs[i], uint32_t(end - i), rs[i]);
        for (; i < end; ++i)
            if (d->visibleAt(rs[i]) && fieldMatches(f, value, {})) {
                last = rs[i];
                visit(*this);
            }
    }
    d->recno = 0;
    d->position(last ? last : saved);
    d->atEof = d->atBof = !d->recno;
}

void Table::forEachEqualIn(const QString& fieldName, const QVariantList& values,
    const std::function<void(const Table&, qsizetype value)>& visit)
{
    d->checkBrowse();
    const Field f = field(fieldName);
    const uint32_t saved = d->recno;
    uint32_t last = 0;
    const auto finish = [&] {
        d->recno = 0;
        d->position(last ? last : saved);
        d->atEof = d->atBof = !d->recno;
    };
    if (values.isEmpty()) {
        finish();
        return;
    }
    d->readCount();
    // The keys of the values, each value's records from the index.
    std::optional<std::vector<std::vector<uint32_t>>> byValue;
    if (d->index) {
        std::vector<QVariant> keys;
        keys.reserve(size_t(values.size()));
        for (const QVariant& v : values) {
            const std::optional<QVariant> key = d->locateKey(f, v, {});
            if (!key)
                break;
            keys.push_back(*key);
        }
        if (keys.size() == size_t(values.size())) {
            try {
                byValue = d->index->recordsWithKeys(f.desc().name, keys);
            } catch (const DataError&) {
                byValue.reset();   // an index in need of a rebuild: the rows still answer
            }
        }
    }
    if (!byValue) {
        // No tag answers for the field: every row is read, in record order
        // (a block read ahead at a time).
        d->invalidateCache();
        for (uint32_t r = 1; r <= d->count; ++r) {
            if (!d->visibleAt(r))
                continue;
            for (qsizetype i = 0; i < values.size(); ++i)
                if (fieldMatches(f, values[i], {})) {
                    last = r;
                    visit(*this, i);
                    break;
                }
        }
        finish();
        return;
    }
    // Each record with the values that named it, in record order.
    std::vector<std::pair<uint32_t, qsizetype>> named;
    for (size_t i = 0; i < byValue->size(); ++i)
        for (uint32_t r : (*byValue)[i])
            named.emplace_back(r, qsizetype(i));
    std::sort(named.begin(), named.end());
    // Records a little apart are read in one block: the rows between them
    // cost less to read along than a lock, a read and an unlock of their
    // own.  A block stays within what a walk reads ahead at most.
    const size_t len = d->header.recordLength;
    const uint32_t most = uint32_t(std::max<size_t>(1, kReadAheadBytes / len));
    const uint32_t gap = uint32_t(kReadAlongBytes / len);
    d->invalidateCache();
    for (size_t i = 0; i < named.size();) {
        size_t end = i + 1;
        while (end < named.size() && named[end].first - named[i].first < most
               && named[end].first - named[end - 1].first <= gap + 1)
            ++end;
        const uint32_t first = named[i].first, lastRow = named[end - 1].first;
        if (lastRow > first && d->holdsRecord(lastRow))
            d->readAhead(first, lastRow - first + 1, first);
        for (; i < end; ++i) {
            const uint32_t r = named[i].first;
            const bool again = i > 0 && named[i - 1].first == r;
            if (again || !d->visibleAt(r))
                continue;
            // The record may no longer hold the key it was found under.
            for (size_t j = i; j < end && named[j].first == r; ++j)
                if (fieldMatches(f, values[named[j].second], {})) {
                    last = r;
                    visit(*this, named[j].second);
                    break;
                }
        }
    }
    finish();
}

void Table::setFilter(std::function<bool(const Table&)> filter)
{
    d->filter = std::move(filter);
    first();
}

void Table::clearFilter()
{
    d->filter = nullptr;
    first();
}

void Table::setShowDeleted(bool show)
{
    d->showDeleted = show;
    first();
}

void Table::setOrder(const QString& tag)
{
    d->checkBrowse();
    if (tag.isEmpty()) {
        d->order.reset();
        first();
        return;
    }
    if (!d->index)
        throw DataError("The " + d->tableText() + " has no index, so it cannot be ordered by " + tag.toStdString() + ".");
    Impl* impl = d.get();
    auto order = d->index->order(tag.toStdString(), [impl](uint32_t r) -> const uint8_t* {
        impl->orderScratch.resize(impl->header.recordLength);
        impl->loadRecord(r, impl->orderScratch.data());
        return impl->orderScratch.data();
    });
    if (!order)
        throw DataError("The index of " + d->tableText() + " has no tag " + tag.toStdString() + ".");
    d->order = std::move(order);
    first();
}

QString Table::orderName() const
{
    return d->order ? QString::fromStdString(d->order->name()) : QString();
}

bool Table::seek(const QVariantList& key, SeekMode mode)
{
    d->checkBrowse();
    if (!d->order || !d->order->canSeek())
        throw DataError("Seek on " + d->tableText() + " needs an index order.");
    const uint32_t savedRecno = d->recno;
    // A seek that finds nothing leaves the table on the record it was on.
    // Its row as read ahead is kept for that while it is good (no lane has
    // changed a row since it was read: the change mark stands), and is
    // taken again below only if the mark still stands then.
    const bool keep = d->keptRowOf(savedRecno);
    // The index shows other lanes' changes at once; the record it finds is
    // read from the file too, not from a block read ahead earlier.
    d->invalidateCache();
    // The index itself passes over deleted duplicates; only a filter, or
    // deleted rows shown, needs the table's own test of each candidate.
    std::function<bool(uint32_t)> visible;
    if (mode != SeekMode::Nearest && (d->filter || d->showDeleted))
        visible = [this](uint32_t at) { return d->visibleAt(at); };
    uint32_t r = d->order->seek(key, mode, visible);
    if (r && !d->visibleAt(r)) {
        // Hidden rows are skipped; an exact or partial match must still match.
        if (mode == SeekMode::Nearest) {
            while (r && !d->visibleAt(r))
                r = d->orderStep(r, true);
        } else {
            r = 0;
        }
    }
    if (!r) {
        d->recno = 0;
        if (mode == SeekMode::Nearest) {
            d->setEmpty();
            d->atBof = false;
        } else if (!(keep && d->restoreKeptRow(savedRecno))) {
            d->position(savedRecno);
        }
        return false;
    }
    d->atEof = d->atBof = false;
    return true;
}

void Table::setRange(const QVariantList& low, const QVariantList& high)
{
    d->checkBrowse();
    if (!d->order || !d->order->canSeek())
        throw DataError("A range on " + d->tableText() + " needs an index order.");
    d->order->setRange(low, high);
    first();
}

void Table::clearRange()
{
    d->checkBrowse();
    if (d->order)
        d->order->clearRange();
    first();
}

void Table::append()
{
    d->checkBrowse();
    d->checkWritable();
    d->editBuf = d->blank;
    d->origBuf = d->blank;
    d->pendingMemo.clear();
    d->state = TableState::Append;
}

void Table::checkBeforeWrite()
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    // The rows other lanes added since this lane last counted them are
    // looked at too, as the write's own look takes them in.
    d->readCount();
    d->checkWritable();
    if (auto* cdxIndex = dynamic_cast<cdx::CdxTableIndex*>(d->index.get()))
        cdxIndex->checkTagEnds();
}

void Table::edit()
{
    if (d->state == TableState::Edit || d->state == TableState::Append)
        return;
    d->checkBrowse();
    d->checkWritable();
    if (d->recno == 0)
        throw DataError("The " + d->tableText() + " has no current record to edit.");
    if (d->shared() && !d->isHeld(d->recno)) {
        if (!lockWithin(d->fd, LockKind::Write, recordLockOffset(d->recno), 1, d->lockWaitMs))
            throw DataError("Record " + std::to_string(d->recno) + " of " + d->tableText()
                + " is locked by another user.");
        d->recordLock = LockGuard(d->fd, recordLockOffset(d->recno), 1);
    }
    const bool wasLive = d->rec[0] != kDeletedFlag;
    try {
        d->readFresh(d->recno, d->rec.data());
    } catch (...) {
        d->recordLock.release();
        throw;
    }
    // Changes written into a deleted row would be lost with it.  A table
    // that shows deleted rows may still edit one it knew to be deleted.
    if (d->rec[0] == kDeletedFlag && (wasLive || !d->showDeleted)) {
        d->recordLock.release();
        d->invalidateCache();
        throw DataError("Record " + std::to_string(d->recno) + " of " + d->tableText()
            + " has been deleted, so it cannot be changed.");
    }
    d->editBuf = d->rec;
    d->origBuf = d->rec;
    d->pendingMemo.clear();
    d->state = TableState::Edit;
}

bool Table::editAt(uint32_t recno)
{
    d->checkBrowse();
    d->checkWritable();
    if (recno > d->count)
        d->readCount();
    if (recno == 0 || recno > d->count)
        throw DataError("The " + d->tableText() + " has no record " + std::to_string(recno) + ".");
    if (d->shared() && !d->isHeld(recno)) {
        if (!lockWithin(d->fd, LockKind::Write, recordLockOffset(recno), 1, d->lockWaitMs))
            throw DataError("Record " + std::to_string(recno) + " of " + d->tableText()
                + " is locked by another user.");
        d->recordLock = LockGuard(d->fd, recordLockOffset(recno), 1);
    }
    d->recno = recno;
    d->atEof = d->atBof = false;
    try {
        d->readFresh(recno, d->rec.data());
    } catch (...) {
        d->recordLock.release();
        d->setEmpty();
        throw;
    }
    if (d->rec[0] == kDeletedFlag) {
        // Deleted since this handle read it: the rows read ahead are not
        // trusted after, as edit() does not trust them.
        d->recordLock.release();
        d->invalidateCache();
        return false;
    }
    d->editBuf = d->rec;
    d->origBuf = d->rec;
    d->pendingMemo.clear();
    d->state = TableState::Edit;
    return true;
}

uint32_t Table::appendRow(const std::function<void(Table&)>& fill)
{
    append();
    try {
        fill(*this);
        post();
    } catch (...) {
        cancel();
        throw;
    }
    return recNo();
}

void Table::editRow(const std::function<void(Table&)>& change)
{
    edit();
    try {
        change(*this);
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

KeyedAppend Table::postIfAbsent(const QStringList& keyFields)
{
    return postIfAbsentAny({keyFields});
}

namespace {

// The columns of one key of a look-up-and-append; DataError naming the
// table for no field, a field that does not exist or a memo.
std::vector<int> appendKeyColumns(const Table& t, const std::string& tableText, const QStringList& keyFields)
{
    if (keyFields.isEmpty())
        throw DataError("A look-up-and-append on " + tableText + " needs at least one key field.");
    std::vector<int> fields;
    for (const QString& name : keyFields) {
        const int i = t.fieldIndex(name);
        if (i < 0)
            throw DataError("The table " + t.tableName().toStdString() + " has no field " + name.toStdString() + ".");
        if (isMemoType(t.structure().fields[size_t(i)].type))
            throw DataError("The field " + name.toStdString() + " of " + tableText
                + " is a memo field, which cannot be part of a key.");
        fields.push_back(i);
    }
    return fields;
}

} // namespace

KeyedAppend Table::postIfAbsentAny(const std::vector<QStringList>& keySets, size_t* foundSet)
{
    if (d->state != TableState::Append)
        throw DataError("A look-up-and-append on " + d->tableText() + " needs a row started with append().");
    if (keySets.empty())
        throw DataError("A look-up-and-append on " + d->tableText() + " needs at least one key field.");
    std::vector<std::vector<int>> sets;
    for (const QStringList& keyFields : keySets)
        sets.push_back(appendKeyColumns(*this, d->tableText(), keyFields));
    return d->postAppend(&sets, foundSet);
}

KeyedAppend Table::postIfAbsentWithin(const std::vector<QStringList>& keySets, const GroupLimit& limit,
    size_t* foundSet)
{
    if (d->state != TableState::Append)
        throw DataError("A look-up-and-append on " + d->tableText() + " needs a row started with append().");
    std::vector<std::vector<int>> sets;
    for (const QStringList& keyFields : keySets)
        sets.push_back(appendKeyColumns(*this, d->tableText(), keyFields));
    if (limit.maxRows == 0)
        throw DataError("A capped append on " + d->tableText() + " needs a cap of at least one row.");
    const Impl::GroupCap cap{appendKeyColumns(*this, d->tableText(), limit.fields), limit.maxRows};
    return d->postAppend(&sets, foundSet, &cap);
}

void Table::post()
{
    if (d->state == TableState::Append) {
        d->postAppend(nullptr);   // leaves the table browsing, on the new row
    } else if (d->state == TableState::Edit) {
        d->postEdit();
        d->state = TableState::Browse;
    }
}

void Table::cancel()
{
    if (d->state == TableState::Edit || d->state == TableState::Append) {
        d->recordLock.release();
        d->pendingMemo.clear();
        d->state = TableState::Browse;
    }
}

void Table::deleteRecord()
{
    if (d->state == TableState::Append) {
        cancel();
        return;
    }
    // A row being edited keeps its lock until it is marked deleted: no other
    // lane can change it in between on what it read before the delete.
    dbf::LockGuard editLock = std::move(d->recordLock);
    cancel();
    d->recordLock = std::move(editLock);
    try {
        d->checkBrowse();
        if (d->recno == 0)
            throw DataError("The " + d->tableText() + " has no current record to delete.");
        d->writeDeletedFlag(kDeletedFlag);
    } catch (...) {
        d->recordLock.release();
        throw;
    }
    if (d->showDeleted)
        return;
    // Move on to the next visible row, or back to the last one.
    const uint32_t from = d->recno;
    uint32_t r = d->orderStep(from, true);
    while (r && !d->visibleAt(r))
        r = d->orderStep(r, true);
    if (r) {
        d->atEof = d->atBof = false;
        return;
    }
    d->recno = 0;
    d->position(from);
    r = d->orderStep(from, false);
    while (r && !d->visibleAt(r))
        r = d->orderStep(r, false);
    if (r) {
        d->atEof = true;
        d->atBof = false;
        return;
    }
    d->setEmpty();
}

void Table::recall()
{
    cancel();
    d->checkBrowse();
    if (d->recno == 0)
        throw DataError("The " + d->tableText() + " has no current record to recall.");
    d->writeDeletedFlag(kLiveFlag);
}

void Table::refresh()
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    d->readCount();
    d->invalidateCache();
    if (d->order)
        d->order->refresh();
    if (d->state != TableState::Browse)
        return;
    if (d->recno && d->recno <= d->count) {
        d->loadRecord(d->recno, d->rec.data());
        if (d->atEof && d->atBof == false) {
            // Rows may have arrived after the one we stopped on.
            d->atEof = false;
        }
    } else {
        first();
    }
}

void Table::flush()
{
    flushTogether({this});
}

void Table::flushOwnChanges()
{
    syncTables({this}, true);
}

void Table::flushTogether(const std::vector<Table*>& tables)
{
    syncTables(tables, false);
}

void Table::readRecord(uint32_t recno, uint8_t* into)
{
    if (readRecords(recno, 1, into) == 0)
        throw DataError("The " + d->tableText() + " has no record " + std::to_string(recno) + ".");
}

uint32_t Table::readRecords(uint32_t first, uint32_t count, uint8_t* into)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    if (count == 0)
        return 0;
    // Rows past the count may be an append still being written: the header
    // is read again once for them.
    if (first + (count - 1) > d->count)
        d->readCount();
    if (first == 0 || first > d->count)
        return 0;
    count = std::min(count, d->count - first + 1);
    const size_t len = d->header.recordLength;
    size_t got = d->readRows(first, count, into);
    if (got == 0 && count > 1)
        got = d->readRows(first, 1, into);   // a lock in the block: the first record alone
    if (got < len)
        throw DataError("The table file " + d->files.dbf + " is damaged: record " + std::to_string(first)
            + " lies past the end of the file.");
    d->recordsRead += got / len;
    return uint32_t(got / len);
}

void Table::readRuns(uint32_t first, uint32_t last, int runs, size_t blockBytes,
                     const std::function<void(int, uint32_t, uint32_t, const uint8_t*)>& visit)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    if (last > d->count)
        d->readCount();
    last = std::min(last, d->count);
    if (first == 0 || first > last)
        return;
    const size_t len = d->header.recordLength;
    const uint32_t perBlock = uint32_t(std::max<size_t>(1, blockBytes / len));
    const uint32_t total = last - first + 1;
    runs = int(std::clamp<uint32_t>(uint32_t(std::max(runs, 1)), 1, (total + perBlock - 1) / perBlock));
    // A lock of our own or a batch's over the rows: readRecords() guards
    // those reads.
    const bool alone = !d->shared();
    const bool together = alone || (!d->recordLock.held() && !d->held);
    std::vector<uint32_t> readTo(static_cast<size_t>(runs));   // per run: the last record its thread read
    std::vector<std::exception_ptr> failed(static_cast<size_t>(runs));
    const auto runFrom = [&](int k) { return first + uint32_t(uint64_t(total) * uint32_t(k) / uint32_t(runs)); };
    // One run on its thread: plain reads under a shared lock of the
    // records' lock bytes (a writer holds them while it writes); the rest
    // is left at a lock it cannot take at once, or a short read.
    const auto run = [&](int k) {
        try {
            std::vector<uint8_t> block(size_t(perBlock) * len);
            const uint32_t to = runFrom(k + 1) - 1;
            readTo[size_t(k)] = runFrom(k) - 1;
            for (uint32_t r = runFrom(k); r <= to;) {
                const uint32_t n = std::min(perBlock, to - r + 1);
                const off_t lockFrom = recordLockOffset(r + n - 1);
                if (!alone && !tryLock(d->fd, LockKind::Read, lockFrom, n))
                    return;
                LockGuard guard = alone ? LockGuard() : LockGuard(d->fd, lockFrom, n);
                const size_t got = readAt(d->fd, block.data(), size_t(n) * len, d->recordOffset(r), d->files.dbf);
                guard.release();
                if (got < size_t(n) * len)
                    return;
                checkRowFlags(block.data(), n, len, r, d->files.dbf);
                visit(k, r, n, block.data());
                r += n;
                readTo[size_t(k)] = r - 1;
            }
        } catch (...) {
            failed[size_t(k)] = std::current_exception();
        }
    };
    if (together) {
        std::vector<std::thread> threads;
        for (int k = 1; k < runs; ++k)
            threads.emplace_back(run, k);
        run(0);
        for (std::thread& th : threads)
            th.join();
    } else {
        for (int k = 0; k < runs; ++k)
            readTo[size_t(k)] = runFrom(k) - 1;
    }
    for (const std::exception_ptr& e : failed)
        if (e)
            std::rethrow_exception(e);
    for (int k = 0; k < runs; ++k)
        d->recordsRead += readTo[size_t(k)] - (runFrom(k) - 1);
    // What the threads left, read as readRecords() reads.
    std::vector<uint8_t> block(size_t(perBlock) * len);
    for (int k = 0; k < runs; ++k)
        for (uint32_t r = readTo[size_t(k)] + 1, to = runFrom(k + 1) - 1; r <= to;) {
            const uint32_t got = readRecords(r, std::min(perBlock, to - r + 1), block.data());
            if (got == 0)
                throw DataError("The table file " + d->files.dbf + " is damaged: record " + std::to_string(r)
                    + " lies past the end of the file.");
            visit(k, r, got, block.data());
            r += got;
        }
}

std::optional<uint32_t> Table::changeMark() const
{
    if (!d->shared())
        return std::nullopt;
    if (d->headerMap)
        return d->changeMark();
    if (!d->localFile)
        return d->changeMarkInFile();
    return std::nullopt;
}

std::optional<uint32_t> Table::headerCount() const
{
    if (!d->shared() || !d->headerMap)
        return std::nullopt;
    // Header bytes 4..7: the record count.
    constexpr size_t kCountOffset = 4;
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d->headerMap) + kCountOffset),
        __ATOMIC_ACQUIRE);
}

void Table::setLockWait(int milliseconds)
{
    d->lockWaitMs = std::max(0, milliseconds);
    if (d->index)
        d->index->setLockWait(d->lockWaitMs);
}

double Table::incrementCounter(const QString& fieldName, uint32_t recno)
{
    if (d->state == TableState::Inactive)
        throw DataError("The table " + d->name.toStdString() + " is not open.");
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw DataError("The table " + d->name.toStdString() + " has no field " + fieldName.toStdString() + ".");
    const FieldDesc& f = d->header.layout.fields[size_t(fi)];
    if (!d->writable)
        throw DataError("The " + d->tableText() + " is read-only.");
    if ((d->state == TableState::Edit) && d->recno == recno)
        throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText()
            + " cannot be raised while its row is being edited.");
    if (recno > d->count)
        d->readCount();
    if (recno == 0 || recno > d->count)
        throw DataError("The " + d->tableText() + " has no record " + std::to_string(recno) + ".");
    d->checkRowsForWrite(d->count);
    LockGuard lock;
    if (d->shared()) {
        if (!lockWithin(d->fd, LockKind::Write, recordLockOffset(recno), 1, d->lockWaitMs))
            throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText()
                + " is locked by another user.");
        lock = LockGuard(d->fd, recordLockOffset(recno), 1);
    }
    std::vector<uint8_t> old(d->header.recordLength);
    d->readFresh(recno, old.data());
    d->checkMemoRefs(old.data(), recno, true);
    std::vector<uint8_t> now(old);
    const uint8_t* p = old.data() + f.offset;
    double value = 0;
    const bool isNull = nullBitSet(d->header.layout, old.data(), f.nullBit);
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        if (!isNull && !parseNumber(p, f.length, value))
            value = 0;
        value += 1;
        if (!formatNumber(value, f.length, f.decimals, now.data() + f.offset))
            throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText() + " is full.");
        break;
    case FieldType::Integer: {
        int32_t v = isNull ? 0 : int32_t(getLE32(p));
        if (v == INT32_MAX)
            throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText() + " is full.");
        ++v;
        putLE32(now.data() + f.offset, uint32_t(v));
        value = v;
        break;
    }
    case FieldType::Double: {
        if (!isNull)
            std::memcpy(&value, p, 8);
        value += 1;
        std::memcpy(now.data() + f.offset, &value, 8);
        break;
    }
    case FieldType::Currency: {
        int64_t v = 0;
        if (!isNull)
            std::memcpy(&v, p, 8);
        v += 10000;
        std::memcpy(now.data() + f.offset, &v, 8);
        value = double(v) / 10000.0;
        break;
    }
    default:
        throw DataError("The field " + fieldName.toStdString() + " of " + d->tableText() + " is not a number.");
    }
    setNullBit(d->header.layout, now.data(), f.nullBit, false);
    d->writeChanged(recno, old.data(), now.data(), 0, now.size());
    lock.release();
    d->invalidateCache();
    // On the disk before the number is handed out: the rows that will hold
    // it may reach the disk with any other flush (another lane's sale takes
    // the whole table file along), and a counter the disk kept behind them
    // would hand the number out again after a power cut.  The sync runs
    // after the lock is let go; it takes the row as it stands then, this
    // raise or a later one.
    if (platform::durable::fdatasync(d->fd) != 0)
        throw DataError("The counter " + fieldName.toStdString() + " of " + d->tableText()
            + " could not be written to disk: " + std::strerror(errno));
    if (d->recno == recno && d->state == TableState::Browse)
        d->rec = now;
    return value;
}

} // namespace brindle::data
