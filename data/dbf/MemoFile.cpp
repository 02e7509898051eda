/*
 * Stores and fetches values by block number: a value starts at its block times blockSize_, which
 * open() takes from the file header. Eight bytes come first, a kind word and the value's length,
 * then the value itself. Reading checks blocks against knownSize_, a remembered file size asked
 * for again only when a block seems to lie beyond it. Writing picks blocks from the header's
 * free-block pointer and the current size, then moves the pointer on. Without an open file, reads
 * give empty results and write() throws.
 */
#include "data/dbf/MemoFile.h"

#include "data/DataError.h"
#include "data/dbf/DbfFormat.h"
#include "data/dbf/FileIo.h"
#include "data/dbf/TableFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::data::dbf {

namespace {
// Ten seconds; when they run out write() throws, while raiseFreePointerToEnd() just returns false.
constexpr int kMemoLockTimeoutMs = 10000;
}

MemoFile::~MemoFile()
{
    close();
}

void MemoFile::open(const std::string& path, bool writable)
{
    close();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw DataError("The memo file " + path + " is not a file (it is a folder).");
    int fd = platform::openSharedFile(path, writable ? O_RDWR : O_RDONLY);
    // A file or file system that refuses writing can still be opened for its values; other errors
    // are not retried.
    if (fd < 0 && writable && (errno == EACCES || errno == EROFS))
        fd = platform::openSharedFile(path, O_RDONLY);
    if (fd < 0)
        throw DataError("The memo file " + path + " could not be opened: " + std::strerror(errno));
    fd_ = fd;
    path_ = path;
    uint8_t header[8];
    if (readAt(fd_, header, sizeof header, 0, path_) < sizeof header) {
        close();
        throw DataError("The memo file " + path + " is damaged: it is shorter than its header.");
    }
    blockSize_ = getBE16(header + 6);
    // Every offset and block count is worked out with this size, and write() divides by it, so 0
    // must not get through.
    if (blockSize_ == 0) {
        close();
        throw DataError("The memo file " + path + " is damaged: its block size is 0.");
    }
    knownSize_ = fileSize(fd_, path_);
}

void MemoFile::close()
{
    platform::closeSharedFile(fd_);
    fd_ = -1;
}

QByteArray MemoFile::read(uint32_t block) const
{
    if (block == 0 || fd_ < 0)
        return QByteArray();
    const uint32_t length = valueLength(block);
    const uint64_t offset = uint64_t(block) * blockSize_;
    // Left uninitialized because the read below fills all of it or throws.
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (readAt(fd_, out.data(), length, off_t(offset + 8), path_) < length)
        throw DataError("The memo file " + path_ + " is damaged: block " + std::to_string(block) + " is truncated.");
    return out;
}

DataError MemoFile::damagedBlock(uint32_t block, const std::string& what) const
{
    return DataError("The memo file " + path_ + " is damaged: block " + std::to_string(block) + " " + what + ".");
}

void MemoFile::checkBlock(uint32_t block) const
{
    if (block == 0 || fd_ < 0)
        return;
    const uint64_t offset = uint64_t(block) * blockSize_;
    if (offset < kMemoHeaderSize)
        throw damagedBlock(block, "lies inside the file header");
    // Another lane may have made the file longer since knownSize_ was taken, so the size is asked
    // again before the block is called damaged. Blocks within the remembered size cost no system
    // call.
    if (offset + 8 > knownSize_)
        knownSize_ = fileSize(fd_, path_);
    if (offset + 8 > knownSize_)
        throw damagedBlock(block, "lies past the end of the file");
}

uint32_t MemoFile::valueLength(uint32_t block) const
{
    if (block == 0 || fd_ < 0)
        return 0;
    checkBlock(block);
    const uint64_t offset = uint64_t(block) * blockSize_;
    auto damaged = [&](const std::string& what) { return damagedBlock(block, what); };
    uint8_t head[8];
    if (readAt(fd_, head, 8, off_t(offset), path_) < 8)
        throw damaged("lies past the end of the file");
    const uint32_t length = getBE32(head + 4);
    // The length comes from the file, so it is checked here before read() allocates that much. The
    // sum is 64-bit, so a huge length cannot wrap round and pass.
    if (offset + 8 + length > knownSize_)
        knownSize_ = fileSize(fd_, path_);
    if (offset + 8 + length > knownSize_)
        throw damaged("has a length running past the end of the file");
    return length;
}

uint32_t MemoFile::write(const QByteArray& value, bool binary, bool locking, uint32_t atLeast)
{
    if (fd_ < 0)
        throw DataError("The memo file " + path_ + " is not open.");
    // Counted before anything can fail, so an attempt that throws counts too.
    ++writes_;
    LockGuard guard;
    if (locking) {
        if (!lockWithin(fd_, LockKind::Write, kMemoLockOffset, 1, kMemoLockTimeoutMs))
            throw DataError("The memo file " + path_ + " is locked by another user.");
        // The guard adopts the lock just taken, so every return and throw below releases it.
        guard = LockGuard(fd_, kMemoLockOffset, 1);
    }
    // Read after the lock is taken, because another writer may have moved the pointer during the
    // wait.
    uint8_t head[4];
    if (readAt(fd_, head, 4, 0, path_) < 4)
        throw DataError("The memo file " + path_ + " is damaged: it is shorter than its header.");
    const uint32_t firstFree = (kMemoHeaderSize + blockSize_ - 1) / blockSize_;
    const uint64_t fileEnd = (currentSize() + blockSize_ - 1) / blockSize_;
    if (fileEnd > 0xFFFFFFFFull)
        throw DataError("The memo file " + path_ + " is full.");
    // The furthest candidate wins, so nothing already in the file is overwritten. With 64-byte
    // blocks, a pointer of 20 and a file of 1610 bytes, fileEnd is 26 and the value goes to block
    // 26.
    const uint32_t next = std::max({getBE32(head), firstFree, uint32_t(fileEnd), atLeast});
    const uint64_t total = 8 + uint64_t(value.size());
    // Rounded up to whole blocks, with the 8 leading bytes counted: 100 bytes make 108, which
    // takes 2 blocks of 64. The rest of the last block is written as zeros.
    const uint64_t blocks = (total + blockSize_ - 1) / blockSize_;
    if (uint64_t(next) + blocks > 0xFFFFFFFFull)
        throw DataError("The memo file " + path_ + " is full.");
    std::vector<uint8_t> buf(size_t(blocks * blockSize_), 0);
    putBE32(buf.data(), binary ? 0u : 1u);
    putBE32(buf.data() + 4, uint32_t(value.size()));
    if (!value.isEmpty())
        std::memcpy(buf.data() + 8, value.constData(), size_t(value.size()));
    // The value goes in before the pointer moves. If the second write fails, the pointer still
    // names the old place, but the file has grown and fileEnd steers the next value past these
    // blocks.
    writeAt(fd_, buf.data(), buf.size(), off_t(uint64_t(next) * blockSize_), path_);
    uint8_t newNext[4];
    putBE32(newNext, uint32_t(next + blocks));
    writeAt(fd_, newNext, 4, 0, path_);
    knownSize_ = std::max<uint64_t>(knownSize_, uint64_t(next + blocks) * blockSize_);
    lastWriteEnd_ = uint32_t(next + blocks);
    return next;
}

uint64_t MemoFile::currentSize() const
{
    knownSize_ = fileSize(fd_, path_);
    return knownSize_;
}

// Unlike valueLength() this does not throw for a block outside the file or a length running past
// its end. With 64-byte blocks, a 100-byte value in block 10 ends at byte 748, so the answer is
// 12.
uint32_t MemoFile::valueEnd(uint32_t block) const
{
    if (block == 0 || fd_ < 0)
        return 0;
    const uint64_t offset = uint64_t(block) * blockSize_;
    uint8_t head[8];
    if (offset < kMemoHeaderSize || readAt(fd_, head, 8, off_t(offset), path_) < 8)
        return block + 1;
    const uint64_t end = (offset + 8 + getBE32(head + 4) + blockSize_ - 1) / blockSize_;
    // A damaged length could give an end beyond 32 bits; it is capped rather than cut to a small
    // block number.
    return uint32_t(std::min<uint64_t>(end, 0xFFFFFFFFull));
}

bool MemoFile::withinFile(uint32_t block) const
{
    if (block == 0 || fd_ < 0)
        return true;
    // Asks for the size afresh, since the answer must hold for the file as it is now and not for a
    // remembered size.
    const uint64_t size = currentSize();
    const uint64_t offset = uint64_t(block) * blockSize_;
    if (offset + 8 > size)
        return false;
    uint8_t head[8];
    if (readAt(fd_, head, 8, off_t(offset), path_) < 8)
        return false;
    return offset + 8 + getBE32(head + 4) <= size;
}

bool MemoFile::raiseFreePointerToEnd()
{
    if (fd_ < 0)
        return false;
    uint8_t head[4];
    // Leaves the pointer it read in head. An end that does not fit the 32-bit pointer counts as
    // not below, so the pointer is then left alone.
    const auto below = [&] {
        const uint64_t end = (currentSize() + blockSize_ - 1) / blockSize_;
        return readAt(fd_, head, 4, 0, path_) == 4 && getBE32(head) < end && end <= 0xFFFFFFFFull;
    };
    if (!below())   // (looked at first without the lock: the usual case)
        return false;
    if (!lockWithin(fd_, LockKind::Write, kMemoLockOffset, 1, kMemoLockTimeoutMs))
        return false;
    LockGuard guard(fd_, kMemoLockOffset, 1);
    // Looked at again under the lock: another writer may have raised the pointer meanwhile, and
    // the first answer no longer counts.
    if (!below())
        return false;
    const uint64_t end = (currentSize() + blockSize_ - 1) / blockSize_;
    putBE32(head, uint32_t(end));
    writeAt(fd_, head, 4, 0, path_);
    return true;
}

void MemoFile::create(const std::string& path, uint32_t blockSize)
{
    // The pointer is at byte 0 and the block size at byte 6, where open() and write() look for
    // them. An existing file at path is emptied.
    std::vector<uint8_t> header(kMemoHeaderSize, 0);
    const uint32_t firstFree = (kMemoHeaderSize + blockSize - 1) / blockSize;
    putBE32(header.data(), firstFree);
    putBE16(header.data() + 6, uint16_t(blockSize));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw DataError("The memo file " + path + " could not be created: " + std::strerror(errno));
    try {
        writeAt(fd, header.data(), header.size(), 0, path);
    } catch (...) {
        ::close(fd);
        // The descriptor has no owner object here, so it is closed by hand before the error goes
        // on.
        throw;
    }
    ::close(fd);
}

bool MemoFile::mayNeedFlush() const
{
    return fd_ >= 0 && mayNeedSync(fd_);
}

void MemoFile::flush()
{
    // syncChangedData() skips the sync when the file's times still match those recorded at this
    // process's last sync, so repeated calls are cheap.
    if (fd_ >= 0 && syncChangedData(fd_) != 0)
        throw DataError("Could not write " + path_ + ": " + std::strerror(errno));
}

} // namespace brindle::data::dbf
