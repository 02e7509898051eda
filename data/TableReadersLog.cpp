// The readers' log as a table's writes meet it: the record locks this open holds
// and the note a logged write takes before it writes (data/RowLog.h).  Kept apart so
// what a write tells the readers' log is one small piece.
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

RowLog::Before Table::Impl::noteBefore(const std::vector<RowLog::LockRange>& own) const
{
    // The file system's kind as the open found it: an open file stays where it is.
    return identity ? RowLog::before(fd, identity->device, identity->inode, own,
                                     localFile ? platform::FileSystemKind::Local : platform::FileSystemKind::Shared)
                    : RowLog::before(fd, own);
}

const std::vector<RowLog::LockRange>& Table::Impl::ownRecordLocks(uint32_t r) const
{
    std::vector<RowLog::LockRange>& own = ownLocks;
    own.clear();
    if (!shared())
        return own;
    if (recordLock.held())
        own.push_back({recordLock.start(), recordLock.length()});
    if (held && held->locks.held())
        own.push_back({held->locks.start(), held->locks.length()});
    if (committedLocks && committedLocks->held())
        own.push_back({committedLocks->start(), committedLocks->length()});
    if (r != 0)
        own.push_back({recordLockOffset(r), 1});
    return own;
}

} // namespace brindle::data
