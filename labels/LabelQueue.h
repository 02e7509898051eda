#pragma once
// The label print queue BarCodes.dbf: one row per label waiting for a
// sheet, with the company and the code of the item to print (its bar code,
// or its stock code when it has none).  Rows carry no order and no key;
// equal rows are several labels of one item.
//
//   LabelQueue queue(dataFolder, coyCode);
//   queue.addBatch("9400001", 6);                        // six labels, as one step
//   std::vector<QueueRow> rows = queue.rows();           // the company's, by code
//   ... print them ...
//   QueueRemoval done = queue.remove(rows);              // only the rows read
//
// Lanes share the queue.  Every row is appended through the table's locked
// append (Table::post), so rows other lanes add at the same moment are all
// kept.  Removing takes away exactly the rows a run read and printed: each
// is found again by its record number and deleted only while it is still
// that row (not deleted, same company and code), so rows that other lanes
// queued since, or the rows of another code, stay for their own sheet.  A
// row another lane removed meanwhile counts as removed.
//
// A batch is one step: when a row cannot be added, the rows of the batch
// already added are taken away again and the failure is reported, so a
// batch is queued whole or not at all.
//
// Failures throw data::DataError naming the table, unless a call says
// otherwise.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::labels {

inline const QString kQueueTable = QStringLiteral("BarCodes.dbf");

struct QueueRow {
    uint32_t recNo = 0;
    QString barCode;   // BARCODE
    bool operator==(const QueueRow&) const = default;
};

// What an emptying did.  A row that could not be deleted ends it: the rows
// after it are left, and error says why.
struct QueueRemoval {
    int removed = 0;   // rows deleted, or found already deleted
    int left = 0;      // rows not removed because the emptying stopped
    QString error;     // empty when every row is gone
    bool ok() const { return error.isEmpty(); }
};

class LabelQueue {
public:
    LabelQueue(QString dataFolder, int coyCode);

    int coyCode() const { return coyCode_; }
    // How long a write waits for another lane's lock on a row before it
    // fails (the table's own wait unless set).
    void setLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }

    // Appends count rows of the code as one step (see above); nothing for
    // a count below 1.  Throws DataError when a row cannot be added, with
    // none of the batch left in the queue (or, should taking them away fail
    // too, the error says how many stayed).
    void addBatch(const QString& code, int count);

    // The company's rows ordered by code (equal codes in the order they
    // were queued).
    std::vector<QueueRow> rows() const;
    // The company's rows of one code, in the order they were queued.
    std::vector<QueueRow> rowsOf(const QString& code) const;

    // The three-across run: adds three rows of the code when the company has
    // none of it, and returns how many it added (0 or 3).  A row that cannot
    // be added stops it; the rows added before stay, as the run prints them.
    int addThreeUnlessQueued(const QString& code);

    // Removes the rows read by a run (see above).  Never throws.
    QueueRemoval remove(const std::vector<QueueRow>& read) const;

    // Test seam: runs before each row of a batch is added (with the row's
    // index from 0); a test throws DataError there to fail that row.
    static inline std::function<void(int row)> beforeBatchRow;

private:
    void open(data::Table& t) const;

    QString dataFolder_;
    int coyCode_;
    int lockWaitMs_ = -1;
};

}  // namespace brindle::labels
