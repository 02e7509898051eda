#include "data/cdx/CdxFile.h"
#include "platform/DurableSteps.h"

#include "data/Bytes.h"
#include "data/DataError.h"
#include "data/Names.h"
#include "data/dbf/FileIo.h"
#include "platform/FileLock.h"
#include "platform/FileSystemKind.h"

#include <algorithm>
#include <optional>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace brindle::data::cdx {

namespace {

constexpr off_t kLockOffset = 0x7FFFFFFE;   // the index lock byte of FoxPro-compatible programs
constexpr uint32_t kHeaderSize = 1024;
constexpr uint32_t kDirRootOffset = 1024;
constexpr uint16_t kTagNameLen = 10;
constexpr size_t kMarkerOffset = 0x100;
constexpr char kMarker[4] = {'B', 'r', 'C', 'x'};
constexpr size_t kSlotOffset = kMarkerOffset + 12;
constexpr int kSlotCount = 32;
constexpr off_t kSlotLockBase = 0x80000000;
constexpr size_t kRebuildOffset = kSlotOffset + 4 * kSlotCount;
// Set (to these four bytes) by the first lane that finds the pages of a tag
// linked in a loop, wherever the loop lies: from then on no lane writes into
// the file, though its pages a step's path does not cross are sound, until
// a re-index builds it afresh (which starts the header anew).
constexpr size_t kLoopMarkOffset = kRebuildOffset + 4;
constexpr char kLoopMark[4] = {'L', 'o', 'o', 'p'};
// Written after a sync of the file completed: the record stamp that was on
// the disk whole then ("BrSy" and the stamp).  Cleared when the header
// starts anew.
constexpr size_t kSyncMarkOffset = kLoopMarkOffset + 4;
constexpr char kSyncMark[4] = {'B', 'r', 'S', 'y'};
// The records whose keys changed since that sync (an edit of a key, a dead
// lane's change mended): a count, then up to kEditSlots record numbers; a
// count beyond them says more were changed than noted.  Cleared with the
// note of the next sync.
constexpr size_t kEditNoteOffset = kSyncMarkOffset + 8;
constexpr uint32_t kEditSlots = 16;
static_assert(kEditNoteOffset + 4 + 4 * kEditSlots <= 502, "within the bytes FoxPro tools leave alone");
constexpr int kSlotWaitMs = 10000;
constexpr size_t kCollationOffset = 0x44;   // the collation's name in a tag header
constexpr size_t kCollationLength = 26;
constexpr int kMaxDepth = 32;


std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    size_t b = 0;
    while (b < s.size() && s[b] == ' ')
        ++b;
    return s.substr(b);
}

int compareEntry(const uint8_t* k, uint32_t r, const uint8_t* key, uint32_t recno, uint16_t len)
{
    return compareEntries(k, r, key, recno, len);
}

// A name in a header: printable characters up to the first NUL, blanks cut.
std::string headerText(const uint8_t* p, size_t len)
{
    std::string out;
    for (size_t i = 0; i < len && p[i] != 0; ++i) {
        if (p[i] < 0x20 || p[i] >= 0x7F)
            return {};
        out.push_back(static_cast<char>(p[i]));
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// First entry of the node that is >= (key, recno).
size_t lowerBoundNode(const Node& n, const uint8_t* key, uint32_t recno)
{
    size_t lo = 0, hi = n.count();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (compareEntry(n.key(mid), n.recnos[mid], key, recno, n.keyLen) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool fits(const Node& n, uint8_t trail)
{
    uint8_t page[kPageSize];
    return encodeNode(n, trail, page);
}

std::string errnoText() { return std::strerror(errno); }

} // namespace

// ---------------------------------------------------------------- opening

CdxFile::CdxFile(const std::string& path, const std::string& label, TrailFor trailFor, bool create)
    : path_(path), label_(label), trailFor_(std::move(trailFor))
{
    if (!trailFor_)
        trailFor_ = [](const std::string&) -> uint8_t { return ' '; };
    fd_ = platform::openSharedFile(path, O_RDWR | (create ? O_CREAT : 0));
    if (fd_ < 0)
        throw DataError("Cannot open the index file " + path + " of table " + label + ": " + errnoText());
    localFile_ = platform::fileSystemKind(fd_) == platform::FileSystemKind::Local;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) {
        platform::closeSharedFile(fd_);
        fd_ = -1;
        throw DataError("The index file " + path + " of table " + label + " is not a file.");
    }
    if (::fstat(fd_, &st) == 0 && st.st_size == 0) {
        if (!create) {
            platform::closeSharedFile(fd_);
            fd_ = -1;
            throw DataError("The index file " + path + " of table " + label + " is empty; a re-index rebuilds it.");
        }
        // A new file: an empty directory.  Written under the write lock so a
        // second process creating it at the same time waits for this one.
        WriteTxn txn(*this, true);
        if (::fstat(fd_, &st) == 0 && st.st_size == 0) {
            resetFile();
            txn.commit();
        }
    }
}

CdxFile::~CdxFile()
{
    platform::closeSharedFile(fd_);
}

void CdxFile::damaged(const std::string& why) const
{
    if (quiet_)
        throw QuietRefused{};   // looked at again under the lock
    throw DataError("The index file " + path_ + " of table " + label_ + " is damaged (" + why
                    + "); a re-index rebuilds it.");
}

// ---------------------------------------------------------------- locking

void CdxFile::lock(bool exclusive)
{
    if (lockDepth_ > 0) {
        if (exclusive && !exclusive_)
            throw DataError("Index of table " + label_ + ": write lock asked for under a read lock");
        ++lockDepth_;
        return;
    }
    if (!dbf::lockWithin(fd_, exclusive ? dbf::LockKind::Write : dbf::LockKind::Read, kLockOffset, 1, lockWaitMs_))
        throw DataError("The index file " + path_ + " of table " + label_ + " is locked by another lane.");
    lockDepth_ = 1;
    exclusive_ = exclusive;
}

void CdxFile::unlock()
{
    if (--lockDepth_ > 0)
        return;
    if (loopSeen_)
        markLoop();
    releaseLockByte();
}

void CdxFile::releaseLockByte() noexcept
{
    dbf::unlock(fd_, kLockOffset, 1);
    exclusive_ = false;
}

void CdxFile::loopFound(const std::string& why)
{
    if (quiet_)
        throw QuietRefused{};   // found again, and marked, under the lock
    loopSeen_ = true;
    damaged(why);
}

void CdxFile::markLoop() noexcept
{
    // Under the outermost lock, as it is let go: a reader lets its shared
    // lock go and takes the write lock for the mark.  A lane that cannot
    // have it within the wait leaves the mark to the next lane that finds
    // the loop.
    loopSeen_ = false;
    quietValid_ = false;
    if (!exclusive_) {
        releaseLockByte();
        if (!dbf::lockWithin(fd_, dbf::LockKind::Write, kLockOffset, 1, lockWaitMs_))
            return;
        exclusive_ = true;
    }
    std::memcpy(header_ + kLoopMarkOffset, kLoopMark, sizeof kLoopMark);
    ++writes_;
    if (platform::durable::pwrite(fd_, kLoopMark, sizeof kLoopMark, static_cast<off_t>(kLoopMarkOffset))
        != static_cast<ssize_t>(sizeof kLoopMark)) {
        // The loop is still reported to whoever meets it.
    }
}

bool CdxFile::loopMarked() const { return std::memcmp(header_ + kLoopMarkOffset, kLoopMark, sizeof kLoopMark) == 0; }

// ---------------------------------------------------------------- reads without the lock

void CdxFile::noteQuietHeader(const uint8_t* h)
{
    quietValid_ = false;
    const bool marked = std::memcmp(h + kMarkerOffset, kMarker, 4) == 0;
    if (marked && getLE32(h + kMarkerOffset + 4) != 0)
        return;   // a change left half written
    if (marked)
        for (int i = 0; i < kSlotCount; ++i)
            if (getLE32(h + kSlotOffset + 4 * i) != 0)
                return;   // a record's keys are being changed, or were left so
    if (std::memcmp(h + kLoopMarkOffset, kLoopMark, sizeof kLoopMark) == 0)
        return;
    std::memcpy(quietHeader_, h, kPageSize);
    quietValid_ = true;
}

bool CdxFile::beginQuiet()
{
    if (!localFile_ || !quietValid_ || !loaded_ || lockDepth_ > 0 || inTxn_ || quiet_)
        return false;
    // A writer holding the lock (ours, or a program that writes its pages
    // before the header) is waited for as a reader under the lock waits.
    struct flock held {};
    held.l_type = F_RDLCK;
    held.l_whence = SEEK_SET;
    held.l_start = kLockOffset;
    held.l_len = 1;
    if (platform::heldBy(fd_, &held) != 0 || held.l_type != F_UNLCK)
        return false;
    uint8_t h[kPageSize];
    if (::pread(fd_, h, kPageSize, 0) != static_cast<ssize_t>(kPageSize) || std::memcmp(h, quietHeader_, kPageSize) != 0)
        return false;
    quiet_ = true;
    ++quietReads_;
    return true;
}

void CdxFile::endQuiet() noexcept { quiet_ = false; }

CdxFile::ReadLock::ReadLock(CdxFile& f) : f_(f)
{
    f_.lock(false);
    // Under this object's own write lock nobody else changes the file, and
    // the header and pages are as its transaction has made them so far (a
    // free list head moved, a slot cleared, a root or stamp changed, pages
    // not yet written): the header is not read again over them.
    if (f_.lockDepth_ > 1 && f_.exclusive_)
        return;
    // What a dead lane left is mended under the write lock, which the
    // outermost lock can let go of to take it.
    const bool canMend = f_.mender_ && f_.lockDepth_ == 1;
    try {
        f_.sync(canMend);
    } catch (...) {
        f_.unlock();
        throw;
    }
    if (!canMend || !f_.needsMend())
        return;
    f_.unlock();
    {
        WriteTxn mend(f_);
        mend.commit();
    }
    f_.lock(false);
    try {
        f_.sync();
    } catch (...) {
        f_.unlock();
        throw;
    }
}

CdxFile::ReadLock::~ReadLock() { f_.unlock(); }

CdxFile::WriteTxn::WriteTxn(CdxFile& f, bool repair) : f_(f)
{
    f_.lock(true);
    if (f_.inTxn_) {   // nested: the outer transaction commits
        done_ = true;
        return;
    }
    try {
        f_.openTxn(repair);
    } catch (...) {
        if (f_.inTxn_)
            f_.abort();
        f_.unlock();
        throw;
    }
}

void CdxFile::openTxn(bool repair)
{
    quietValid_ = false;
    tookEmpty_ = false;
    // The file's length, where new pages go: as the file system tells it
    // under the lock (see sync).
    auto fileSize = [this] {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            throw DataError("Cannot read the index file of table " + label_ + ": " + errnoText());
        return static_cast<uint64_t>(st.st_size);
    };
    std::optional<uint64_t> size;
    {
        try {
            sync(mender_ && !repair);   // (notes the file's length)
            if (loopMarked())
                damaged("a lane found the pages of a tag linked in a loop");
            size = knownEnd_;
            endKnown_ = loaded_;
        } catch (const DataError&) {
            endKnown_ = false;
            size = fileSize();
            if (*size > 0) {   // (an empty file: see forgetFile below)
                if (!repair)
                    throw;
                // Damaged: the caller starts the file afresh.  Keep counting
                // changes on from where the header says, when it says.
                salvaged_.clear();
                uint8_t h[kPageSize] = {};
                if (::pread(fd_, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h)) {
                    version_ = getBE32(h + 8);
                    dirRoot_ = getLE32(h);
                    clearCache();
                    try {
                        loadTags();
                    } catch (const DataError&) {
                        tags_.clear();
                    }
                    // Two tags of one name: neither can be trusted.
                    for (const TagInfo& t : tags_)
                        if (std::count_if(tags_.begin(), tags_.end(), [&](const TagInfo& o) { return o.name == t.name; }) == 1)
                            salvaged_.push_back(t);
                }
                tags_.clear();
                clearCache();
                loaded_ = false;
                freeHead_ = kNoPage;
                mendRebuild_ = false;
                mendSlots_.clear();
                mendRecords_.clear();
            }
        }
    }
    if (*size == 0)
        forgetFile(repair);
    knownEnd_ = *size;
    endVersion_ = version_;
    endFree_ = freeHead_;
    fileEnd_ = (*size + kPageSize - 1) / kPageSize * kPageSize;
    inTxn_ = true;
    headerChanged_ = false;
    truncate_ = false;
    dirty_.clear();
    if (needsMend())
        mend();
}

void CdxFile::forgetFile(bool repair)
{
    // An empty file: one just made (the constructor makes it in a repair),
    // or one another program emptied since this object last had it.  Nothing of the file it knew stays (a page
    // cached or known, its length, its header, its list of tags): the file
    // may be built again meanwhile to any length, and its change counter
    // started again.  Only a repair, whose caller starts the file afresh,
    // may take it as a new index; the definitions of the tags are kept for
    // it, as from a damaged file, to build them again.  Any other change is
    // refused: it has no tags to put its keys in, and a header it wrote
    // would vouch for rows whose keys are nowhere.
    if (!tags_.empty())
        salvaged_ = tags_;
    clearCache();
    tags_.clear();
    ++tagGeneration_;
    loaded_ = false;
    quietValid_ = false;
    dirRoot_ = 0;
    freeHead_ = kNoPage;
    stamped_ = false;
    recordStamp_ = 0;
    std::memset(header_, 0, sizeof header_);
    mendRebuild_ = false;
    mendSlots_.clear();
    mendRecords_.clear();
    if (!repair)
        throw DataError("The index file " + path_ + " of table " + label_ + " is empty; a re-index rebuilds it.");
    tookEmpty_ = true;
}

void CdxFile::mend()
{
    // The slots of live lanes stay as they are; the dead ones are cleared
    // with the mended keys, in one commit.
    uint8_t liveSlots[4 * kSlotCount];
    std::memcpy(liveSlots, header_ + kSlotOffset, sizeof liveSlots);
    for (int slot : mendSlots_)
        putLE32(liveSlots + 4 * slot, 0);
    const uint32_t rebuilds = getLE32(header_ + kRebuildOffset);
    const bool rebuild = mendRebuild_;
    const std::vector<uint32_t> records = mendRecords_;
    mendRebuild_ = false;
    mendSlots_.clear();
    mendRecords_.clear();
    mender_(*this, records, rebuild);
    std::memcpy(header_ + kSlotOffset, liveSlots, sizeof liveSlots);
    putLE32(header_ + kRebuildOffset, rebuild ? rebuilds + 1 : rebuilds);
    headerChanged_ = true;
    commit();
    // A fresh transaction for the caller's own change.
    inTxn_ = true;
    headerChanged_ = false;
    truncate_ = false;
    dirty_.clear();
}

void CdxFile::countRebuild()
{
    putLE32(header_ + kRebuildOffset, getLE32(header_ + kRebuildOffset) + 1);
    headerChanged_ = true;
}

std::vector<uint32_t> CdxFile::recordsBeingChanged() const
{
    std::vector<uint32_t> out;
    if (std::memcmp(header_ + kMarkerOffset, kMarker, 4) != 0)
        return out;
    for (int i = 0; i < kSlotCount; ++i)
        if (const uint32_t r = getLE32(header_ + kSlotOffset + 4 * i))
            out.push_back(r);
    return out;
}

bool CdxFile::rebuiltSinceChangeBegan() const
{
    return heldSlot_ >= 0 && getLE32(header_ + kRebuildOffset) != changeRebuilds_;
}

CdxFile::WriteTxn::~WriteTxn()
{
    if (!done_)
        f_.abort();
    f_.unlock();
}

void CdxFile::WriteTxn::commit()
{
    if (done_)
        return;
    done_ = true;
    try {
        f_.commit();
    } catch (...) {
        f_.abort();
        throw;
    }
}

void CdxFile::abort()
{
    quietValid_ = false;
    if (tookEmpty_) {
        // The file is still empty: the tags this repair built there are
        // nowhere, and the definitions kept for the next one stay as they
        // were.
        tags_.clear();
        ++tagGeneration_;
        tookEmpty_ = false;
    }
    endKnown_ = false;
    afreshFrom_ = 0;
    dirty_.clear();
    clearCache();
    loaded_ = false;   // re-read everything under the next lock
    markDamaged_ = false;
    inTxn_ = false;
    headerChanged_ = false;
    truncate_ = false;
}

void CdxFile::writeHeader(bool dirty)
{
    putLE32(header_ + 0, dirRoot_);
    putLE32(header_ + 4, freeHead_);
    putBE32(header_ + 8, version_);
    std::memcpy(header_ + kMarkerOffset, kMarker, 4);
    putLE32(header_ + kMarkerOffset + 4, dirty ? 1u : 0u);
    putLE32(header_ + kMarkerOffset + 8, recordStamp_);
    ++writes_;
    if (platform::durable::pwrite(fd_, header_, kPageSize, 0) != static_cast<ssize_t>(kPageSize))
        throw DataError("Cannot write the index file of table " + label_ + ": " + errnoText());
}

void CdxFile::commit()
{
    if (dirty_.empty() && !headerChanged_) {
        inTxn_ = false;
        return;
    }
    if (afreshFrom_ != 0) {
        commitAfresh();
        return;
    }
    writeHeader(true);
    if (truncate_ && platform::durable::ftruncate(fd_, kPageSize) != 0)
        throw DataError("Cannot write the index file of table " + label_ + ": " + errnoText());
    // Pages that lie next to each other go in one write (the header goes
    // last, on its own), and so do pages a few apart when every page between
    // them is one whose bytes on the disk this object knows (read or written
    // since the header last moved under another writer): those go again as
    // they are, so the file ends as it would page by page, in fewer writes.
    // A truncated file keeps none of its old pages.
    if (truncate_)
        known_.clear();
    constexpr size_t kMostPagesAWrite = 64;
    uint64_t written = kPageSize;   // (the header)
    std::vector<iovec> run;
    for (auto it = dirty_.begin(); it != dirty_.end();) {
        if (it->first == 0) {
            ++it;
            continue;
        }
        const uint32_t from = it->first;
        uint64_t end = from;
        size_t bytes = 0;
        size_t pagesOfChange = 0;
        run.clear();
        for (; it != dirty_.end() && run.size() < kMostPagesAWrite; ++it) {
            if (it->first != end) {
                if (it->first < end || it->first - end > uint64_t(gapPages_) * kPageSize
                    || run.size() + (it->first - end) / kPageSize >= kMostPagesAWrite || !gapKnown(end, it->first))
                    break;
                for (; end < it->first; end += kPageSize) {
                    run.push_back({known_.find(static_cast<uint32_t>(end))->second.data(), kPageSize});
                    bytes += kPageSize;
                }
            }
            run.push_back({it->second.data(), it->second.size()});
            end += it->second.size();
            bytes += it->second.size();
            ++pagesOfChange;
        }
        ++pageWrites_;
        if (::pwritev(fd_, run.data(), int(run.size()), from) != static_cast<ssize_t>(bytes))
            throw DataError("Cannot write the index file of table " + label_ + ": " + errnoText());
        written = std::max(written, end);
        for (size_t k = 0; midCommit && k < pagesOfChange; ++k)
            midCommit();
    }
    ++version_;
    stamped_ = true;
    writeHeader(markDamaged_);
    if (markDamaged_) {
        markDamaged_ = false;
        loaded_ = false;
    }
    if (known_.size() + dirty_.size() > kMostKnownPages)
        known_.clear();   // (a large index is known again as it is read and written)
    keepsKnown_ = true;
    if (dirty_.size() <= kMostKnownPages)
        for (auto& [off, page] : dirty_)
            if (off >= kHeaderSize && page.size() == kPageSize)
                known_[off] = std::move(page);
    knownEnd_ = std::max(truncate_ ? uint64_t(kPageSize) : knownEnd_, written);
    endVersion_ = version_;
    endFree_ = freeHead_;
    endKnown_ = loaded_;
    dirty_.clear();
    inTxn_ = false;
    headerChanged_ = false;
    truncate_ = false;
    loadedVersion_ = version_;
    loadedFree_ = freeHead_;
    if (loaded_)
        noteQuietHeader(header_);   // the header as written, with every page the cache holds
}

void CdxFile::syncFile()
{
    if (beforeSync)
        beforeSync(path_);
    if (platform::durable::fdatasync(fd_) != 0)
        throw DataError("Cannot write the index file of table " + label_ + ": " + errnoText());
}

void CdxFile::commitAfresh()
{
    // The tags built afresh (resetTagsAfresh) lie wholly beyond the pages of
    // the index they replace, which stay as they were until the new ones are
    // on the disk: a power cut at any moment leaves the old index whole (and
    // whatever made the lane build it again still there for the next lane to
    // find) or the new one whole.  In order, each step on the disk before the
    // next begins:
    //   1. the new pages (directory, tag headers, trees);
    //   2. the header naming them, with the note that its record stamp is
    //      on the disk whole (so the first sync after it is looked at by the
    //      next opener, as any sync is);
    //   3. the old pages, as a list of free pages;
    //   4. the header naming that list (on the disk with the next sync; lost,
    //      the pages are only left unused).
    const uint32_t oldEnd = afreshFrom_;
    afreshFrom_ = 0;
    endKnown_ = false;
    known_.clear();   // (the old pages become a free list below)
    for (auto& [off, page] : dirty_) {
        if (off < oldEnd)
            continue;   // (nothing below the new pages is written before step 3)
        if (platform::durable::pwrite(fd_, page.data(), page.size(), off) != static_cast<ssize_t>(page.size()))
            throw DataError("Cannot write the index file of table " + label_ + ": " + errnoText());
        if (midCommit)
            midCommit();
    }
    syncFile();
    ++version_;
    stamped_ = true;
    std::memcpy(header_ + kSyncMarkOffset, kSyncMark, sizeof kSyncMark);
    putLE32(header_ + kSyncMarkOffset + 4, recordStamp_);
    putLE32(header_ + kEditNoteOffset, 0);
    writeHeader(markDamaged_);
    syncFile();
    dirty_.clear();
    if (oldEnd > kHeaderSize) {
        constexpr uint32_t kChunk = 256 * kPageSize;
        std::vector<uint8_t> pages(kChunk);
        for (uint32_t from = kHeaderSize; from < oldEnd; from += kChunk) {
            const uint32_t to = std::min(oldEnd, from + kChunk);
            std::fill(pages.begin(), pages.end(), 0);
            for (uint32_t p = from; p < to; p += kPageSize)
                putLE32(pages.data() + (p - from), p + kPageSize < oldEnd ? p + kPageSize : kNoPage);
            if (platform::durable::pwrite(fd_, pages.data(), to - from, from) != static_cast<ssize_t>(to - from))
                throw DataError("Cannot write the index file of table " + label_ + ": " + errnoText());
        }
        syncFile();
        freeHead_ = kHeaderSize;
        ++version_;
        writeHeader(markDamaged_);
    }
    if (markDamaged_) {
        markDamaged_ = false;
        loaded_ = false;
    }
    // The length it leaves, as a commit notes it: a file another program
    // builds again to this counter and free list head is then found by its
    // length at the next lock.
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        knownEnd_ = static_cast<uint64_t>(st.st_size);
        endVersion_ = version_;
        endFree_ = freeHead_;
        endKnown_ = loaded_;
    }
    inTxn_ = false;
    headerChanged_ = false;
    truncate_ = false;
    loadedVersion_ = version_;
    loadedFree_ = freeHead_;
}

// ---------------------------------------------------------------- pending changes

bool CdxFile::slotHeldElsewhere(int slot) const
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kSlotLockBase + slot;
    fl.l_len = 1;
    if (platform::heldBy(fd_, &fl) != 0)
        return true;   // cannot tell: do not call a live lane dead
    return fl.l_type != F_UNLCK;
}

void CdxFile::beginChange(uint32_t recno, const std::function<bool()>& needed)
{
    // A change this file began and never ended stays noted: letting its slot
    // go makes it a dead lane's, and the sync below reports it.
    releaseChange();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlotWaitMs);
    for (;;) {
        lock(true);
        try {
            openTxn(false);
            inTxn_ = false;   // only the slot below is written, at once
            if (!needed()) {
                unlock();
                return;
            }
            for (int i = 0; i < kSlotCount; ++i) {
                if (!platform::tryLock(fd_, platform::LockKind::Write, kSlotLockBase + i, 1))
                    continue;
                heldSlot_ = i;
                changeRebuilds_ = getLE32(header_ + kRebuildOffset);
                putLE32(header_ + kSlotOffset + 4 * i, recno);
                ++writes_;
                if (platform::durable::pwrite(fd_, header_ + kSlotOffset + 4 * i, 4, static_cast<off_t>(kSlotOffset + 4 * i)) != 4) {
                    const std::string why = errnoText();
                    putLE32(header_ + kSlotOffset + 4 * i, 0);
                    releaseChange();
                    throw DataError("Cannot write the index file of table " + label_ + ": " + why);
                }
                unlock();
                return;
            }
        } catch (...) {
            if (inTxn_)
                abort();
            unlock();
            throw;
        }
        unlock();
        if (std::chrono::steady_clock::now() >= deadline)
            throw DataError("The index file " + path_ + " of table " + label_
                            + " is busy: too many lanes are changing it at once.");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CdxFile::endChange()
{
    if (heldSlot_ < 0 || !inTxn_)
        return;
    putLE32(header_ + kSlotOffset + 4 * heldSlot_, 0);
    headerChanged_ = true;
}

void CdxFile::releaseChange()
{
    if (heldSlot_ < 0)
        return;
    platform::unlock(fd_, kSlotLockBase + heldSlot_, 1);
    heldSlot_ = -1;
}

// ---------------------------------------------------------------- header, tags

void CdxFile::readRaw(uint32_t offset, uint8_t* out, size_t len)
{
    auto it = dirty_.find(offset);
    if (it != dirty_.end() && it->second.size() >= len) {
        std::memcpy(out, it->second.data(), len);
        return;
    }
    if (quiet_)
        throw QuietRefused{};   // a page not cached: read under the lock
    ssize_t n = ::pread(fd_, out, len, offset);
    if (n != static_cast<ssize_t>(len)) {
        if (n < 0)
            throw DataError("Cannot read the index file of table " + label_ + ": " + errnoText());
        damaged("a page lies beyond the end of the file");
    }
    if (!keepsKnown_)
        return;
    if (known_.size() + len / kPageSize > kMostKnownPages)
        known_.clear();
    if (offset % kPageSize == 0 && offset >= kHeaderSize)
        for (size_t at = 0; at + kPageSize <= len; at += kPageSize)
            known_[static_cast<uint32_t>(offset + at)].assign(out + at, out + at + kPageSize);
}

bool CdxFile::gapKnown(uint64_t from, uint64_t to) const
{
    for (uint64_t p = from; p < to; p += kPageSize)
        if (!known_.count(static_cast<uint32_t>(p)))
            return false;
    return true;
}

void CdxFile::sync(bool mendable)
{
    quietValid_ = false;
    uint8_t h[kPageSize];
    ssize_t n = ::pread(fd_, h, kPageSize, 0);
    struct stat st {};
    if (n == static_cast<ssize_t>(kPageSize) && ::fstat(fd_, &st) != 0)
        throw DataError("Cannot read the index file of table " + label_ + ": " + errnoText());
    if (n != static_cast<ssize_t>(kPageSize)) {
        // Cut short (or emptied) by another program: whatever it holds when
        // next read is read afresh, whatever its counter says then.
        clearCache();
        loaded_ = false;
        damaged("the header is incomplete");
    }
    const bool marked = std::memcmp(h + kMarkerOffset, kMarker, 4) == 0;
    const bool halfWritten = marked && getLE32(h + kMarkerOffset + 4) != 0;
    if (halfWritten && !mendable)
        damaged("a change was left half written");
    mendSlots_.clear();
    mendRecords_.clear();
    if (marked)
        for (int i = 0; i < kSlotCount; ++i) {
            const uint32_t pending = getLE32(h + kSlotOffset + 4 * i);
            if (pending == 0 || i == heldSlot_ || slotHeldElsewhere(i))
                continue;
            if (!mendable)
                damaged("a change to record " + std::to_string(pending) + " was left unfinished");
            mendSlots_.push_back(i);
            mendRecords_.push_back(pending);
        }
    mendRebuild_ = halfWritten;
    std::memcpy(header_, h, kPageSize);
    dirRoot_ = getLE32(h);
    freeHead_ = getLE32(h + 4);
    version_ = getBE32(h + 8);
    stamped_ = marked;
    recordStamp_ = marked ? getLE32(h + kMarkerOffset + 8) : 0;
    if (getLE16(h + 12) != kTagNameLen)
        damaged("the tag directory has a bad key length");
    if (halfWritten) {
        // Pages may be half old, half new: only the list of tags is read, to
        // build every tag again from the table.
        clearCache();
        loaded_ = false;
        knownEnd_ = static_cast<uint64_t>(st.st_size);   // (where the rebuild's pages go)
        try {
            loadTags();
        } catch (const DataError&) {
            damaged("a change was left half written");
        }
        checkTagNames();
        return;
    }
    // Every change of ours moves the counter, and the length only changes
    // with a change: a length other than the one this object last knew,
    // under a header that says nobody wrote since, is a file another
    // program changed without moving the counter (emptied and built again,
    // its counter starting again, say).  Nothing of what was read stays.
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const bool lengthMoved = endKnown_ && version_ == endVersion_ && freeHead_ == endFree_ && size != knownEnd_;
    if (!loaded_ || version_ != loadedVersion_ || freeHead_ != loadedFree_ || lengthMoved) {
        clearCache();
        loaded_ = false;
        loadTags();
        checkTagNames();
        loaded_ = true;
        loadedVersion_ = version_;
        loadedFree_ = freeHead_;
    }
    knownEnd_ = size;
    endVersion_ = version_;
    endFree_ = freeHead_;
    endKnown_ = true;
    noteQuietHeader(h);
}

void CdxFile::loadTags()
{
    ++tagGeneration_;
    tags_.clear();
    const Tree dir = directory();
    for (Cursor c = lowerBoundIn(dir, reinterpret_cast<const uint8_t*>("\0\0\0\0\0\0\0\0\0\0"), 0); !c.atEnd();) {
        auto n = node(dir, c.page);
        TagInfo t;
        t.name = upperAscii(trimmed(std::string(reinterpret_cast<const char*>(n->key(c.index)), kTagNameLen)));
        t.header = n->recnos[c.index];
        uint8_t h[kHeaderSize];
        if (t.header % kPageSize != 0 || t.header < kHeaderSize)
            damaged("tag " + t.name + " has a bad header offset");
        readRaw(t.header, h, kHeaderSize);
        t.root = getLE32(h);
        t.keyLen = getLE16(h + 12);
        t.options = h[14];
        t.descending = getLE16(h + 502) != 0;
        t.collation = upperAscii(headerText(h + kCollationOffset, kCollationLength));
        t.headerPage.assign(h, h + kPageSize);
        // The key expression starts the pool, ended by a NUL; the FOR
        // condition follows it (where the header says, when it says).
        const char* pool = reinterpret_cast<const char*>(h + 512);
        size_t kl = strnlen(pool, 512);
        t.keyExpr = trimmed(std::string(pool, kl));
        size_t forAt = kl + 1;
        const size_t forPos = getLE16(h + 504);
        if ((t.options & kTagHasFor) && getLE16(h + 508) == 0 && forPos > kl && forPos < 512)
            forAt = forPos;
        if (forAt < 512)
            t.forExpr = trimmed(std::string(pool + forAt, strnlen(pool + forAt, 512 - forAt)));
        if (t.keyLen == 0 || t.keyLen > 240 || t.root % kPageSize != 0 || t.root < kHeaderSize)
            damaged("tag " + t.name + " has a bad header");
        t.trail = trailFor_(t.keyExpr);
        tags_.push_back(std::move(t));
        ++c.index;
        if (c.index >= n->count())
            c = neighbour(dir, c.page, true);
    }
}

void CdxFile::checkTagNames() const
{
    for (size_t i = 0; i < tags_.size(); ++i)
        for (size_t j = i + 1; j < tags_.size(); ++j)
            if (tags_[i].name == tags_[j].name)
                throw DataError("The index file " + path_ + " of table " + label_ + " holds two tags named "
                                + tags_[i].name + "; a re-index rebuilds it.");
}

int CdxFile::findTag(const std::string& name) const
{
    const std::string u = upperAscii(trimmed(name));
    for (size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i].name == u)
            return static_cast<int>(i);
    return -1;
}

CdxFile::Tree CdxFile::tree(int tag) const
{
    const TagInfo& t = tags_.at(static_cast<size_t>(tag));
    return Tree{t.root, t.keyLen, t.trail, tag};
}

CdxFile::Tree CdxFile::directory() const { return Tree{dirRoot_, kTagNameLen, ' ', -1}; }

void CdxFile::setRoot(const Tree& t, uint32_t root)
{
    if (t.tag < 0) {
        dirRoot_ = root;
        headerChanged_ = true;
        return;
    }
    TagInfo& info = tags_.at(static_cast<size_t>(t.tag));
    info.root = root;
    uint8_t h[kPageSize];
    readRaw(info.header, h, kPageSize);
    putLE32(h, root);
    putRaw(info.header, h);
}

// ---------------------------------------------------------------- pages

std::shared_ptr<const Node> CdxFile::node(const Tree& t, uint32_t offset)
{
    auto it = cache_.find(offset);
    if (it != cache_.end() && it->second->keyLen == t.keyLen)
        return it->second;
    if (offset % kPageSize != 0 || offset < kHeaderSize)
        damaged("a bad page pointer");
    uint8_t page[kPageSize];
    readRaw(offset, page, kPageSize);
    auto n = std::make_shared<Node>();
    std::string why;
    if (!decodeNode(page, t.keyLen, t.trail, *n, why, t.tag >= 0))
        damaged(why + (t.tag >= 0 ? " in tag " + tags_[static_cast<size_t>(t.tag)].name : " in the tag directory"));
    cache_[offset] = n;
    return n;
}

void CdxFile::putRaw(uint32_t offset, const uint8_t* page)
{
    dirty_[offset].assign(page, page + kPageSize);
}

void CdxFile::putNode(uint32_t offset, const Node& n, uint8_t trail)
{
    uint8_t page[kPageSize];
    if (!encodeNode(n, trail, page))
        throw DataError("Index of table " + label_ + ": a page overflowed");
    putRaw(offset, page);
    cache_[offset] = std::make_shared<Node>(n);
}

uint32_t CdxFile::allocPage()
{
    if (freeHead_ != kNoPage && freeHead_ != 0) {
        const uint32_t off = freeHead_;
        if (off % kPageSize != 0 || off < kHeaderSize || off >= fileEnd_)
            damaged("a bad free page pointer");
        uint8_t page[kPageSize];
        readRaw(off, page, kPageSize);
        freeHead_ = getLE32(page);
        headerChanged_ = true;
        forget(off);
        return off;
    }
    const uint64_t off = fileEnd_;
    if (off + kPageSize > kLockOffset)
        throw DataError("The index file " + path_ + " of table " + label_ + " is full");
    fileEnd_ += kPageSize;
    return static_cast<uint32_t>(off);
}

uint32_t CdxFile::allocHeader()
{
    const uint64_t off = fileEnd_;
    if (off + kHeaderSize > kLockOffset)
        throw DataError("The index file " + path_ + " of table " + label_ + " is full");
    fileEnd_ += kHeaderSize;
    return static_cast<uint32_t>(off);
}

void CdxFile::freePage(uint32_t offset)
{
    uint8_t page[kPageSize] = {};
    putLE32(page, freeHead_);
    putRaw(offset, page);
    forget(offset);
    freeHead_ = offset;
    headerChanged_ = true;
}

void CdxFile::freeTree(const Tree& t, uint32_t offset, int depth)
{
    if (depth > kMaxDepth)
        loopFound("the tree of " + treeName(t) + " is too deep");
    auto n = node(t, offset);
    if (!n->isLeaf())
        for (uint32_t child : n->children)
            freeTree(t, child, depth + 1);
    freePage(offset);
}

// ---------------------------------------------------------------- reading

bool CdxFile::descend(const Tree& t, const uint8_t* key, uint32_t recno, Path& path, uint32_t& leaf)
{
    uint32_t off = t.root;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            loopFound("the tree of " + treeName(t) + " is too deep");
        auto n = node(t, off);
        if (n->isLeaf()) {
            leaf = off;
            return true;
        }
        if (n->count() == 0)
            damaged("an empty interior page");
        size_t i = lowerBoundNode(*n, key, recno);
        if (i == n->count())
            i = n->count() - 1;
        path.emplace_back(off, i);
        off = n->children[i];
    }
}

Cursor CdxFile::lowerBoundIn(const Tree& t, const uint8_t* key, uint32_t recno)
{
    Path path;
    uint32_t leafOff = 0;
    descend(t, key, recno, path, leafOff);
    auto n = node(t, leafOff);
    return skipEmptyRight(t, Cursor{leafOff, lowerBoundNode(*n, key, recno)});
}

// Moves a cursor that stands past the end of its leaf to the next entry.
Cursor CdxFile::skipEmptyRight(const Tree& t, Cursor c)
{
    if (c.atEnd() || c.index < node(t, c.page)->count())
        return c;
    return neighbour(t, c.page, true);
}

std::string CdxFile::treeName(const Tree& t) const
{
    return t.tag >= 0 ? "tag " + tags_[static_cast<size_t>(t.tag)].name : std::string("the tag directory");
}

uint64_t CdxFile::pageLimit() const
{
    struct stat st {};
    const uint64_t end = ::fstat(fd_, &st) == 0 ? std::max<uint64_t>(static_cast<uint64_t>(st.st_size), fileEnd_)
                                                : uint64_t(1) << 32;
    return end / kPageSize + 1;
}

Cursor CdxFile::neighbour(const Tree& t, uint32_t from, bool right)
{
    // The entry at the edge of the page left: the next page's keys must go
    // on from it, so a link back to an earlier page (itself included) is
    // caught at once.  Runs of empty pages are counted instead.
    // (The tag directory's entries need no order, so every step along it
    // is counted.)
    const bool ordered = t.tag >= 0;
    std::shared_ptr<const Node> edgePage = node(t, from);
    const size_t edge = edgePage->count() && ordered ? (right ? edgePage->count() - 1 : 0) : SIZE_MAX;
    uint64_t limit = 0;
    uint32_t page = from;
    for (uint64_t steps = 0;; ++steps) {
        const uint32_t to = right ? node(t, page)->right : node(t, page)->left;
        if (to == kNoPage)
            return Cursor{};
        if (to == page || to == from)
            loopFound("the leaf pages of " + treeName(t) + " form a loop");
        if (steps > 0 || !ordered) {
            if (limit == 0)
                limit = pageLimit();
            if (steps > limit)
                loopFound("the leaf pages of " + treeName(t) + " form a loop");
        }
        auto n = node(t, to);
        if (!n->isLeaf())
            loopFound("a leaf page of " + treeName(t) + " links to a page that is not a leaf");
        if (n->count() > 0) {
            const size_t at = right ? 0 : n->count() - 1;
            if (edge != SIZE_MAX) {
                const int c = compareEntries(n->key(at), n->recnos[at], edgePage->key(edge), edgePage->recnos[edge],
                                             t.keyLen);
                if (right ? c <= 0 : c >= 0)
                    loopFound("the leaf pages of " + treeName(t) + " are out of order");
            }
            return Cursor{to, at};
        }
        page = to;
    }
}

void CdxFile::checkPlace(int tag, const uint8_t* key, uint32_t recno)
{
    const Tree t = tree(tag);
    Path path;
    uint32_t leaf = 0;
    descend(t, key, recno, path, leaf);
    checkWay(t, path, leaf);
}

void CdxFile::checkEnds(int tag)
{
    const Tree t = tree(tag);
    if (checkedEnds_.count(t.root))
        return;
    for (const bool last : {false, true}) {
        Path path;
        uint32_t leaf = 0;
        if (outerLeaf(t, last, path, leaf))
            checkWay(t, path, leaf);
    }
    checkedEnds_.insert(t.root);
}

void CdxFile::checkWay(const Tree& t, const Path& path, uint32_t leaf)
{
    // A change rewrites pages on its way down (a split, or a new last key,
    // goes up the path): none may name itself or a page above it as a
    // child, whichever child the way takes, nor itself as a sibling.
    for (size_t i = 0; i < path.size(); ++i) {
        const uint32_t off = path[i].first;
        const auto n = node(t, off);
        for (uint32_t child : n->children)
            for (size_t above = 0; above <= i; ++above)
                if (child == path[above].first)
                    loopFound("a page of " + treeName(t) + " names itself or a page above it as a child");
        if (n->left == off || n->right == off)
            loopFound("a page of " + treeName(t) + " is its own sibling");
    }
    // A leaf's links, once checked, hold while the pages read stay good
    // (this lane's own changes keep them right).  Its neighbours, which a
    // split or an emptied leaf rewrites, must link back to it.
    if (checkedLeaves_.count(leaf))
        return;
    const auto n = node(t, leaf);
    if (n->right != kNoPage) {
        neighbour(t, leaf, true);
        if (node(t, n->right)->left != leaf)
            loopFound("the leaf pages of " + treeName(t) + " do not link back to each other");
    }
    if (n->left != kNoPage) {
        neighbour(t, leaf, false);
        if (node(t, n->left)->right != leaf)
            loopFound("the leaf pages of " + treeName(t) + " do not link back to each other");
    }
    checkedLeaves_.insert(leaf);
}

void CdxFile::clearCache()
{
    cache_.clear();
    known_.clear();
    endKnown_ = false;   // (the file's length goes with its pages)
    checkedLeaves_.clear();
    checkedEnds_.clear();
}

void CdxFile::forget(uint32_t offset)
{
    cache_.erase(offset);
    known_.erase(offset);
    checkedLeaves_.erase(offset);
    checkedEnds_.erase(offset);
}

Cursor CdxFile::lowerBound(int tag, const uint8_t* key, uint32_t recno)
{
    return lowerBoundIn(tree(tag), key, recno);
}

Cursor CdxFile::first(int tag) { return outerEntry(tag, false); }

Cursor CdxFile::last(int tag) { return outerEntry(tag, true); }

bool CdxFile::outerLeaf(const Tree& t, bool last, Path& path, uint32_t& leaf)
{
    uint32_t off = t.root;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            loopFound("the tree of " + treeName(t) + " is too deep");
        auto n = node(t, off);
        if (n->isLeaf()) {
            leaf = off;
            return true;
        }
        if (n->count() == 0 || n->children.empty())
            return false;
        const size_t i = last ? n->children.size() - 1 : 0;
        path.emplace_back(off, i);
        off = n->children[i];
    }
}

// The first or last entry of a tag: down its outermost children to a leaf.
Cursor CdxFile::outerEntry(int tag, bool last)
{
    const Tree t = tree(tag);
    Path path;
    uint32_t leaf = 0;
    if (!outerLeaf(t, last, path, leaf))
        return Cursor{};
    const size_t count = node(t, leaf)->count();
    if (count == 0)
        return Cursor{};
    return Cursor{leaf, last ? count - 1 : 0};
}

Cursor CdxFile::next(int tag, Cursor c)
{
    const Tree t = tree(tag);
    if (c.atEnd())
        return c;
    if (c.index + 1 < node(t, c.page)->count()) {
        ++c.index;
        return c;
    }
    return neighbour(t, c.page, true);
}

Cursor CdxFile::prior(int tag, Cursor c)
{
    const Tree t = tree(tag);
    if (c.atEnd())
        return c;
    const size_t count = node(t, c.page)->count();
    if (c.index > 0 && count > 0) {
        c.index = std::min(c.index, count) - 1;
        return c;
    }
    return neighbour(t, c.page, false);
}

namespace {
thread_local uint64_t keysReadHere = 0;
}

const uint8_t* CdxFile::keyAt(int tag, Cursor c)
{
    ++keysReadHere;
    return node(tree(tag), c.page)->key(c.index);
}

uint64_t CdxFile::keysRead() { return keysReadHere; }

uint32_t CdxFile::recnoAt(int tag, Cursor c) { return node(tree(tag), c.page)->recnos[c.index]; }

std::shared_ptr<const Node> CdxFile::leafAt(int tag, Cursor c) { return node(tree(tag), c.page); }

uint64_t CdxFile::countKeys(int tag)
{
    const Tree t = tree(tag);
    uint64_t total = 0;
    Cursor c = first(tag);
    uint32_t page = c.page;
    // More steps than the file has pages can only be a loop.
    struct stat st {};
    const uint64_t end = ::fstat(fd_, &st) == 0 ? std::max<uint64_t>(static_cast<uint64_t>(st.st_size), fileEnd_)
                                                : uint64_t(1) << 32;
    const uint64_t pages = end / kPageSize + 1;
    uint64_t guard = 0;
    while (page != kNoPage) {
        auto n = node(t, page);
        total += n->count();
        page = n->right;
        if (++guard > pages)
            loopFound("the leaf pages of tag " + tags_[static_cast<size_t>(tag)].name + " form a loop");
    }
    return total;
}

std::vector<std::pair<std::string, uint32_t>> CdxFile::entries(int tag)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    const uint16_t len = tags_.at(static_cast<size_t>(tag)).keyLen;
    for (Cursor c = first(tag); !c.atEnd(); c = next(tag, c))
        out.emplace_back(std::string(reinterpret_cast<const char*>(keyAt(tag, c)), len), recnoAt(tag, c));
    return out;
}

// ---------------------------------------------------------------- writing

void CdxFile::insertKey(int tag, const uint8_t* key, uint32_t recno) { insertIn(tree(tag), key, recno); }

bool CdxFile::removeKey(int tag, const uint8_t* key, uint32_t recno) { return removeIn(tree(tag), key, recno); }

void CdxFile::insertIn(const Tree& t, const uint8_t* key, uint32_t recno)
{
    insertRun(t, key, &recno, 1);
}

void CdxFile::insertKeys(int tag, const uint8_t* keys, const uint32_t* recnos, size_t n)
{
    for (size_t i = 0; i < n;) {
        const Tree t = tree(tag);   // a split of the root renews it
        i += insertRun(t, keys + i * t.keyLen, recnos + i, n - i);
    }
}

size_t CdxFile::insertRun(const Tree& t, const uint8_t* keys, const uint32_t* recnos, size_t n)
{
    Path path;
    uint32_t leafOff = 0;
    descend(t, keys, recnos[0], path, leafOff);
    Node leaf = *node(t, leafOff);
    const bool lastLeaf = leaf.right == kNoPage;
    // The room the leaf's keys take, worked out once a second entry asks
    // whether it still fits.
    std::optional<size_t> keyBytes;
    uint32_t maxRec = 0;
    bool atEnd = false;
    size_t put = 0;
    size_t i = 0;
    for (; i < n; ++i) {
        const uint8_t* key = keys + i * t.keyLen;
        const size_t pos = lowerBoundNode(leaf, key, recnos[i]);
        if (i > 0 && pos == leaf.count() && !lastLeaf)
            break;
        if (pos < leaf.count() && compareEntry(leaf.key(pos), leaf.recnos[pos], key, recnos[i], t.keyLen) == 0)
            continue;
        if (i == 0) {
            leaf.insert(pos, key, recnos[i]);
        } else {
            if (!keyBytes) {
                keyBytes = 0;
                for (size_t j = 0; j < leaf.count(); ++j) {
                    maxRec = std::max(maxRec, leaf.recnos[j]);
                    *keyBytes += leafKeyBytes(leaf, j, t.trail);
                }
            }
            const size_t before = pos < leaf.count() ? leafKeyBytes(leaf, pos, t.trail) : 0;
            leaf.insert(pos, key, recnos[i]);
            const size_t after = leafKeyBytes(leaf, pos, t.trail)
                + (pos + 1 < leaf.count() ? leafKeyBytes(leaf, pos + 1, t.trail) : 0);
            const uint32_t top = std::max(maxRec, recnos[i]);
            if (leafInfoBytes(t.keyLen, top, leaf.count()) + *keyBytes - before + after > kPageSize) {
                leaf.erase(pos);
                break;
            }
            *keyBytes = *keyBytes - before + after;
            maxRec = top;
        }
        atEnd = atEnd || pos + 1 == leaf.count();
        ++put;
    }
    if (put)
        storeUp(t, path, leafOff, std::move(leaf), atEnd);
    return i;
}

// Writes node n (a changed copy of the page at off) and carries the change
// up the path: splits a page that no longer fits, and renews the parent's
// entry when the page's last key changed.
void CdxFile::storeUp(const Tree& t, Path& path, uint32_t off, Node n, bool maxChanged)
{
    for (;;) {
        const bool isRoot = path.empty();
        // The page encoded once: the encoding that shows it fits is the one
        // written, and the node moves into the page cache without a copy.
        uint8_t page[kPageSize];
        if (encodeNode(n, t.trail, page)) {
            putRaw(off, page);
            auto stored = std::make_shared<Node>(std::move(n));
            cache_[off] = stored;
            if (!isRoot && maxChanged && stored->count() > 0)
                updateMaxUp(t, path, stored->key(stored->count() - 1), stored->recnos.back());
            return;
        }
        // Split: the upper part moves to a new page on the right.
        const size_t count = n.count();
        size_t split = count / 2;
        if (n.right == kNoPage && maxChanged)
            split = count - 1;   // appending at the very end: keep the left page full
        auto tryFit = [&](size_t s) {
            Node a = n, b;
            b.attr = n.attr;
            b.keyLen = n.keyLen;
            a.moveTail(s, b);
            return fits(a, t.trail) && fits(b, t.trail);
        };
        if (!tryFit(split)) {
            size_t best = 0;
            for (size_t d = 0; d < count && best == 0; ++d) {
                if (count / 2 + d < count && count / 2 + d > 0 && tryFit(count / 2 + d))
                    best = count / 2 + d;
                else if (count / 2 >= d && count / 2 - d > 0 && tryFit(count / 2 - d))
                    best = count / 2 - d;
            }
            if (best == 0)
                throw DataError("Index of table " + label_ + ": a page cannot be split");
            split = best;
        }
        Node right;
        right.keyLen = n.keyLen;
        n.attr = static_cast<uint16_t>(n.attr & ~kAttrRoot);
        right.attr = n.attr;
        n.moveTail(split, right);
        const uint32_t rightOff = allocPage();
        right.left = off;
        right.right = n.right;
        n.right = rightOff;
        if (right.right != kNoPage) {
            Node neighbour = *node(t, right.right);
            neighbour.left = rightOff;
            putNode(right.right, neighbour, t.trail);
        }
        putNode(off, n, t.trail);
        putNode(rightOff, right, t.trail);
        if (isRoot) {
            Node root;
            root.attr = kAttrRoot;
            root.keyLen = t.keyLen;
            root.insert(0, n.key(n.count() - 1), n.recnos.back(), off);
            root.insert(1, right.key(right.count() - 1), right.recnos.back(), rightOff);
            const uint32_t rootOff = allocPage();
            putNode(rootOff, root, t.trail);
            setRoot(t, rootOff);
            return;
        }
        auto [poff, pidx] = path.back();
        path.pop_back();
        Node p = *node(t, poff);
        std::memcpy(p.keys.data() + pidx * t.keyLen, n.key(n.count() - 1), t.keyLen);
        p.recnos[pidx] = n.recnos.back();
        p.insert(pidx + 1, right.key(right.count() - 1), right.recnos.back(), rightOff);
        maxChanged = (pidx + 2 == p.count());
        n = std::move(p);
        off = poff;
    }
}

void CdxFile::updateMaxUp(const Tree& t, Path& path, const uint8_t* key, uint32_t recno)
{
    std::vector<uint8_t> k(key, key + t.keyLen);
    while (!path.empty()) {
        auto [poff, pidx] = path.back();
        path.pop_back();
        Node p = *node(t, poff);
        if (std::memcmp(p.key(pidx), k.data(), t.keyLen) == 0 && p.recnos[pidx] == recno)
            return;
        std::memcpy(p.keys.data() + pidx * t.keyLen, k.data(), t.keyLen);
        p.recnos[pidx] = recno;
        putNode(poff, p, t.trail);
        if (pidx + 1 != p.count())
            return;
    }
}

bool CdxFile::removeIn(const Tree& t, const uint8_t* key, uint32_t recno)
{
    Path path;
    uint32_t off = 0;
    descend(t, key, recno, path, off);
    Node n = *node(t, off);
    size_t pos = lowerBoundNode(n, key, recno);
    if (pos >= n.count() || compareEntry(n.key(pos), n.recnos[pos], key, recno, t.keyLen) != 0)
        return false;
    bool maxChanged = (pos + 1 == n.count());
    n.erase(pos);
    for (;;) {
        const bool isRoot = path.empty();
        if (n.count() == 0 && !isRoot) {
            if (n.left != kNoPage) {
                Node l = *node(t, n.left);
                l.right = n.right;
                putNode(n.left, l, t.trail);
            }
            if (n.right != kNoPage) {
                Node r = *node(t, n.right);
                r.left = n.left;
                putNode(n.right, r, t.trail);
            }
            freePage(off);
            auto [poff, pidx] = path.back();
            path.pop_back();
            Node p = *node(t, poff);
            maxChanged = (pidx + 1 == p.count());
            p.erase(pidx);
            n = std::move(p);
            off = poff;
            continue;
        }
        if (n.count() == 0 && isRoot)
            n.attr = kAttrRoot | kAttrLeaf;
        putNode(off, n, t.trail);
        if (!isRoot && maxChanged)
            updateMaxUp(t, path, n.key(n.count() - 1), n.recnos.back());
        break;
    }
    collapseRoot(t);
    return true;
}

void CdxFile::collapseRoot(const Tree& t0)
{
    Tree t = t0;
    if (t.tag >= 0)
        t.root = tags_[static_cast<size_t>(t.tag)].root;
    else
        t.root = dirRoot_;
    for (;;) {
        auto r = node(t, t.root);
        if (r->isLeaf() || r->count() != 1)
            return;
        const uint32_t child = r->children[0];
        Node c = *node(t, child);
        c.attr |= kAttrRoot;
        c.left = c.right = kNoPage;
        putNode(child, c, t.trail);
        freePage(t.root);
        setRoot(t, child);
        t.root = child;
    }
}

uint32_t CdxFile::buildTree(uint16_t keyLen, uint8_t trail,
                            const std::vector<std::pair<std::string, uint32_t>>& entries)
{
    struct Built {
        uint32_t off;
        Node node;
    };
    std::vector<Built> level;
    if (entries.empty()) {
        Node root;
        root.attr = kAttrRoot | kAttrLeaf;
        root.keyLen = keyLen;
        const uint32_t off = allocPage();
        putNode(off, root, trail);
        return off;
    }
    // Leaves, filled as far as they go.
    Node cur;
    cur.attr = kAttrLeaf;
    cur.keyLen = keyLen;
    uint32_t maxRec = 1;
    for (auto& e : entries)
        maxRec = std::max(maxRec, e.second);
    const int b = std::bit_width(static_cast<unsigned>(keyLen));
    const size_t bytes = std::min<size_t>(8, (2 * b + std::max(1, int(std::bit_width(maxRec))) + 7) / 8);
    size_t used = 24;
    const uint8_t* prev = nullptr;
    size_t prevTrl = keyLen;
    for (auto& e : entries) {
        const uint8_t* k = reinterpret_cast<const uint8_t*>(e.first.data());
        size_t trl = 0;
        while (trl < keyLen && k[keyLen - 1 - trl] == trail)
            ++trl;
        size_t dup = 0;
        if (prev && cur.count() > 0)
            while (dup < std::min(keyLen - trl, keyLen - prevTrl) && prev[dup] == k[dup])
                ++dup;
        prevTrl = trl;
        const size_t need = bytes + keyLen - dup - trl;
        if (cur.count() > 0 && used + need > kPageSize) {
            level.push_back({0, std::move(cur)});
            cur = Node{};
            cur.attr = kAttrLeaf;
            cur.keyLen = keyLen;
            used = 24;
            dup = 0;
        }
        used += bytes + keyLen - dup - trl;
        cur.insert(cur.count(), k, e.second);
        prev = k;
    }
    level.push_back({0, std::move(cur)});
    for (;;) {
        for (auto& bnode : level)
            bnode.off = allocPage();
        for (size_t i = 0; i < level.size(); ++i) {
            level[i].node.left = i > 0 ? level[i - 1].off : kNoPage;
            level[i].node.right = i + 1 < level.size() ? level[i + 1].off : kNoPage;
        }
        if (level.size() == 1) {
            level[0].node.attr |= kAttrRoot;
            putNode(level[0].off, level[0].node, trail);
            return level[0].off;
        }
        std::vector<Built> up;
        const size_t cap = interiorCapacity(keyLen);
        const size_t groups = (level.size() + cap - 1) / cap;
        const size_t per = (level.size() + groups - 1) / groups;
        for (size_t i = 0; i < level.size(); ++i) {
            if (i % per == 0) {
                Node p;
                p.attr = 0;
                p.keyLen = keyLen;
                up.push_back({0, std::move(p)});
            }
            const Node& c = level[i].node;
            up.back().node.insert(up.back().node.count(), c.key(c.count() - 1), c.recnos.back(), level[i].off);
            putNode(level[i].off, c, trail);
        }
        level = std::move(up);
    }
}

void CdxFile::writeTagHeader(uint32_t offset, const TagInfo& t)
{
    // A tag built again keeps the rest of the header it had (what other
    // programs keep there, such as the collation's name).
    uint8_t h[kHeaderSize] = {};
    if (t.headerPage.size() == kPageSize)
        std::memcpy(h, t.headerPage.data(), kPageSize);
    putLE32(h, t.root);
    putLE32(h + 4, kNoPage);
    putLE16(h + 12, t.keyLen);
    h[14] = static_cast<uint8_t>((t.options & ~kTagHasFor) | (t.forExpr.empty() ? 0 : kTagHasFor));
    h[15] = 1;
    putLE16(h + 502, t.descending ? 1 : 0);
    const size_t kl = std::min<size_t>(t.keyExpr.size(), 254);
    const size_t fl = std::min<size_t>(t.forExpr.size(), 254);
    putLE16(h + 504, static_cast<uint16_t>(kl + 1));   // where the FOR expression starts
    putLE16(h + 506, static_cast<uint16_t>(fl + 1));
    putLE16(h + 508, 0);                               // where the key expression starts
    putLE16(h + 510, static_cast<uint16_t>(kl + 1));
    std::memcpy(h + 512, t.keyExpr.data(), kl);
    std::memcpy(h + 512 + kl + 1, t.forExpr.data(), fl);
    putRaw(offset, h);
    putRaw(offset + kPageSize, h + kPageSize);
}

void CdxFile::addTag(const std::string& name, const std::string& keyExpr, uint16_t keyLen, uint8_t trail,
                     bool descending, std::vector<std::pair<std::string, uint32_t>> entries)
{
    TagInfo t = TagInfo::of(name, keyExpr, {}, descending);
    t.keyLen = keyLen;
    t.trail = trail;
    addTag(t, std::move(entries));
}

void CdxFile::addTag(const TagInfo& definition, std::vector<std::pair<std::string, uint32_t>> entries)
{
    const std::string u = upperAscii(trimmed(definition.name));
    const uint16_t keyLen = definition.keyLen;
    const uint8_t trail = definition.trail;
    if (u.empty() || u.size() > kTagNameLen)
        throw DataError("Index of table " + label_ + ": a tag name has 1 to 10 characters (\"" + definition.name + "\")");
    if (keyLen == 0 || keyLen > 240)
        throw DataError("Index of table " + label_ + ": tag " + u + " needs a key of 1 to 240 bytes");
    dropTag(u);
    for (auto& e : entries)
        e.first.resize(keyLen, static_cast<char>(trail));
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    if (definition.unique())
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      entries.end());
    TagInfo t = definition;
    t.name = u;
    t.options = static_cast<uint8_t>((definition.options | kTagCompact | kTagCompound) & ~kTagHasFor);
    if (!t.forExpr.empty())
        t.options |= kTagHasFor;
    t.header = allocHeader();
    t.root = buildTree(keyLen, trail, entries);
    writeTagHeader(t.header, t);
    {
        uint8_t page[kPageSize];
        readRaw(t.header, page, kPageSize);
        t.headerPage.assign(page, page + kPageSize);
    }
    std::string dirKey = u;
    dirKey.resize(kTagNameLen, ' ');
    insertIn(directory(), reinterpret_cast<const uint8_t*>(dirKey.data()), t.header);
    // Kept in directory (name) order, as a reload would list them.
    auto at = std::lower_bound(tags_.begin(), tags_.end(), t.name,
                               [](const TagInfo& a, const std::string& n) { return a.name < n; });
    tags_.insert(at, t);
    ++tagGeneration_;
}

bool CdxFile::dropTag(const std::string& name)
{
    const int i = findTag(name);
    if (i < 0)
        return false;
    const TagInfo t = tags_[static_cast<size_t>(i)];
    freeTree(tree(i), t.root);
    std::string dirKey = t.name;
    dirKey.resize(kTagNameLen, ' ');
    if (!removeIn(directory(), reinterpret_cast<const uint8_t*>(dirKey.data()), t.header))
        damaged("tag " + t.name + " is missing from the tag directory");
    freePage(t.header);
    freePage(t.header + kPageSize);
    tags_.erase(tags_.begin() + i);
    ++tagGeneration_;
    return true;
}

void CdxFile::resetFile()
{
    dirty_.clear();
    clearCache();
    loopSeen_ = false;   // (what looped is gone; the header below has no mark)
    tags_.clear();
    ++tagGeneration_;
    truncate_ = true;
    fileEnd_ = kHeaderSize;
    freeHead_ = kNoPage;
    std::memset(header_, 0, sizeof header_);
    putLE16(header_ + 12, kTagNameLen);
    header_[14] = 0xE0;   // compact, compound, structural
    header_[15] = 1;
    putLE16(header_ + 504, 1);
    putLE16(header_ + 506, 1);
    putLE16(header_ + 510, 1);
    uint8_t exprPage[kPageSize] = {};
    putRaw(kPageSize, exprPage);
    newDirectoryRoot();
    headerChanged_ = true;
    loaded_ = true;
}

void CdxFile::newDirectoryRoot()
{
    Node root;
    root.attr = kAttrRoot | kAttrLeaf;
    root.keyLen = kTagNameLen;
    dirRoot_ = allocPage();
    putNode(dirRoot_, root, ' ');
}

void CdxFile::resetTags()
{
    uint8_t laneState[kRebuildOffset + 4 - kSlotOffset];
    std::memcpy(laneState, header_ + kSlotOffset, sizeof laneState);
    resetFile();
    std::memcpy(header_ + kSlotOffset, laneState, sizeof laneState);
}

void CdxFile::resetTagsAfresh()
{
    const uint32_t oldEnd = static_cast<uint32_t>(std::max<uint64_t>(fileEnd_, kHeaderSize));
    resetTags();   // (its writes are dropped below: the directory header's second page stays as it is)
    truncate_ = false;
    dirty_.clear();
    clearCache();
    fileEnd_ = oldEnd;
    newDirectoryRoot();
    afreshFrom_ = oldEnd;
}

void CdxFile::noteEdited(uint32_t recno)
{
    if (!syncedStamp())
        return;   // no sync noted: the next opener looks at nothing after it anyway
    const uint32_t count = getLE32(header_ + kEditNoteOffset);
    for (uint32_t i = 0; i < std::min(count, kEditSlots); ++i)
        if (getLE32(header_ + kEditNoteOffset + 4 + 4 * i) == recno)
            return;
    if (count < kEditSlots)
        putLE32(header_ + kEditNoteOffset + 4 + 4 * count, recno);
    putLE32(header_ + kEditNoteOffset, std::min(count + 1, kEditSlots + 1));
    headerChanged_ = true;
}

std::optional<std::vector<uint32_t>> CdxFile::editedSinceSync() const
{
    std::vector<uint32_t> out;
    if (!syncedStamp())
        return out;
    const uint32_t count = getLE32(header_ + kEditNoteOffset);
    if (count > kEditSlots)
        return std::nullopt;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(getLE32(header_ + kEditNoteOffset + 4 + 4 * i));
    return out;
}

bool CdxFile::editNoteFull() const
{
    return syncedStamp() && getLE32(header_ + kEditNoteOffset) > kEditSlots;
}

void CdxFile::syncWithTable(int tableFd)
{
    // Under the read lock no change is half way and no row is appended: the
    // rows go to the disk before the index, so every key it takes there
    // names a row the disk already holds (rows are written before their
    // keys), and a cut in the index's sync leaves no key of a row the disk
    // lost.
    ReadLock lock(*this);
    if (tableFd >= 0 && platform::durable::fdatasync(tableFd) != 0)
        throw DataError("Cannot write the table file of table " + label_ + ": " + errnoText());
    syncFile();
    markIndexSynced(fd_);
}

void CdxFile::setRecordStamp(uint32_t records)
{
    if (!stamped_ || recordStamp_ != records) {
        recordStamp_ = records;
        stamped_ = true;
        headerChanged_ = true;
    }
}

std::optional<uint32_t> CdxFile::syncedStamp() const
{
    if (std::memcmp(header_ + kSyncMarkOffset, kSyncMark, sizeof kSyncMark) != 0)
        return std::nullopt;
    return getLE32(header_ + kSyncMarkOffset + 4);
}

void markIndexSynced(int fd)
{
    uint8_t h[kPageSize];
    if (::pread(fd, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h))
        return;
    if (std::memcmp(h + kMarkerOffset, kMarker, 4) != 0 || getLE32(h + kMarkerOffset + 4) != 0)
        return;
    const uint32_t stamp = getLE32(h + kMarkerOffset + 8);
    if (std::memcmp(h + kSyncMarkOffset, kSyncMark, sizeof kSyncMark) == 0 && getLE32(h + kSyncMarkOffset + 4) == stamp
        && getLE32(h + kEditNoteOffset) == 0)
        return;
    // The note and the records changed since the one before (none now), in
    // one write.
    uint8_t mark[kEditNoteOffset + 4 - kSyncMarkOffset] = {};
    std::memcpy(mark, kSyncMark, sizeof kSyncMark);
    putLE32(mark + 4, stamp);
    // On the disk with the next sync; until then the note before stands,
    // which asks for more rows to be checked, never fewer.
    (void)!platform::durable::pwrite(fd, mark, sizeof mark, static_cast<off_t>(kSyncMarkOffset));
}

bool indexNotesEdits(int fd)
{
    uint8_t h[kPageSize];
    if (::pread(fd, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h))
        return true;
    if (std::memcmp(h + kMarkerOffset, kMarker, sizeof kMarker) != 0)
        return false;
    for (int i = 0; i < kSlotCount; ++i)
        if (getLE32(h + kSlotOffset + 4 * i) != 0)
            return true;
    return std::memcmp(h + kSyncMarkOffset, kSyncMark, sizeof kSyncMark) == 0 && getLE32(h + kEditNoteOffset) != 0;
}

} // namespace brindle::data::cdx
