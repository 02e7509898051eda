// flush() and its kin: taking a table's memo, index and rows to the disk in that
// order, one table alone or several side by side.  Kept apart because the order of
// syncs is the commit point every screen relies on.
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

namespace {

// Whether the index file's header notes keys being changed or changed since
// its last sync, as it is now (no lock taken: a header half way through a
// write tells no less than the one before or after it).
bool indexNotesEditsNow(const std::string& indexPath)
{
    const int fd = platform::openSharedFile(indexPath, O_RDONLY);
    if (fd < 0)
        return true;
    const bool noted = cdx::indexNotesEdits(fd);
    platform::closeSharedFile(fd);
    return noted;
}

} // namespace

void Table::syncTables(const std::vector<Table*>& tables, bool ownOnly)
{
    for (Table* t : tables)
        if (t->d->state == TableState::Inactive)
            throw DataError("The table " + t->d->name.toStdString() + " is not open.");
    // Memo blocks before the rows that point at them; the rows before the
    // index, both under the index's read lock, which no append can get past
    // (an append holds the index's write lock from writing its row until
    // its keys are in): every key the index holds when it is synced names a
    // row that is on the disk before the key is.  A power cut in the
    // index's sync then leaves keys of rows the table has (the next opener
    // looks at the rows after the last noted sync), never keys of rows the
    // disk lost, which no look short of every key would find.  Only when
    // the index notes keys being changed or changed since its last sync
    // does it go to the disk before the rows as well: that note must be
    // there before the rows whose keys it asks the next opener to look at
    // (another lane's edit may have written its row and not yet its keys).
    //
    // Each step runs for every table at once, one thread a table: a sync
    // waits for the file system's journal commit, and syncs that wait
    // together share one commit instead of queueing for one each.  A file
    // that holds nothing the disk lacks is not synced (syncChangedData): its
    // sync would still wait for the disk.  A table none of whose files of
    // the step holds anything to sync (a look at their times) is left out
    // of the step, which has then nothing to do for it, and the last table
    // of a step runs on this thread: a thread started is one more for the
    // scheduler to find a processor for, which on a busy machine may take
    // longer than the sync.
    auto eachAtOnce = [&](auto step, auto needed) {
        std::vector<size_t> tablesOfStep;
        for (size_t i = 0; i < tables.size(); ++i)
            if (needed(*tables[i]->d))
                tablesOfStep.push_back(i);
        std::vector<std::exception_ptr> failed(tables.size());
        auto run = [&](size_t i) {
            try {
                step(*tables[i]->d);
            } catch (...) {
                failed[i] = std::current_exception();
            }
        };
        if (!tablesOfStep.empty()) {
            std::vector<std::thread> threads;
            threads.reserve(tablesOfStep.size() - 1);
            for (size_t k = 0; k + 1 < tablesOfStep.size(); ++k)
                threads.emplace_back(run, tablesOfStep[k]);
            run(tablesOfStep.back());
            for (std::thread& th : threads)
                th.join();
        }
        for (const std::exception_ptr& e : failed)
            if (e)
                std::rethrow_exception(e);
    };
    const auto indexPathOf = [](Impl& d) -> const std::string& {
        if (d.indexPath.empty())
            d.indexPath = cdx::indexPathFor(d.files.dbf);
        return d.indexPath;
    };
    eachAtOnce(
        [&](Impl& d) {
            // Counted before the syncs: a write made while they run is left
            // to the next flush.
            const uint64_t memoWrites = d.memo.writes();
            if (!ownOnly || memoWrites != d.memoWritesSynced) {
                d.memo.flush();
                d.memoWritesSynced = memoWrites;
            }
        },
        [&](Impl& d) { return d.memo.mayNeedFlush(); });
    const auto syncRows = [](Impl& d) {
        if (!mayNeedSync(d.fd))
            return;
        d.readCount();
        const uint32_t onDisk = d.count;
        if (Impl::beforeFlushSync)
            Impl::beforeFlushSync(d.files.dbf);
        if (syncChangedData(d.fd) != 0)
            throw DataError("The " + d.tableText() + " could not be written to disk: " + std::strerror(errno));
        // Every row counted before the sync is on the disk now; noted for the
        // open after a power cut (see kFlushedCountOffset), and on the disk
        // with the next flush.  Written only when it moves: a write would
        // keep the next flush from finding the file unchanged.
        uint8_t was[4];
        const bool noted = ::pread(d.fd, was, 4, off_t(kFlushedCountOffset)) == 4 && getLE32(was) == onDisk;
        if (d.writable && !noted) {
            uint8_t b[4];
            putLE32(b, onDisk);
            writeAt(d.fd, b, 4, off_t(kFlushedCountOffset), d.files.dbf);
        }
    };
    eachAtOnce(
        [&](Impl& d) {
            if (!d.index) {
                syncRows(d);
                return;
            }
            const std::optional<uint64_t> indexWrites = d.index->writesMade();
            const bool ownIndex = !ownOnly || !indexWrites || *indexWrites != d.indexWritesSynced;
            const std::string& indexPath = indexPathOf(d);
            if (!ownIndex && !indexNotesEditsNow(indexPath)) {
                // This handle's own rows, none of whose keys it changed: on
                // the disk with the table file's sync alone, without waiting
                // for another lane's index change.
                syncRows(d);
                return;
            }
            syncIndexBetweenChanges(
                indexPath, d.lockWaitMs,
                [&](int indexFd) {
                    // Keys being changed or changed since the index's last
                    // sync: their note goes to the disk before the rows it
                    // names (another lane's edit among them), and so the
                    // index goes too.
                    const bool edits = cdx::indexNotesEdits(indexFd);
                    if (edits) {
                        if (Impl::beforeFlushSync)
                            Impl::beforeFlushSync(indexPath);
                        if (syncChangedData(indexFd) != 0)
                            throw DataError("Could not write " + indexPath + ": " + std::strerror(errno));
                    }
                    syncRows(d);
                    if ((ownIndex || edits) && Impl::beforeFlushSync)
                        Impl::beforeFlushSync(indexPath);
                    return ownIndex || edits;
                },
                cdx::markIndexSynced);
            if (indexWrites)
                d.indexWritesSynced = *indexWrites;
        },
        [&](Impl& d) { return mayNeedSync(d.fd) || (d.index && mayNeedSync(indexPathOf(d))); });
}

} // namespace brindle::data
