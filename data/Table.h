#pragma once
// The dataset the forms work with: one FoxPro-format table (DBF with its
// FPT memo file) opened shared or exclusive in the data folder.
//
//   Table t;
//   t.open(folder, "Materials", OpenMode::Shared);
//   for (t.first(); !t.eof(); t.next())
//       total += t.field("MATPRICE").asFloat();
//   if (t.locate({"MATCODE"}, {"ABCD"})) {
//       t.edit();
//       t.field("NOITEMS").setFloat(t.field("NOITEMS").asFloat() - 1);
//       t.post();
//   }
//
// Rows are read from the file as they are needed (a block at a time while
// walking through the file).  What other lanes write shows without refresh():
//   - a row is always read whole, never half written by another lane: the
//     read holds a shared lock on the rows' lock bytes, which a writer's
//     record lock excludes (a row whose lock another lane holds, say while
//     it is edited, is taken once two reads of it agree);
//   - rows read ahead are dropped as soon as another lane changes any row
//     of the table: every change of an existing row raises a change mark in
//     the table's header (bytes 24..27, reserved and ignored by FoxPro),
//     which a reader checks in memory before it uses a row read ahead.  The
//     mark lives in the file's first page, which the lanes of one machine
//     map and share;
//   - a table on a file system other machines may share (NFS, SMB/CIFS,
//     FUSE ..., see platform/FileSystemKind.h) relies on no mapping, which
//     a share does not keep coherent between machines: nothing is read
//     ahead, every row is read from the file under its lock (so it shows
//     what a lane on another machine wrote before it let its lock go), the
//     count is read again under a lock, and the change mark and the
//     memo-end note are read and raised in the file under a lock of their
//     own (kMarkLockOffset), so two machines' raises both count;
//   - seek, locate and a tag walk that meet a record beyond the count read
//     so far read the header again, so they find rows other lanes appended;
//     a natural-order walk stops at the count read at open or refresh().
// The rows another FoxPro program wrote read as ours do; its index tags may
// be on expressions (see cdx/CdxTableIndex.h).
// Deleted rows are hidden unless setShowDeleted(true).  Text goes in and out as QString and is converted
// from and to the table's code page (Windows-1252 unless the header names
// another one).  Every failure throws DataError with a message naming the
// table or field.
//
// Navigation follows the current order: natural record order by default, or
// an index tag chosen with setOrder() when the table has a structural index
// (see TableIndex.h).  As with the forms' datasets, next() on the last row
// sets eof() and stays on that row, prior() on the first sets bof(); an empty
// view has both set and recNo() 0.
#include "data/DataError.h"
#include "data/RecordLayout.h"
#include "data/TableIndex.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::data {

class Table;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;   // text values match when the field starts with them
};

// A position to come back to; valid while the table stays open.
struct Bookmark {
    uint32_t recno = 0;
    bool isValid() const { return recno != 0; }
};

enum class TableState { Inactive, Browse, Edit, Append };

// What Table::postIfAbsent did.
enum class KeyedAppend {
    Added,   // the row was added; the table is on it
    Found,   // a row with the key was there already; nothing was added and the table is on that row
    Full,    // (postIfAbsentWithin only) the row's group holds its most rows; nothing was added
};

// A cap for Table::postIfAbsentWithin on the rows of one group: the live
// rows holding the new row's values in every one of fields (compared as
// keys are, as stored).
struct GroupLimit {
    QStringList fields;     // e.g. {"COYCODE", "STKLINE"}: the rows of one company's line
    uint32_t maxRows = 0;   // at least 1
};

// One column for createTable and addColumns.
struct ColumnDef {
    std::string name;                       // at most 10 characters
    FieldType type = FieldType::Character;
    int length = 0;                         // characters / digits; fixed types ignore it
    int decimals = 0;
    bool nullable = false;
    bool autoIncrement = false;             // Integer only: numbered on append
    bool binary = false;                    // no code page translation (Character, Memo, Varchar)
    bool unicode = false;                   // nvarchar(n): see ColumnDef::nvarchar
    QVariant defaultValue;                  // written into every existing row by addColumns

    static ColumnDef character(std::string name, int length);
    static ColumnDef numeric(std::string name, int length, int decimals);
    static ColumnDef floating(std::string name, int length, int decimals);
    static ColumnDef integer(std::string name);
    static ColumnDef autoInc(std::string name);
    static ColumnDef doubleValue(std::string name, int decimals = 0);
    static ColumnDef currency(std::string name);
    static ColumnDef date(std::string name);
    static ColumnDef dateTime(std::string name);
    static ColumnDef logical(std::string name);
    static ColumnDef memo(std::string name);
    static ColumnDef blob(std::string name);
    static ColumnDef varchar(std::string name, int length);
    static ColumnDef varbinary(std::string name, int length);
    // Unicode text of up to n characters.  Stored as a memo field marked
    // binary (no code page translation) whose bytes are UTF-8: FoxPro has no
    // Unicode column type, a binary memo keeps any script whole whatever its
    // length in bytes, and other FoxPro tools read it as a binary memo.  A
    // plain character column found in its place is read as ordinary text,
    // and a binary memo whose bytes are not UTF-8 as text in the table's
    // code page.
    static ColumnDef nvarchar(std::string name, int length);
};

// Access to one field of the current record.  Getters read the record the
// table is on (the edit buffer while editing); setters need edit() or
// append().  A null value reads as empty text, 0, an invalid date or false;
// isNull() tells.  Character fields read back without trailing blanks.
//
// A value is stored as given or refused, never changed to fit: a setter
// throws DataError naming the table, the field and the value, and leaves
// the field as it was, for
//   - text longer than a character, varchar or varbinary column (in the
//     table's code page; blanks beyond the width read back the same and
//     are dropped).  A caller that means to keep the start of a longer
//     text asks for it with setStringCut();
//   - a number that is not finite (NaN, infinity), whatever the column;
//   - a number whose digits do not fit a numeric column's width once
//     rounded to its decimals (N(5,2) holds -9.99 to 99.99; 12.345 is
//     stored as 12.35, as FoxPro rounds it), a number outside 32 bits for
//     an integer column or outside the currency range for a currency one.
// Every number column rounds to what it holds (a numeric or float column
// to its decimals, an integer column to a whole number, a currency column
// to four decimals) by one rule: an exact half away from zero, the number
// taken as the shortest decimal that reads back as it.  0.125 is stored in
// N(8,2) as 0.13, -0.125 as -0.13, 2.5 in N(5,0) or an integer column as 3,
// 0.00005 in a currency column as 0.0001: as money is rounded everywhere.
// Unicode text columns (binary memos) carry no width in the file; their
// width is the catalogue's (data/catalogue), which the entry boxes keep.
class Field {
public:
    Field(Table* table, int index) : table_(table), index_(index) {}

    const FieldDesc& desc() const;
    QString name() const;

    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDate asDate() const;           // invalid QDate for an empty date
    QDateTime asDateTime() const;   // invalid QDateTime for an empty value
    bool asBoolean() const;
    QByteArray asBytes() const;     // raw stored bytes (memo/blob contents for memo types)
    bool isNull() const;
    QVariant value() const;         // typed: QString, qint64, double, QDate, QDateTime, bool, QByteArray; null QVariant when null

    void setString(const QString& text);
    // The same, keeping the first characters that fit a text column, for a
    // text the system makes that is documented to be cut to its column
    // (never text a person typed).  Other columns as setString().
    void setStringCut(const QString& text);
    void setInteger(qint64 value);
    void setFloat(double value);
    void setDate(const QDate& date);
    void setDateTime(const QDateTime& when);
    void setBoolean(bool value);
    void setBytes(const QByteArray& bytes);
    void clear();                   // null when the column is nullable, else blank
    void setValue(const QVariant& value);   // by the variant's type; null variant = clear()

private:
    void putString(const QString& text, bool cut);

    Table* table_;
    int index_;
};

class Table {
public:
    Table();
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Finds <name>.dbf in folder without regard to letter case; name may
    // carry the extension.  Shared open fails while another holder has the
    // table exclusively, exclusive open fails while anyone else has it open.
    // A record whose deleted flag is neither a blank nor '*' is no row but
    // damage (the zeros of a file grown where no row was written): the open
    // looks at the first and last records and refuses the table when one is
    // such (naming the file and the first record of the damaged run at the
    // end, found in a few reads however many the header counts), and every
    // read refuses any other such record it meets, naming it.
    void open(const QString& folder, const QString& name, OpenMode mode = OpenMode::Shared);
    // Cancels a pending edit and releases the files and every lock.
    void close();
    bool isOpen() const;

    QString tableName() const;      // as asked for, without extension
    QString filePath() const;       // the .dbf file found
    OpenMode mode() const;
    const RecordLayout& structure() const;
    int fieldIndex(const QString& name) const;   // -1 when absent; letter case ignored
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    Field field(const QString& name);            // DataError naming table and field when absent
    Field field(int index);
    // The same for reading, e.g. inside a filter; setters still need edit().
    Field field(const QString& name) const { return const_cast<Table*>(this)->field(name); }
    Field field(int index) const { return const_cast<Table*>(this)->field(index); }
    // Record count as last read from the header (at open, refresh, or by a
    // call that met a record beyond it), deleted rows included.
    uint32_t recordCount() const;

    // Navigation in the current order, skipping hidden rows.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    uint32_t recNo() const;         // 0 when on no record
    void goTo(uint32_t recno);      // any record 1..recordCount(), hidden or not
    // Puts the table on no record (eof and bof), reading nothing: a later
    // seek that finds nothing then has no record to go back to and read.
    void leaveRecord();
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& bookmark);
    bool isDeleted() const;

    // From the first row of the current order: the first visible row whose
    // fields match the values.  Stays put and returns false when none does.
    // In natural order, a locate on one field without case folding asks an
    // ascending tag on that field (when the index has one) for the rows to
    // look at, instead of reading every row.
    bool locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options = {});
    // Every visible row whose field matches the value as a locate matches
    // it, in record order whatever the order, with the table on it while
    // visit reads it (visit must not move the table).  An ascending tag on
    // the field gives the rows in one look-up, and each run of neighbouring
    // rows is read in one block under one lock; without such a tag every row
    // is read in the current order.  Rows other lanes appended count.
    // Afterwards the table is on the last row visited (where it was when
    // none).
    void forEachEqual(const QString& fieldName, const QVariant& value, const std::function<void(const Table&)>& visit);
    // forEachEqual for several values of one field at once (a list of codes
    // looked up together): every visible row whose field matches any of
    // values, each once, in record order, visit told the position in values
    // of the first value it matches.  An ascending tag on the field gives
    // the rows of all the values in one look-up of the index, and rows a
    // little apart are read together in one read under one lock, the rows
    // between them with them (the rows of the block as forEachEqual reads
    // a run); without such a tag every row is read once.  Afterwards the
    // table is on the last row visited (where it was when none).
    void forEachEqualIn(const QString& fieldName, const QVariantList& values,
        const std::function<void(const Table&, qsizetype value)>& visit);

    void setFilter(std::function<bool(const Table&)> filter);
    void clearFilter();
    void setShowDeleted(bool show);
    bool showDeleted() const;

    // Orders.  setOrder("") is natural order; a tag name needs the table's
    // structural index.  seek and ranges need an index order; seek reads the
    // record it finds from the file, so it shows other lanes' changes at once.
    void setOrder(const QString& tag);
    QString orderName() const;
    bool seek(const QVariantList& key, SeekMode mode = SeekMode::Exact);
    void setRange(const QVariantList& low, const QVariantList& high);
    void clearRange();
    TableIndex* index() const;

    // Editing.  edit() locks the current record (waiting briefly for another
    // lane's lock) and re-reads it; a row deleted meanwhile by another lane
    // (or any deleted row, unless deleted rows are shown) is not edited:
    // DataError naming the table and record.  post() writes it and unlocks;
    // cancel() drops the changes.  append() starts a blank record that post() adds at
    // the end of the file.  deleteRecord() and recall() write at once.
    // Every change is refused with a DataError, nothing written, when the
    // table's index has a tag this program cannot keep up to date (the
    // message names the table, the tag and its expression), and a post()
    // that would give a candidate tag's key a second row is refused naming
    // the table, the tag and the key; the row then stays pending (cancel()
    // it, or change it and post() again).  So is every change, with the
    // words a read would give and the record, when a row written since the
    // last flush is one a read refuses (not a row, or naming a memo value
    // that runs past the end of the memo file), and an edit, delete, recall
    // or counter raise of a row a read refuses that way.
    TableState state() const;
    void append();
    void edit();
    // goTo(recno) and edit() in one step that reads the row once, under its
    // lock: false (nothing locked, the table on the row as read) when the
    // row is deleted, whether or not deleted rows are shown.
    bool editAt(uint32_t recno);
    void post();
    void cancel();
    void deleteRecord();
    void recall();

    // The look-up-and-append: adds the row started with append() only when
    // no row of the table that is not deleted has the same values in
    // keyFields, compared as stored (text with its letter case and padding
    // blanks), in one step that no other lane's append can split.
    //
    //   t.append();
    //   t.field("MATCODE").setString(code);
    //   t.field("COYCODE").setInteger(coy);
    //   t.field("MATDESC").setString(description);
    //   if (t.postIfAbsent({"MATCODE", "COYCODE"}) == KeyedAppend::Found)
    //       ...   // the item exists: the table is on it, nothing was added
    //
    // The look-up and the append run under the table's header lock, which
    // every append of every lane holds (waiting up to the lock wait for it):
    // of lanes adding the same key at once, one adds it and the others find
    // its row.  The rows are looked up through a tag on exactly the first
    // key field when the index has one (ascending, no FOR condition, not
    // unique), else read one by one.  Another lane's edit that changes an
    // existing row's key is not held off by this (edits take no header
    // lock); a key no two rows may ever share wants a candidate tag, which
    // refuses such an edit too.
    //
    // Returns Added when the row was added (the table is on it) and Found
    // when a row with the key exists (the table is on that row, the new row
    // is dropped, nothing is written).  Failure is a DataError naming the
    // table: the header lock not had within the lock wait ("... it is
    // locked by another user"), a key field that does not exist or is a
    // memo, an index that refuses the row, a disk error; nothing is written
    // then and the row stays pending, to be posted again or cancelled.
    KeyedAppend postIfAbsent(const QStringList& keyFields);
    // The same step over several keys at once: the row is added only when
    // no live row shares any one of keySets (each compared as above), so a
    // row that must be new on two counts (a number and what it stands for)
    // is checked for both under the one lock.  On Found the table is on the
    // first such row, taken set by set in the order given, and *foundSet
    // (when given) is that set's index.  Fails as postIfAbsent does, and on
    // an empty list of sets.
    //
    //   const KeyedAppend r = t.postIfAbsentAny({{"COYCODE", "BTNID"}, {"COYCODE", "STKLINE"}}, &set);
    KeyedAppend postIfAbsentAny(const std::vector<QStringList>& keySets, size_t* foundSet = nullptr);
    // postIfAbsentAny with a cap on the row's group, counted under the same
    // header lock: when no row shares a key, the row is added only while
    // fewer than limit.maxRows live rows hold its values in limit.fields, so
    // lanes adding the last places at once never take the group past its
    // cap.  Full when the group is full: nothing is written, the new row is
    // dropped and the table is on one of the group's rows.  A key found
    // comes first (Found, as postIfAbsentAny), so a lane trying again after
    // its row went in hears Found, not Full.  keySets may be empty (the cap
    // alone).  Fails as postIfAbsentAny does, and on a limit with no field
    // or a maxRows of 0; nothing is written then and the row stays pending.
    //
    //   t.postIfAbsentWithin({{"COYCODE", "BTNID"}}, {{"COYCODE"}, 36}, &set)
    KeyedAppend postIfAbsentWithin(const std::vector<QStringList>& keySets, const GroupLimit& limit,
        size_t* foundSet = nullptr);

    // One new row in one step: append(), fill writes its fields, post().
    // When fill or the post fails the pending row is cancelled and the
    // failure passed on, so the table is never left in append mode.
    // Returns the new row's record number.
    uint32_t appendRow(const std::function<void(Table&)>& fill);

    // The current row changed in one step: edit() (the row locked and read
    // again), change writes its fields, post().  When change or the post
    // fails the edit is cancelled and the failure passed on, so the row is
    // never left locked in edit mode.
    void editRow(const std::function<void(Table&)>& change);

    // Re-reads the header (rows appended by others) and the current record.
    void refresh();

    // Durability.  post(), deleteRecord() and the other writes reach the
    // file at once (every other lane sees them, and a lane that dies loses
    // at most the row it was writing: memo blocks are written before the row
    // that points at them, the row before the header count that takes it in,
    // the count before the index keys), but not yet the disk, which the
    // operating system writes to a little later and in any order.
    //
    // flush() is the commit point: it returns once every change made to the
    // table so far, by this lane or another on this machine, is on the disk
    // (memo file, then index, then table file: the index synced first never
    // names a row the table's sync does not take along), and notes the
    // record count it made safe in the header.  The screens call it when a piece of work
    // is complete -- a sale with its header and every line -- before the
    // lane says it is done.  A power cut loses nothing flushed; it may lose
    // the unfinished work after the last flush.  Should the disk have kept
    // the header's new count but not all of the rows it counts (or a row
    // after the last flush only as zeros), the table opens with the rows the
    // file holds whole, as long as they include every row of the last flush
    // (more missing is reported as damage), and the first lane that opens it
    // writable sets the header's count to them, so other programs read the
    // same rows.  An index that missed keys that way is
    // brought up to date by the next lane that opens the table; one that
    // holds keys of rows the disk lost (the system may write an index page
    // before the rows it names) has its tags built again from the table by
    // that lane.  DataError when the disk refuses the data.  A pending edit
    // stays pending: post() it first.
    void flush();
    // flush() of what this handle wrote since it last flushed: its memo
    // blocks when it wrote any, its index when it wrote to it (still before
    // the rows), then the table file.  For a piece of work whose every write
    // went through this handle: a row edited without a key or memo changing
    // costs one sync of the table file.  Other lanes' and other handles'
    // changes to the memo and index are left to their own flushes.
    void flushOwnChanges();
    // flush() of several tables as one commit point (a sale's lines, header,
    // payment and float rows): each table keeps flush()'s order (memo and
    // index before its rows), but the tables' syncs run side by side, so the
    // file system takes them to the disk in one or two journal commits
    // rather than one per file.  Returns once every table is flushed; when
    // one fails, throws its DataError after every sync has ended (the others
    // are then on the disk as flush() would leave them).
    static void flushTogether(const std::vector<Table*>& tables);

    // Reads record recno whole from the file (not from rows read ahead) into
    // into (structure().recordLength bytes); rows other lanes appended are
    // found.  For readers that walk the file themselves (the SQL module).
    // DataError when there is no such record.
    void readRecord(uint32_t recno, uint8_t* into);
    // The same for up to count records from first on, read together under
    // one shared lock of their lock bytes (as a walk reads ahead).  Returns
    // the records read into into (count * recordLength bytes): fewer when
    // the table ends before them or another lane holds the lock of one of
    // them (at least record first then, read by itself), 0 when the table
    // has no record first.
    uint32_t readRecords(uint32_t first, uint32_t count, uint8_t* into);
    // The same for every record from first to last (at most the count),
    // for a reader that takes something out of each row of the table (the
    // kept values of a field): the records are split in `runs` runs read
    // side by side, one thread each, a block of about blockBytes at a time
    // under its own shared lock.  visit(run, firstRecno, n, rows) gets each
    // block, on the run's thread (runs at once, the blocks of one run in
    // record order); a block another lane holds a lock in is read, with the
    // run's rest, as readRecords() reads it once the threads are done.  The
    // first failure is thrown (DataError) once every thread has ended.
    void readRuns(uint32_t first, uint32_t last, int runs, size_t blockBytes,
                  const std::function<void(int run, uint32_t first, uint32_t n, const uint8_t* rows)>& visit);
    // The table header's change mark (see above): it moves whenever a lane
    // of this program changes an existing row (not when one appends a row;
    // other FoxPro programs leave it alone), so a copy of
    // rows taken after reading the mark is current while the mark keeps
    // that value.  Read in the mapped page, or on a share from the file
    // under the mark lock (a system call or two each time).  Empty when the
    // table cannot tell (opened exclusive, its header could not be mapped,
    // or on a share the mark lock was not had in time): then no copy can be
    // trusted.
    std::optional<uint32_t> changeMark() const;
    // The record count the header holds as it stands (rows any lane appended
    // counted at once), read in the mapped page as changeMark() reads the
    // mark: with the mark, it tells a copy of rows taken after reading both
    // still current while both keep their values.  Empty when the header is
    // not mapped (then changeMark() reads the file or cannot tell).
    std::optional<uint32_t> headerCount() const;

    // The checks every write makes before it writes anything, made alone:
    // DataError, as the write would give it, when the table is read-only,
    // its index has a tag this program cannot keep or a tag whose first or
    // last leaf links in a loop, or a record after the last flush is not a
    // row or names a memo value running past the end of the memo file (the
    // rows written since the last flush the header notes are read once for
    // an open table, later only those other lanes added; the rows the last
    // flush counted were on the disk whole).  A step that
    // writes several tables asks each first, so that a refusal leaves none
    // of them half written.
    void checkBeforeWrite();

    // How long a write waits for another user's lock before it fails
    // (5 seconds unless set).
    void setLockWait(int milliseconds);

    // Raises a number counter by one in one locked read-raise-post step and
    // returns the new value.  recno is the counter's row.  The raise is on
    // the disk before the value is returned (the table file is synced, not
    // waiting for its next flush), so a power cut never takes the counter
    // back behind a number handed out, whatever the disk kept of the rows
    // that hold it.  DataError, the counter left as it was, when the row
    // stays locked past the lock wait or holds no room for the next value;
    // DataError when the disk refuses the sync (the number is then skipped).
    double incrementCounter(const QString& fieldName, uint32_t recno);

    // The bytes of the current record (the edit buffer while editing).
    const uint8_t* recordData() const;

    struct Impl;
private:
    friend class Field;
    friend struct TableInternals;
    // flushTogether(), or with ownOnly flushOwnChanges() of each table.
    static void syncTables(const std::vector<Table*>& tables, bool ownOnly);
    std::unique_ptr<Impl> d;
};

// True when folder holds the table's .dbf file (letter case ignored).
bool tableExists(const QString& folder, const QString& name);
// The path of the table's .dbf file, empty when absent.
QString findTableFile(const QString& folder, const QString& name);

// Structure operations.  Each opens the table exclusively, writes the new
// table beside the old one and replaces the old files only when the new ones
// are complete, so a failure leaves the old table as it was.
void createTable(const QString& folder, const QString& name, const std::vector<ColumnDef>& columns);
void addColumns(const QString& folder, const QString& name, const std::vector<ColumnDef>& columns);
void pack(const QString& folder, const QString& name);   // drops deleted rows, compacts the memo file
void zap(const QString& folder, const QString& name);    // removes every row

} // namespace brindle::data
