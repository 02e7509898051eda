#pragma once
// The memo file (.fpt) of a table: values of memo, blob and general fields,
// and of the Unicode text columns.  New values are always written to fresh
// blocks at the end (under the memo lock) before the record that points at
// them, so a record never points at a half-written value; blocks no record
// uses any more are reclaimed by pack.
#include "data/DataError.h"

#include <QByteArray>

#include <cstdint>
#include <string>

namespace brindle::data::dbf {

class MemoFile {
public:
    MemoFile() = default;
    ~MemoFile();
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    // Opens an existing memo file; throws DataError naming it when it is
    // missing or its header is damaged.
    void open(const std::string& path, bool writable);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    uint32_t blockSize() const { return blockSize_; }

    // The value in block (empty for block 0); DataError when the block
    // lies outside the file or its length runs past the end.
    QByteArray read(uint32_t block) const;
    // The length of the value in block, checked as read() checks it (the
    // same DataError), without reading the value.
    uint32_t valueLength(uint32_t block) const;
    // The first of those checks, which reads nothing: DataError when the
    // block lies inside the header or past the end of the file.
    void checkBlock(uint32_t block) const;
    // Writes a value to new blocks and returns the first one.  With locking
    // the memo lock is held while the free-block pointer is read and raised.
    // The value goes at the free block the header names, or past the end of
    // the file or at atLeast when either lies beyond it (a value some row
    // names that the header's pointer never counted: another program's, or
    // one a power cut kept while it lost the header).
    uint32_t write(const QByteArray& value, bool binary, bool locking, uint32_t atLeast = 0);
    // Where the value last written ends (in blocks).
    uint32_t lastWriteEnd() const { return lastWriteEnd_; }
    // The size of the file now, in bytes.
    uint64_t currentSize() const;
    // Whether the value of block lies wholly within the file as it is now
    // (block 0 does); false when it starts or ends past the end.  DataError
    // when the file cannot be read.
    bool withinFile(uint32_t block) const;
    // The block after the value of block, as far as the file tells: past
    // its length when its block header lies within the file, else block + 1.
    uint32_t valueEnd(uint32_t block) const;
    // Raises the free-block pointer to the end of the file when it points
    // below it (a power cut kept the growth of the file and not its header),
    // under the memo lock, so that no new value is written over one a row
    // names.  True when it was raised.
    bool raiseFreePointerToEnd();
    // Waits until what was written is on the disk (nothing when not open).
    void flush();
    // False when flush() has nothing to sync (see mayNeedSync).
    bool mayNeedFlush() const;
    // How many values this object has written: stands still while it writes
    // nothing.
    uint64_t writes() const { return writes_; }

    // Writes an empty memo file (header only).
    static void create(const std::string& path, uint32_t blockSize = 64);

private:
    DataError damagedBlock(uint32_t block, const std::string& what) const;

    int fd_ = -1;
    std::string path_;
    uint32_t blockSize_ = 64;
    mutable uint64_t knownSize_ = 0;
    uint64_t writes_ = 0;
    uint32_t lastWriteEnd_ = 0;
};

} // namespace brindle::data::dbf
