#pragma once
// The structural compound index of a table (<table>.cdx beside the .dbf),
// plugged into the table layer through TableIndex.
//
// Tags are named after a field and index that field alone; their keys are
// built straight from the record bytes (see CdxKey.h).  Every record has a
// key in every tag, deleted ones included, as in FoxPro; the table hides
// deleted rows as it walks an order.
//
// Opening checks the index against its table: a missing index file (when the
// table's header says it has one), a damaged file (see CdxFile.h; what a
// dead lane left is mended, not reported), a tag whose expression is not a
// field of the table, two tags of one name, or an index that knows more
// records than the table has, gives a DataError that names the table and
// says a re-index rebuilds the index.  Shared opens fail at once; an
// exclusive open (which pack, zap and the re-index use) defers the error to
// the first use of the index, so that rebuilding it stays possible.
//
// An index that knows fewer records than the table has (a lane stopped
// between storing rows and keying them, or a program that does not keep the
// index appended them) is brought up to date by whoever finds it: the opener,
// under the table's header lock, or the next append, under the index lock;
// the rows' keys are added from the table file and a warning is logged.
#include "data/TableIndex.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxKey.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::data::cdx {

// The factory tables use by default.
std::unique_ptr<TableIndex> openCompoundIndex(const TableIndexContext& ctx);

// The .cdx file that belongs to a table file (same name, extension in any
// letter case); for a missing file the name with ".cdx" in the table's case.
std::string indexPathFor(const std::string& tablePath, bool* exists = nullptr);

class CdxTableIndex : public TableIndex {
public:
    CdxTableIndex(const TableIndexContext& ctx, const std::string& indexPath, bool create);
    ~CdxTableIndex() override;

    std::unique_ptr<AppendScope> beginAppend() override;
    void recordAppended(uint32_t recno, const uint8_t* record) override;
    void recordChanging(uint32_t recno, const uint8_t* oldRecord, const uint8_t* newRecord) override;
    void recordChanged(uint32_t recno, const uint8_t* oldRecord, const uint8_t* newRecord) override;
    std::optional<std::vector<uint32_t>> recordsWithKey(const std::string& fieldName, const QVariant& value,
                                                        bool partial) override;
    void rebuild(const RecordLayout& layout, const RecordSource& records) override;
    std::unique_ptr<RowOrder> order(const std::string& tag,
        std::function<const uint8_t*(uint32_t recno)> readRecord) override;

    // Tag maintenance for the re-index utility: drop each named tag and add
    // it again on the field of the same name, from the records.  Works on a
    // damaged file too (it is started afresh, keeping the other tags whose
    // definitions could be read).
    void reindexTags(const std::vector<std::string>& tags, const RecordSource& records);
    // Adds (or replaces) one tag on a field; deletes one tag.
    void addTag(const std::string& tag, const std::string& fieldName, bool descending, const RecordSource& records);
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

    void setLockWait(int milliseconds) override { file_->setLockWait(milliseconds); }

    CdxFile& file() { return *file_; }
    // The table's code page, in which search text is encoded.
    const dbf::TextCodec& codec() const { return *codec_; }
    const std::string& tableName() const { return tableName_; }

    // For tests of a lane killed half way: called when an appended record
    // is in the table (and counted) but before its keys are added.
    static inline std::function<void(uint32_t recno)> beforeAppendKeys;

    struct BoundTag {
        std::string name;
        int field = -1;
        KeySpec spec;
    };
    // Tag bindings for the file's current tags (under a lock).
    const std::vector<BoundTag>& bound();
    const RecordLayout& layout() const { return layout_; }

private:
    void checkUsable() const;
    // Records from..to (as far as the table has them) read from the table
    // file; recordCount is the table's count.
    RecordSource tableRecords(uint32_t from, uint32_t to);
    // The file's mender (see CdxFile::Mender).
    void mend(const std::vector<uint32_t>& stale, bool rebuildAll);
    // Under a write transaction: keys the records after the index's stamp up
    // to upTo (a lane stopped between storing them and keying them) and
    // stamps upTo.
    void catchUp(uint32_t upTo);
    // Adds the keys of one record to every tag.
    void insertKeys(uint32_t recno, const uint8_t* record);
    bool keysDiffer(const uint8_t* oldRecord, const uint8_t* newRecord);
    const BoundTag* ascendingTagOn(const std::string& fieldName);   // under a lock
    std::vector<std::pair<std::string, uint32_t>> collect(const BoundTag& tag, const RecordSource& records) const;

    std::string tableName_;
    std::string tablePath_;
    RecordLayout layout_;
    std::unique_ptr<CdxFile> file_;
    std::vector<BoundTag> bound_;
    uint64_t boundGeneration_ = ~0ull;
    std::string problem_;
    const dbf::TextCodec* codec_ = nullptr;
    int tableFd_ = -1;   // the table file, for mending keys from its records
};

// The records of an open table as a rebuild reads them (through goTo, so the
// table's current row moves); valid while the table stays open.
RecordSource recordsOf(Table& table);

// Re-index utility entry point: opens the table exclusively, and for each
// tag in order deletes it and adds it again on the field of that name
// (creating the index file when it is missing).  DataError on failure.
void reindexTable(const QString& folder, const QString& table, const QStringList& tags);

} // namespace brindle::data::cdx
