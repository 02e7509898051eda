#pragma once
// A list screen's rows read a screenful at a time along an index tag: the
// list a statement "... ORDER BY <field>" would give, without listing every
// row that matches.  The walk starts at one end of the field's tag and reads
// only the rows it needs to fill the screen; each later page starts from
// where the last one stopped (the key and record number of the last entry
// met, the seam), so a page the grid asks for as it scrolls continues the
// list.
//
// Each row the table held when the list began is listed once while it
// matches, wherever another lane moves its key while the list scrolls: the
// record numbers listed are kept, and a walk passes over them (a listed row
// whose key moved ahead of the seam is not listed again); when the table
// or its index changed since the last page, the entries behind the seam are
// looked at again first, and a matching row not listed yet (its key moved
// behind the seam) is listed at the head of the new page.  Rows other lanes
// add are listed when the walk meets them ahead of the seam, never behind
// it, so a page never lists a row among those shown already.
//
//   TagWalk w;
//   w.orderField = "MATCODE";
//   w.descending = true;
//   w.keyLike = "%AB%";                        // UPPER(MATCODE) LIKE UPPER('%AB%')
//   w.rowTest = [](const data::Table& t) { return t.field("COYCODE").asInteger() == 1; };
//   TagPages pages(dataFolder, "Materials");
//   if (pages.start(w, rows, 64))              // rows: the screen's RecordList
//       ...                                    // else the table has no tag for the walk
//   while (pages.canFetchMore()) pages.fetchMore(64);
//
// A condition on the order field is tested on the tag's keys; one on
// another field (within, and each field that must hold a text exactly) on
// that field's tag when it has one (all its keys once for the list), or
// else on the row; the rest (rowTest) on the rows themselves, read through
// the table's guarded read.  When a within field without a tag leaves a
// page unfilled after some reads (a text few rows hold), the field's values
// of every record are read in one pass in record order, reading ahead, and
// kept for the lists that follow (the next keystrokes): a list then reads
// only the rows whose values match.  Kept values serve while the table's
// change mark stays (rows other lanes append are read on; a row another
// lane changes moves the mark and the pass is made again).  Text is
// compared as the statements compare it: UPPER(field) LIKE UPPER(pattern),
// "%" any run of characters, "_" one character, the value without its
// trailing blanks.  Rows come in the tag's order: by the field's bytes,
// rows of one key in record order (from the last record back when
// descending).  Deleted rows are never listed.
//
// When the tags and kept values leave few records that may match (a
// supplier's items, a text no row holds), those records are read and put
// in order at once instead of walking the whole tag to find them.  Each
// field that must hold a text exactly is looked up on its tag's one key.
//
// A list ordered by a text field without a tag is walked the same way over
// that field's kept values: they are read in one pass and put in the
// statement's order once (by the value's text, rows of one value in record
// order), kept with them for the next lists; when the values are read
// again the records whose values changed are put in their places, the
// others keep theirs.  A list then reads only the rows it tests for
// conditions its kept values and tags do not answer.
//
// Failures of the reads throw data::DataError.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindle::data {
class KeptValues;
class Table;
}

namespace brindle::stock {

class RecordList;

// How a list walks its table.
struct TagWalk {
    QString orderField;                               // a field with a tag of its own
    bool descending = false;
    std::optional<QString> keyLike;                   // on the order field
    QString withinField;                              // another field, or empty
    QString withinLike;                               // its pattern
    // Fields that hold these texts (without their trailing blanks) exactly.
    std::vector<std::pair<QString, QString>> equalFields;
    std::function<bool(const data::Table&)> rowTest;  // on the row; null: every row
};

// UPPER(value) LIKE UPPER(pattern) as the statements have it.
bool likeMatches(const QString& value, const QString& pattern);

class TagPages {
public:
    TagPages(QString dataFolder, QString table);
    ~TagPages();
    TagPages(const TagPages&) = delete;
    TagPages& operator=(const TagPages&) = delete;

    // Whether the table has the tag a walk needs, or its order field is a
    // text field to keep the values of.
    bool serves(const TagWalk& walk);
    // Starts a new list in rows (emptied first) with its first rows; false,
    // with nothing done, when the table has not the tag the walk needs.
    bool start(TagWalk walk, RecordList& rows, int first);
    // Stops walking (a list the screen listed another way).
    void stop();
    bool active() const { return rows_ != nullptr; }
    // Whether rows may follow those listed.
    bool canFetchMore() const { return rows_ && !atEnd_; }
    // Adds the next rows (at most n) to the list; how many were added.
    int fetchMore(int n);

    // Starts reading aside the kept values of those fields without a tag
    // (the searches a list may run over them) unless they are kept already
    // and need only a few rows: the first keystroke then finds them read,
    // or waits only for what is left.  Does nothing on a failure (the list
    // meets it when it reads).
    void readAhead(const QStringList& fields);
    // Waits for the values read aside.
    void awaitReadAhead();

    // Rows read from the table since the pages were made.
    uint64_t rowsRead() const { return rowsRead_; }

private:
    data::Table& table();
    int walk(int n);
    // A page of a list walked over records put in its order: the kept
    // values of an order field without a tag, or the few records the tags
    // and kept values leave.
    struct KeptOrder;
    int walkKept(int n, bool changed, const KeptOrder& order);
    // Whether the tags and kept values leave few records to order.
    bool fewLeft() const;
    // Those records in the list's order (read from the table).
    std::unique_ptr<KeptOrder> fewInOrder();
    // Whether record recno is listed: the tests the kept values and tags
    // did not answer (known: they answered for it), on the row.
    bool rowHolds(uint32_t recno, bool known);
    // Per record number: listed, or read and found not to match.
    enum class Met : uint8_t { No, Listed, Refused };
    Met metAs(uint32_t recno) const;
    void note(uint32_t recno, Met m);
    // The kept values of a field, brought up to the table's rows.
    data::KeptValues& keptValues(const QString& field);
    // The kept values of the order field and its records in the list's
    // order.
    const KeptOrder& keptOrder();
    // Whether the kept values the list's conditions or order were taken
    // from moved since (read again: another program's write moves no mark).
    bool keptMoved();
    // The records whose tags (and kept values) say they may match: known_.
    void findKnown(bool withColumn);

    QString dataFolder_;
    QString tableName_;
    std::unique_ptr<data::Table> table_;
    std::pair<uint64_t, uint64_t> tableFile_;   // the file table_ opened (device, inode)
    TagWalk walk_;
    RecordList* rows_ = nullptr;
    bool atEnd_ = true;
    std::optional<std::pair<std::string, uint32_t>> seek_;   // the last entry met
    std::vector<Met> met_;
    uint32_t startCount_ = 0;                                // rows when the list began
    // The table's change mark and its index's change counter at the last page.
    std::optional<uint32_t> mark_;
    uint32_t indexCounter_ = 0;
    // Per record number, whether the conditions known_ covers hold (records
    // past its end are tested on the row); empty: none covered.
    std::optional<std::vector<bool>> known_;
    bool withinKnown_ = false;                               // the within field's test in known_
    // The generation of the kept values known_ took the within field's test
    // from, and of those the last page's order was made of (none: not
    // taken from kept values).
    std::optional<uint64_t> withinKept_;
    std::optional<uint64_t> orderKept_;
    std::vector<bool> equalKnown_;                           // each equal field's
    int withinColumn_ = -1;                                  // the within field without a tag
    std::vector<int> equalColumns_;
    std::map<QString, std::shared_ptr<data::KeptValues>> kept_;   // by field, shared with other lists
    std::map<std::pair<QString, bool>, std::unique_ptr<KeptOrder>> orders_;   // by field and direction
    bool tagged_ = true;                                     // the order field has a tag
    std::unique_ptr<KeptOrder> few_;                         // the list's few records, when ordered so
    uint64_t rowsRead_ = 0;
};

} // namespace brindle::stock
