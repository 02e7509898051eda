#pragma once
// The hook between a table and its structural (compound) index.
//
// A table holds at most one TableIndex.  The table calls it on every change
// of the record bytes while it still holds the write lock that covers the
// change, so an index sees changes in the order they reach the file:
//   - recordAppended after a new record has been written;
//   - recordChanging before an edited, deleted or recalled record is
//     written, and recordChanged after it has been (the deleted flag is
//     byte 0 of the record; deleting does not remove keys, the index keeps
//     them and readers skip the row);
//   - rebuild after pack, zap or adding columns has replaced the file.
//
// The table asks a factory for its index when it opens.  By default that is
// the compound index (a .cdx file beside the table, see cdx/CdxTableIndex.h);
// a test may install another factory, or none: with no factory, or when the
// factory returns null (no index file), the table simply has no index and
// natural record order is the only order.
#include "data/RecordLayout.h"

#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindle::data {

enum class OpenMode { Shared, Exclusive };

// How seek matches a key (see RowOrder::seek).
enum class SeekMode {
    Exact,    // the key equals the values given
    Partial,  // the key starts with the values given (text compared on its first characters)
    Nearest,  // the first key at or after the values given
};

// An order of the rows of one table: natural record order, or the order of
// an index tag.  Record numbers are 1-based; 0 means "no record".  The table
// skips rows that are deleted (unless shown) or rejected by its filter by
// calling next/prior again, so an order only yields record numbers.
class RowOrder {
public:
    virtual ~RowOrder() = default;

    // The name of the order ("" for natural order, else the tag name).
    virtual std::string name() const = 0;

    virtual uint32_t first() = 0;
    virtual uint32_t last() = 0;
    // The record after / before the given one; record is that record's
    // current bytes (an index order finds its place from the key in them,
    // or, when they no longer give the key the record was found under, from
    // the entry it last gave: every step moves on).
    virtual uint32_t next(uint32_t recno, const uint8_t* record) = 0;
    virtual uint32_t prior(uint32_t recno, const uint8_t* record) = 0;

    // Called by Table::refresh so the order can re-read what it caches.
    virtual void refresh() {}

    // Index orders: the first record whose key matches (and whose bytes
    // still give that key: a record another lane is changing is passed
    // over), 0 when none.  Among records with the matching key the first
    // that the table shows is taken (visible, when given; else the first
    // not deleted), so a hidden duplicate never hides a shown one.
    // Natural order does not support these and returns false from canSeek.
    virtual bool canSeek() const { return false; }
    virtual uint32_t seek(const QVariantList& key, SeekMode mode,
                          const std::function<bool(uint32_t)>& visible = {})
    {
        (void)key;
        (void)mode;
        (void)visible;
        return 0;
    }
    // Limit first/last/next/prior to keys between low and high inclusive;
    // clearRange lifts the limit.  Each bound is a whole key: text is padded
    // to the field's width, so a range from "12-1" to "12-1" holds "12-1"
    // alone, not "12-10".
    virtual void setRange(const QVariantList& low, const QVariantList& high)
    {
        (void)low;
        (void)high;
    }
    virtual void clearRange() {}
};

// Reads every record of a table in record order; used by rebuild.
struct RecordSource {
    uint32_t recordCount = 0;
    // Calls visit(recno, recordBytes) for recno 1..recordCount, deleted ones included.
    std::function<void(const std::function<void(uint32_t, const uint8_t*)>& visit)> forEach;
};

class TableIndex {
public:
    virtual ~TableIndex() = default;

    // Held from before a new record is written until its keys are in (the
    // table holds its header lock all the while): an index that cannot take
    // the row (damaged, its file unusable, a tag it cannot keep) refuses it
    // in beginAppend or admit, before anything is stored, and commit() makes
    // the keys that recordAppended added final.  Without a scope the keys
    // are final when recordAppended returns.  recno is the number the new
    // record will have.
    class AppendScope {
    public:
        virtual ~AppendScope() = default;
        // For the look-up-and-append: the records whose key in a tag on
        // exactly field (ascending, no FOR condition, not unique) equals the
        // key of record, from the index as it is (every earlier append is
        // in it, and no other lane can add to it meanwhile); nothing when no
        // tag serves, and the table reads its rows instead.
        virtual std::optional<std::vector<uint32_t>> recordsSharingKey(int field, const uint8_t* record)
        {
            (void)field;
            (void)record;
            return std::nullopt;
        }
        // Refuses (DataError) a row the index cannot take: a key that a
        // candidate tag already holds, or a tag whose pages cannot be read
        // where the row's key goes.  Nothing has been stored yet.
        virtual void admit(uint32_t recno, const uint8_t* record)
        {
            (void)recno;
            (void)record;
        }
        virtual void commit() = 0;
    };
    virtual std::unique_ptr<AppendScope> beginAppend(uint32_t recno)
    {
        (void)recno;
        return nullptr;
    }
    // Why no row of the table may be changed while this index is in use (it
    // has a tag this program cannot keep up to date: a change would leave
    // it stale), or nothing.  The table asks before every change; the text
    // names the table and the tag.
    virtual std::optional<std::string> writeRefusal() { return std::nullopt; }
    // Whether a change of a record from oldRecord to newRecord must hold the
    // table's header lock, as an append does, from recordChanging to
    // recordChanged: it changes a key that must stay unique among the rows,
    // so that the check for another row of that key and the change are one
    // step no other lane's append or change can split.
    virtual bool changeNeedsHeaderLock(const uint8_t* oldRecord, const uint8_t* newRecord)
    {
        (void)oldRecord;
        (void)newRecord;
        return false;
    }
    virtual void recordAppended(uint32_t recno, const uint8_t* record) = 0;
    // A count of the writes this object has made to its files, which stands
    // still while it writes nothing; nothing when it does not keep one (its
    // files are then taken to have changed).
    virtual std::optional<uint64_t> writesMade() const { return std::nullopt; }
    // The change recordChanged will report is about to reach the file.  An
    // index whose keys change notes it as pending until recordChanged, so
    // that a process dying in between leaves an index known to be stale.
    // An index that cannot take the change (a key a candidate tag holds for
    // another row) refuses it here with a DataError, and nothing is written.
    virtual void recordChanging(uint32_t recno, const uint8_t* oldRecord, const uint8_t* newRecord)
    {
        (void)recno;
        (void)oldRecord;
        (void)newRecord;
    }
    virtual void recordChanged(uint32_t recno, const uint8_t* oldRecord, const uint8_t* newRecord) = 0;
    // The table's file was replaced (pack, zap, new columns): rebuild every
    // tag from the records; layout is the new record layout.
    virtual void rebuild(const RecordLayout& layout, const RecordSource& records) = 0;

    // For a locate on one field: the records whose key in an ascending tag
    // on exactly that field equals the value (with partial, for text: starts
    // with it), in record order.  Text comes as the bytes of the table's code
    // page.  Nothing when there is no such tag or the value makes no key of
    // it; the table then reads the rows instead.
    virtual std::optional<std::vector<uint32_t>> recordsWithKey(const std::string& fieldName, const QVariant& value,
                                                                bool partial)
    {
        (void)fieldName;
        (void)value;
        (void)partial;
        return std::nullopt;
    }

    // recordsWithKey with partial, stopped at atMost records: the first
    // atMost in key order, then in record order.  For a question that needs
    // only whether none, one or more keys start with the text (a result of
    // atMost records may have more behind it), answered from that many keys
    // rather than every key with the prefix.
    virtual std::optional<std::vector<uint32_t>> recordsStartingWith(const std::string& fieldName,
                                                                     const QVariant& value, size_t atMost)
    {
        std::optional<std::vector<uint32_t>> rows = recordsWithKey(fieldName, value, true);
        if (rows && rows->size() > atMost)
            rows->resize(atMost);
        return rows;
    }

    // recordsWithKey (whole keys) for several values at once: for each value
    // the records with its key, in record order.  Nothing when there is no
    // such tag or a value makes no key of it.  The compound index looks the
    // values up under one hold of its lock, in key order, so that
    // neighbouring keys share the pages of one descent.
    virtual std::optional<std::vector<std::vector<uint32_t>>> recordsWithKeys(const std::string& fieldName,
                                                                              const std::vector<QVariant>& values)
    {
        std::vector<std::vector<uint32_t>> out;
        out.reserve(values.size());
        for (const QVariant& v : values) {
            std::optional<std::vector<uint32_t>> rows = recordsWithKey(fieldName, v, false);
            if (!rows)
                return std::nullopt;
            out.push_back(std::move(*rows));
        }
        return out;
    }

    // The order of one tag (name compared without regard to case), or null
    // when the index has no such tag.  The order reads records through
    // readRecord(recno) -> bytes of that record, valid until the next call.
    virtual std::unique_ptr<RowOrder> order(const std::string& tag,
        std::function<const uint8_t*(uint32_t recno)> readRecord) = 0;

    // How long the index waits for another lane's lock before it fails (the
    // table's own lock wait, passed on whenever it is set).
    virtual void setLockWait(int milliseconds) { (void)milliseconds; }
};

// What a factory gets to open the index of a table.
struct TableIndexContext {
    std::string tablePath;   // the table's .dbf file as found on disk
    std::string tableName;   // the name the caller asked for
    const RecordLayout* layout = nullptr;
    OpenMode mode = OpenMode::Shared;
    bool hasProductionIndexFlag = false;   // header byte 28 bit 0: the table says it has a structural index
    uint8_t codePageMark = 0x03;           // header byte 29: search text is encoded in this code page
    int lockWaitMs = 5000;                 // the table's lock wait
    bool toBeRebuilt = false;              // opened only to be built again from the table: not checked against it
};

using TableIndexFactory = std::function<std::unique_ptr<TableIndex>(const TableIndexContext&)>;

// Installs the factory every table opened afterwards uses (replacing the
// current one); an empty function leaves tables without an index.
void setTableIndexFactory(TableIndexFactory factory);
// Back to the default factory, the compound index.
void resetTableIndexFactory();
const TableIndexFactory& tableIndexFactory();

} // namespace brindle::data
