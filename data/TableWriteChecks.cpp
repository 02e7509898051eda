// The checks every write makes before it writes anything: the table writable, its
// index keepable, and the rows written since the last flush sound (rows, and memo
// values within the memo file).  Kept apart so a step writing several tables can ask
// each first, and so the cost of the look (the rows since the flush) shows.
#include "data/Table.h"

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

void Table::Impl::checkWritable()
{
    if (!writable)
        throw DataError("The " + tableText() + " is read-only.");
    if (index)
        if (std::optional<std::string> refusal = index->writeRefusal())
            throw DataError(*refusal);
    checkRowsForWrite(count);
}

namespace {

// Bytes of rows read at a time by the look before a write.
constexpr size_t kCheckBlockBytes = 1024 * 1024;

} // namespace

uint32_t Table::Impl::flushedNoted() const
{
    uint8_t b[4];
    if (readAt(fd, b, sizeof b, off_t(kFlushedCountOffset), files.dbf) < sizeof b)
        return 0;
    return getLE32(b);
}

void Table::Impl::checkRowsForWrite(uint32_t upTo)
{
    if (appends)
        upTo = std::min(upTo, appends->first - 1);   // the batch's rows are not in the file yet
    if (upTo <= rowsChecked)
        return;
    // The rows the last flush counted were on the disk whole when it noted
    // them, written by lanes that write only rows a read takes (a memo
    // before the row that names it, on the disk before the row): the look
    // starts after them.  What may hold damage a write must not go in
    // beside is the tail after that flush -- rows a power cut or a lane
    // stopped half way may have left torn -- and, once this table has
    // looked, the rows other lanes added since.  So the look costs the
    // rows written since the last flush, never the table; a row a write
    // changes is looked at by that write (edit, delete, counter raise).
    const uint32_t from = std::max(rowsChecked, std::min(flushedNoted(), upTo));
    const size_t len = header.recordLength;
    const uint32_t per = uint32_t(std::max<size_t>(1, kCheckBlockBytes / len));
    std::vector<uint8_t> rows;
    std::vector<uint8_t> one(len);
    // A row that looks damaged is read again under its locks (another lane
    // may have been writing it) and then refused as a read refuses it.
    auto confirm = [&](uint32_t r) {
        if (readRows(r, 1, one.data()) < len)
            throw DataError("The table file " + files.dbf + " is damaged: record " + std::to_string(r)
                + " lies past the end of the file.");
        checkMemoRefs(one.data(), r, true);
    };
    for (uint32_t r = from + 1; r <= upTo;) {
        const uint32_t n = std::min(per, upTo - r + 1);
        rows.resize(size_t(n) * len);
        const uint32_t got = uint32_t(readAt(fd, rows.data(), rows.size(), recordOffset(r), files.dbf) / len);
        if (got == 0)
            confirm(r);
        rowsLookedBeforeWrites.fetch_add(std::max<uint32_t>(got, 1), std::memory_order_relaxed);
        for (uint32_t i = 0; i < got; ++i) {
            const uint8_t* row = rows.data() + size_t(i) * len;
            if (!isRowFlag(row[0])) {
                confirm(r + i);
                continue;
            }
            // Every memo value of the row, its length too: a read of the
            // row would refuse one that runs past the memo file.
            try {
                checkMemoRefs(row, r + i, true);
            } catch (const DataError&) {
                confirm(r + i);
            }
        }
        r += std::max<uint32_t>(got, 1);
    }
    rowsChecked = upTo;
}

uint32_t Table::Impl::checkMemoRefs(const uint8_t* row, uint32_t r, bool lengths) const
{
    uint32_t last = 0;
    if (!memo.isOpen())
        return last;
    for (const FieldDesc& f : header.layout.fields) {
        if (!isMemoType(f.type) || nullBitSet(header.layout, row, f.nullBit))
            continue;
        const uint32_t block = memoBlock(f, row);
        try {
            if (lengths)
                memo.valueLength(block);
            else
                memo.checkBlock(block);
        } catch (const DataError& e) {
            std::string what = e.what();
            if (!what.empty() && what.back() == '.')
                what.pop_back();
            throw DataError(what + " (record " + std::to_string(r) + " of " + tableText() + ", field " + f.name
                + "); nothing was written.");
        }
        last = std::max(last, block);
    }
    return last;
}

} // namespace brindle::data
