#include "labels/LabelQueue.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <algorithm>

namespace brindle::labels {

using data::DataError;
using data::Table;

namespace {

const QString kCoyField = QStringLiteral("COYCODE");
const QString kCodeField = QStringLiteral("BARCODE");

// Appends one queue row of the company and code; the table's locked append.
uint32_t appendQueueRow(Table& t, int coyCode, const QString& code)
{
    return t.appendRow([&](Table& row) {
        row.field(kCoyField).setInteger(coyCode);
        row.field(kCodeField).setString(code);
    });
}

}  // namespace

LabelQueue::LabelQueue(QString dataFolder, int coyCode) : dataFolder_(std::move(dataFolder)), coyCode_(coyCode) {}

void LabelQueue::open(Table& t) const
{
    t.open(dataFolder_, kQueueTable);
    if (lockWaitMs_ >= 0)
        t.setLockWait(lockWaitMs_);
}

void LabelQueue::addBatch(const QString& code, int count)
{
    if (count < 1)
        return;
    Table t;
    open(t);
    std::vector<uint32_t> added;
    try {
        for (int i = 0; i < count; ++i) {
            if (beforeBatchRow)
                beforeBatchRow(i);
            added.push_back(appendQueueRow(t, coyCode_, code));
        }
    } catch (const DataError& e) {
        // Take the batch back out: rows of a batch only count together.
        int stayed = 0;
        for (uint32_t recno : added) {
            try {
                t.goTo(recno);
                if (!t.isDeleted())
                    t.deleteRecord();
            } catch (const DataError&) {
                ++stayed;
            }
        }
        std::string text = "The labels could not be queued: ";
        text += e.what();
        if (stayed > 0)
            text += " " + std::to_string(stayed) + " of them stayed in the print queue.";
        throw DataError(text);
    }
}

std::vector<QueueRow> LabelQueue::rows() const
{
    std::vector<QueueRow> out;
    Table t;
    open(t);
    t.setOrder(kCoyField);
    if (t.seek({coyCode_})) {
        const int coy = t.fieldIndex(kCoyField);
        const int code = t.fieldIndex(kCodeField);
        for (; !t.eof() && t.field(coy).asInteger() == coyCode_; t.next())
            out.push_back({t.recNo(), t.field(code).asString()});
    }
    // By code; a company's rows come off its tag in record order, which the
    // sort keeps for equal codes.
    std::stable_sort(out.begin(), out.end(),
                     [](const QueueRow& a, const QueueRow& b) { return a.barCode < b.barCode; });
    return out;
}

std::vector<QueueRow> LabelQueue::rowsOf(const QString& code) const
{
    std::vector<QueueRow> out = rows();
    out.erase(std::remove_if(out.begin(), out.end(), [&](const QueueRow& r) { return r.barCode != code; }),
              out.end());
    return out;
}

int LabelQueue::addThreeUnlessQueued(const QString& code)
{
    if (code.isEmpty() || !rowsOf(code).empty())
        return 0;
    Table t;
    open(t);
    int added = 0;
    try {
        for (; added < 3; ++added)
            appendQueueRow(t, coyCode_, code);
    } catch (const DataError&) {
        // The run prints the rows that were added.
    }
    return added;
}

QueueRemoval LabelQueue::remove(const std::vector<QueueRow>& read) const
{
    QueueRemoval result;
    if (read.empty())
        return result;
    Table t;
    size_t i = 0;
    try {
        open(t);
        for (; i < read.size(); ++i) {
            const QueueRow& row = read[i];
            if (row.recNo == 0 || row.recNo > t.recordCount()) {
                ++result.removed;   // not there any more
                continue;
            }
            t.goTo(row.recNo);
            if (t.isDeleted()) {
                ++result.removed;   // another lane's emptying took it
                continue;
            }
            // The record holds another row now (the table was packed): that
            // row is not ours to remove.
            if (t.field(kCoyField).asInteger() != coyCode_ || t.field(kCodeField).asString() != row.barCode)
                continue;
            t.deleteRecord();
            ++result.removed;
        }
    } catch (const std::exception& e) {
        result.left = int(read.size() - i);
        result.error = QStringLiteral("Not every printed label could be taken off the print queue: %1")
                           .arg(QString::fromStdString(e.what()));
    }
    return result;
}

}  // namespace brindle::labels
