#pragma once
// Many existing rows of a table changed a batch at a time: the record locks
// of a span of neighbouring records taken as one range, the span read in one
// read, and the changed rows written in one write per run of neighbours,
// rather than a lock, a read and a write for every row.  For runs over a
// large part of a table (a price change over a company's items, the stock
// take's counts) where the steps of each row cost more than the row.
//
//   for (const data::RowSpan& span : data::RowBatch::spans(recNos)) {
//       data::RowBatch batch(t);
//       const bool held = batch.hold(span);   // false: each row locks itself
//       for (uint32_t r : span.rows) {
//           t.goTo(r);
//           t.edit();                         // the row as read under the batch's lock
//           ...
//           t.post();                         // kept in the batch
//       }
//       batch.commit();                       // the changed rows reach the file
//   }
//   t.flush();
//
// While a batch holds its span, goTo(), edit(), post(), deleteRecord() and
// recall() on the table work on its rows as usual, but a post or a delete
// reaches the file only at commit(); the table itself reads the rows as
// changed.  Other lanes see the span's rows as they were until commit(),
// and wait (up to their lock wait) to edit one, as they would for a row
// being edited: a span is kept short (kMostRecords) so that a batch lets go
// well within the lock wait.  A row whose index keys change is written and
// keyed on its own at commit() as post() does it; the others go without
// touching the index.  A batch that is not committed writes nothing of its
// rows (memo blocks of edited rows may have been written, and stay unused).
// Durability is the table's: flush() after the last batch.
#include <cstdint>
#include <vector>

namespace brindle::data {

class Table;

// Neighbouring records first..last of which rows are the ones to change.
struct RowSpan {
    uint32_t first = 0;
    uint32_t last = 0;
    std::vector<uint32_t> rows;
};

class RowBatch {
public:
    // The most records a batch's span covers.
    static constexpr uint32_t kMostRecords = 512;

    // Splits ascending record numbers into spans of at most most records.
    static std::vector<RowSpan> spans(const std::vector<uint32_t>& recNos, uint32_t most = kMostRecords);

    explicit RowBatch(Table& table);
    // A batch not committed is dropped: nothing of its rows is written.
    ~RowBatch();
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // Takes the record locks of the span (waiting up to the table's lock
    // wait) and reads its records.  False when another lane kept one of them
    // locked: nothing is held then, and each row's edit locks it as usual.
    // DataError when the table cannot be changed, is in a batch already, has
    // no such records or the read fails.
    bool hold(const RowSpan& span);
    // Writes the rows changed since hold() and lets go of the span.  On a
    // DataError the span is let go too, and rows before the failing write
    // may be in the file.  Nothing to do when hold() gave false.
    void commit();

private:
    Table* table_;
    bool holding_ = false;
};

// Many rows appended a batch at a time: the table's header lock (which every
// append takes) held while the batch lasts, the rows kept until commit(),
// which writes them in one write, then the header's count once, then their
// keys in one write of the index -- the order an append of each keeps, so a
// lane killed part way leaves the rows uncounted (the next append writes
// over them) or counted and keyed at the next open, never a key without its
// row.  Other lanes' appends wait for the batch (kMostRows keeps it well
// within their lock wait); they read none of its rows before commit().
//
//   data::AppendBatch batch(work);
//   batch.hold();                        // false: each row takes its own step
//   for (...) {
//       work.append(); ...; work.post(); // kept; recNo() is the row's number
//       if (batch.rows() == data::AppendBatch::kMostRows) {
//           batch.commit();
//           batch.hold();
//       }
//   }
//   batch.commit();
//   work.flush();
//
// A table whose index has a candidate tag checks each key as its row is
// added, so hold() gives false for it, as for a header lock not had within
// the lock wait.  A look-up-and-append (postIfAbsent) is refused in a batch,
// and so is an edit or delete of a row of the batch before commit().  A batch
// not committed writes no row (memo blocks of its rows may have been written
// and stay unused), and the table counts the rows it had again.
class AppendBatch {
public:
    static constexpr uint32_t kMostRows = 256;

    explicit AppendBatch(Table& table);
    ~AppendBatch();
    AppendBatch(const AppendBatch&) = delete;
    AppendBatch& operator=(const AppendBatch&) = delete;

    // Takes the header lock; false (nothing held) as above.  DataError when
    // the table cannot be changed or holds a batch already.
    bool hold();
    // Writes the rows appended since hold() and lets go of the lock; DataError
    // when a write fails (the lock is let go too).
    void commit();
    // The rows appended since hold() (0 when nothing is held).
    uint32_t rows() const;

private:
    Table* table_;
    bool holding_ = false;
};

} // namespace brindle::data
