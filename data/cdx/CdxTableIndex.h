#pragma once
// The structural compound index of a table (<table>.cdx beside the .dbf),
// plugged into the table layer through TableIndex.
//
// The catalogue's tags are named after a field and index that field alone,
// their keys built straight from the record bytes (see CdxKey.h).  Tags
// another FoxPro program added may have any key and FOR expression that
// CdxExpression.h understands (UPPER(name), STR(n)+code, DTOS(d)+code, a
// long field name of a database container, FOR !DELETED() ...), be
// descending, unique (one entry per key: the first row of it, as FoxPro
// keeps) or candidate (no second row of a key: an append or edit that
// would make one is refused, naming the table, the tag and the key, and
// nothing is written).  Every record has a key in every tag whose FOR
// condition it meets, deleted ones included, as in FoxPro; the table hides
// deleted rows as it walks an order.
//
// A tag this program cannot keep up to date (an expression it does not
// understand, a collation other than MACHINE, keys that do not match what
// it builds from the rows) never keeps the table from being read: the table
// opens, its other tags work, that tag can still be walked, and every
// change of the table is refused with a message naming the table, the tag
// and its expression (see writeRefusal), so no tag is ever left stale.
//
// Opening checks the index against its table: a missing index file (when the
// table's header says it has one), a damaged file (see CdxFile.h; what a
// dead lane left is mended, not reported), or two tags of one name gives a
// DataError that names the index file and the table and says a re-index
// rebuilds the index; one this program synced and noted (see
// CdxFile::syncedStamp) whose tags can still be read is taken for what a
// power cut left of a sync of its pages and has its tags built again from
// the table by a shared opener instead, which logs it.  An index that
// knows more records than the table has
// (after a power cut the disk may keep index pages without the rows they
// name) has its tags built again from the table by the opener, under the
// table's header lock, and a warning is logged.  Shared opens fail at once; an exclusive open (which pack, zap and
// the re-index use) defers the error to the first use of the index, so that
// rebuilding it stays possible.
//
// An index that knows fewer records than the table has (a lane stopped
// between storing rows and keying them, or a program that does not keep the
// index appended them) is brought up to date by whoever finds it: the opener,
// under the table's header lock, or the next append, under the index lock;
// the rows' keys are added from the table file and a warning is logged (a
// record among them that is not a row is refused, and nothing is keyed).
#include "data/TableIndex.h"
#include "data/cdx/CdxExpression.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxKey.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::data::cdx {

// The factory tables use by default.
std::unique_ptr<TableIndex> openCompoundIndex(const TableIndexContext& ctx);

// The .cdx file that belongs to a table file (same name, extension in any
// letter case); for a missing file the name with ".cdx" in the table's case.
// A folder of that name is no index file: exists is false and folder, when
// given, true.
std::string indexPathFor(const std::string& tablePath, bool* exists = nullptr, bool* folder = nullptr);

class CdxTableIndex : public TableIndex {
public:
    CdxTableIndex(const TableIndexContext& ctx, const std::string& indexPath, bool create);
    ~CdxTableIndex() override;

    std::unique_ptr<AppendScope> beginAppend(uint32_t recno) override;
    void recordAppended(uint32_t recno, const uint8_t* record) override;
    void recordChanging(uint32_t recno, const uint8_t* oldRecord, const uint8_t* newRecord) override;
    void recordChanged(uint32_t recno, const uint8_t* oldRecord, const uint8_t* newRecord) override;
    std::optional<std::string> writeRefusal() override;
    // The look at the ends of every tag that a change of the keys makes
    // first (CdxFile::checkEnds), made alone under a read lock: DataError
    // when the index cannot take a change.
    void checkTagEnds();
    bool changeNeedsHeaderLock(const uint8_t* oldRecord, const uint8_t* newRecord) override;
    // Whether a change of a record from oldRecord to newRecord changes any
    // key (true when the index is unusable: the full step reports it).  A
    // change that does not may be written without recordChanging and
    // recordChanged (a batch of rows, see data/RowBatch.h).
    bool keysChange(const uint8_t* oldRecord, const uint8_t* newRecord);
    // Whether any new row may be keyed without a check first (no candidate
    // tag, the index usable): a batch of appended rows is then keyed
    // together by recordsAppended, in one write of the index.
    bool admitsAnyRow();
    // recordAppended for count rows from first on, held one after another
    // in rows (length bytes each).
    void recordsAppended(uint32_t first, uint32_t count, const uint8_t* rows, size_t length);
    std::optional<std::vector<uint32_t>> recordsWithKey(const std::string& fieldName, const QVariant& value,
                                                        bool partial) override;
    std::optional<std::vector<uint32_t>> recordsStartingWith(const std::string& fieldName, const QVariant& value,
                                                             size_t atMost) override;
    std::optional<std::vector<std::vector<uint32_t>>> recordsWithKeys(const std::string& fieldName,
                                                                      const std::vector<QVariant>& values) override;
    void rebuild(const RecordLayout& layout, const RecordSource& records) override;
    std::unique_ptr<RowOrder> order(const std::string& tag,
        std::function<const uint8_t*(uint32_t recno)> readRecord) override;

    // Tag maintenance for the re-index utility: drop each named tag and add
    // it again on the field of the same name, from the records.  The other
    // tags are built again on their own definitions when the index knew
    // another number of records than the table has (a tag this program
    // cannot keep is left as it is), and with allTags set always.  Works on
    // a damaged file too (it is
    // started afresh, keeping the other tags whose definitions could be read
    // and kept; one that cannot be kept is lost, and a warning logged).
    void reindexTags(const std::vector<std::string>& tags, const RecordSource& records, bool allTags = false);
    // Adds (or replaces) one tag on a field; deletes one tag.
    void addTag(const std::string& tag, const std::string& fieldName, bool descending, const RecordSource& records);
    // Adds (or replaces) a tag on any expression this program can keep:
    // definition gives the name, the key and FOR expressions, descending,
    // the options (unique, candidate) and the key length (0: the
    // expression's own).  DataError naming the table and tag when the
    // expression cannot be kept.
    void addTag(const TagInfo& definition, const RecordSource& records);
    bool deleteTag(const std::string& tag);
    std::vector<std::string> tagNames();
    // An ascending tag on exactly this field, for a locate that can seek
    // instead of reading every row; empty when there is none.
    std::string tagForField(const std::string& fieldName);

    // Checks the index against the table's record count; the problem found,
    // or nothing.  With waitForWriters the count is read again under the
    // table's header lock, which a lane holds between writing a record and
    // adding its keys (not needed when the table is open exclusively).
    std::optional<std::string> validate(uint32_t tableRecords, bool waitForWriters);
    void setProblem(std::string problem) { problem_ = std::move(problem); }
    // Builds every tag again in place from the table, as a lane does with an
    // index a power cut tore, while the other lanes keep working: under the
    // table's header lock (appends wait meanwhile) and the index's write
    // lock, in one change, and logs it naming why.  False when a tag cannot
    // be kept or another lane kept the table's header lock beyond the wait.
    bool rebuildFromTable(const std::string& why);

    void setLockWait(int milliseconds) override { file_->setLockWait(milliseconds); }

    CdxFile& file() { return *file_; }
    std::optional<uint64_t> writesMade() const override { return file_->writes(); }
    // The table's code page, in which search text is encoded.
    const dbf::TextCodec& codec() const { return *codec_; }
    const std::string& tableName() const { return tableName_; }

    // For tests of a lane killed half way: called when an appended record
    // is in the table (and counted) but before its keys are added.
    static inline std::function<void(uint32_t recno)> beforeAppendKeys;

    // A tag of the file with what keeps it: its compiled key and FOR
    // expressions, or why this program cannot keep it.
    struct BoundTag {
        std::string name;
        std::string keyExpr, forExpr;
        int field = -1;   // the field the key is alone (FOR condition or not), else -1
        KeySpec spec;
        std::shared_ptr<const IndexExpression> key;         // null when not kept
        std::shared_ptr<const IndexExpression> condition;   // FOR; null when none
        bool descending = false;
        bool unique = false;
        bool candidate = false;
        std::string refusal;   // why the tag cannot be kept; empty when it can

        bool kept() const { return refusal.empty(); }
        // Whether the tag holds record (its FOR condition), and then its key
        // (spec.length bytes) in key.  Only for kept tags.
        bool entryFor(const uint8_t* record, std::string& key) const;
        // A tag a search on field alone can use: kept, on that field alone,
        // every row in it once.
        bool servesField(int fieldIndex) const
        {
            return kept() && field == fieldIndex && !condition && !unique;
        }
    };
    // Tag bindings for the file's current tags (under a lock).
    const std::vector<BoundTag>& bound();
    const RecordLayout& layout() const { return layout_; }
    // The key text of a tag's key, for messages (a number, a date, the text
    // without its trailing blanks, "null").
    std::string keyText(const BoundTag& tag, const std::string& key) const;

private:
    friend class CdxAppendScope;
    void checkUsable() const;
    // The refusal of writeRefusal for the bindings as they are (under a lock).
    std::optional<std::string> refusalOfBound();
    // Binds one tag definition to the layout: compiles its expressions.
    BoundTag bind(const TagInfo& tag);
    ExpressionContext expressionContext(bool withLongNames);
    // The trail byte of a key expression (a blank for text).
    uint8_t trailOf(const std::string& keyExpr);
    // Checks the first and last entries of the tags another program may
    // have built against the rows they name (under a read lock); a tag
    // whose keys are not the ones this program builds is not kept.
    void compareSampleKeys(uint32_t tableRecords);
    // Whether a tag lacks the key of a row after the last stamp the disk
    // held whole (CdxFile::syncedStamp) up to upTo, or the pages on a row's
    // way show damage (under a read lock): what a power cut leaves of an
    // index that the disk took only part of.  At most the last
    // kMostRowsAfterSync rows are looked at, and as many of the rows after
    // upTo up to the table's rows, whose keys a tag must not hold yet.
    bool tornSinceSync(uint32_t upTo, uint32_t rows);
    static constexpr uint32_t kMostRowsAfterSync = 4096;
    // Before a change of the keys (under a lock): the ends of every tag,
    // where walks start, are read and checked (CdxFile::checkEnds).
    void checkEnds();
    // Refuses a candidate key another row already has (under a lock):
    // DataError naming the table, the tag and the key.
    void refuseTakenCandidateKey(const BoundTag& tag, const std::string& key, uint32_t recno);
    // Whether the keys of a tag start with the null byte: as its header's
    // null option says, or in a tag this program built before it set the
    // option, as its key length says (see CdxKey.h).
    static NullByte nullByteOf(const TagInfo& tag, const IndexExpression& key);
    // A definition for building a bound tag again (keeps the header page;
    // sets the null option when the keys have the null byte).
    static TagInfo definitionOf(const TagInfo& tag, const BoundTag& bound);
    // The definition a tag is built (again) with, and its binding to build
    // the keys by: keys with the null byte are built as FoxPro builds them.
    std::pair<TagInfo, BoundTag> forBuilding(const TagInfo& tag);
    // Records from..to (as far as the table has them) read from the table
    // file; recordCount is the table's count.
    RecordSource tableRecords(uint32_t from, uint32_t to);
    // The file's mender (see CdxFile::Mender).
    void mend(const std::vector<uint32_t>& stale, bool rebuildAll);
    // The keys of each stale record brought up to date from the record.
    void mendChanges(const std::vector<uint32_t>& stale);
    // validate() once; DataError when the index is damaged.
    std::optional<std::string> validateOnce(uint32_t tableRecords, bool waitForWriters);
    // At the open, an index found damaged that this program synced and
    // noted (a power cut tore a sync of it) and whose tags can still be read
    // is built again from the table, under the table's header lock, and the
    // mend logged; false when it cannot be.
    bool rebuildDamaged(const std::string& why);
    // Under a write transaction: builds every tag again in place from the
    // table's records (damage, saying why, when a tag cannot be kept);
    // returns the records keyed.
    uint32_t rebuildInPlace(const std::string& why);
    // Under a write transaction: keys the records after the index's stamp up
    // to upTo (a lane stopped between storing them and keying them) and
    // stamps upTo.
    void catchUp(uint32_t upTo);
    // Adds the keys of one record to every tag.
    void insertKeys(uint32_t recno, const uint8_t* record);
    bool keysDiffer(const uint8_t* oldRecord, const uint8_t* newRecord);
    const BoundTag* ascendingTagOn(const std::string& fieldName);   // under a lock
    std::vector<std::pair<std::string, uint32_t>> collect(const BoundTag& tag, const RecordSource& records) const;
    // Whether the tag holds an entry of this key (any record).
    bool holdsKey(int tag, const std::string& key);

    std::string tableName_;
    std::string tablePath_;
    RecordLayout layout_;
    std::unique_ptr<CdxFile> file_;
    std::vector<BoundTag> bound_;
    uint64_t boundGeneration_ = ~0ull;
    std::string problem_;
    const dbf::TextCodec* codec_ = nullptr;
    int tableFd_ = -1;   // the table file, for mending keys from its records
    // Long field names of a database container, read when an expression
    // first needs them.
    std::optional<std::vector<std::string>> longNames_;
    std::map<std::string, uint8_t> trails_;
    // Tags whose sampled keys did not match their rows, and why.
    std::map<std::string, std::string> mismatched_;
};

// The records of an open table as a rebuild reads them (through goTo, so the
// table's current row moves); valid while the table stays open.
RecordSource recordsOf(Table& table);

// Re-index utility entry point: opens the table exclusively, and for each
// tag in order deletes it and adds it again on the field of that name
// (creating the index file when it is missing); with allTags set, every
// other tag it can keep is built again on its own definition too (see
// reindexTags).  DataError on failure.
void reindexTable(const QString& folder, const QString& table, const QStringList& tags, bool allTags = false);

} // namespace brindle::data::cdx
