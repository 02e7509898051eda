#pragma once
// A FoxPro compound index file (.cdx): several tags, each a B-tree of
// 512-byte pages, found through a directory that is itself a small tree.
//
// File layout:
//   0     header of the tag directory (1024 bytes): 0 root page of the
//         directory, 4 head of the free page list (-1 when empty), 8 change
//         counter (big-endian), 12 key length (10: tag names), 14 options
//         (0xE0: compact, compound, structural), 15 signature;
//         0x100 this program's marker: "BrCx", a dirty flag and the number
//         of table records the index was last brought up to date with
//         (reserved bytes that FoxPro tools leave alone); after it the
//         change slots, the count of rebuilds, the loop mark, the note of
//         the last completed sync and the records whose keys changed since
//         (see syncedStamp, noteEdited);
//   1024  the directory's root page; its keys are the tag names padded to
//         10 characters, its record numbers the offsets of the tag headers;
//   ...   per tag a 1024-byte header (root page, key length, options at 14:
//         0x20 compact, 0x40 compound, 0x01 unique, 0x02 null byte in the
//         keys, 0x04 candidate, 0x08 FOR condition; the collation's name
//         at 0x44; ascending 0 / descending 1 at 502, key and FOR
//         expressions at 512) and its tree pages.  Descending tags keep
//         their keys in ascending order; only the direction of reading
//         differs.
// Every walk along sibling links checks that the keys keep rising from page
// to page, and every walk that passes over empty pages or down child links
// stops after more steps than the file has pages: a loop in the links is
// reported as damage, never followed for ever.  The lane that finds one
// marks the file ("Loop" at 0x190), and no lane writes into a marked file
// until a re-index builds it afresh; before a write, the pages on its way
// down are checked for a child link back up the way and its leaf's
// neighbours for links that do not lead back to it, and so are the first
// and last leaves of every tag, where walks start, so no write goes in
// beside a loop, nor into a tag a walk from an end would find looping.
// Freed pages form a list through their first four bytes.
//
// Several processes share the file.  Every reader and writer holds a lock
// on byte 0x7FFFFFFE of the index file while it reads pages from it (a
// reader answering from pages cached need not: see below), the byte
// FoxPro-compatible programs lock for their index: readers share it,
// a writer holds it alone (Linux open file description locks, which stay
// with this open file and go when the process dies).  A lock not had within
// the lock wait (the table's, 5 seconds unless set) fails with "... is
// locked by another lane".  A reader re-reads the
// header under its lock and drops every cached page when the change counter
// or the free list head moved, or when the file's length is not the one it
// last knew while they stand (a file another program emptied and built
// again, its counter started again), so it never follows a page another
// process was half way through writing.  A writer sets the dirty flag before it
// writes the first page of a change and clears it with the new counter in
// its last write, so a process killed in between leaves a file that is
// detected as damaged when it is next locked.
//
// A table record is written between two index changes: before it, the
// writer notes the record as pending in a change slot of the header (0x10C,
// 32 slots of a record number, 0 when free) and holds the slot's own lock
// byte (0x80000000 + slot, beyond every byte FoxPro-compatible programs
// lock); after it, the key update clears the slot in the same commit and the
// writer lets the byte go.  A slot that holds a record number while nobody
// holds its byte was left by a process that died half way: the keys of that
// record may be stale.  Slots are claimed and noted under the write lock, so
// a commit never writes back another lane's slot from an older copy of the
// header.
//
// A read that finds nothing to wait for need not lock at all (readQuietly):
// on a file of this machine (never a share, whose client may keep an old
// copy of the header without a lock), while no writer holds the lock (one
// that does is waited for under the lock, as before), when the header as
// the disk has it now is, byte for byte, the header this object last read
// under the lock or wrote in its last commit, that header showed no change
// under way (no dirty flag, no change slot taken, no loop mark) and every
// page the read needs is among those cached since, the read answers from
// the cache what it would have answered under the lock: our writers set
// the dirty flag in the header before their first page, and every commit
// moves the counter, so an unmoved header means no commit began since the
// pages were read.  A program that changes pages without moving the header
// is missed as the locked reader misses it (that one keeps its cache while
// the counter, the free list head and the file's length stand); a quiet
// read does not look at the length.  The header is read with
// pread: an index file another program truncates or copies over gives a
// short read or other bytes, and then the lock.  A page not cached, or
// anything that looks like damage, sends the read back to be made again
// under the lock.
//
// What a dead lane left behind is mended by the next lane that locks the
// file, when the owner installed a mender (the table's index does; a bare
// file only reports it as damaged).  Under the write lock, in one commit:
// the keys of each record of a dead lane's slot are made those of the
// record's bytes as they are now (rolled forward, or back when the record
// was never written) and the slot is cleared; a half-written change (dirty
// flag) has every tag rebuilt in place from the table, which also counts the
// rebuild at 0x18C, so a live lane whose change straddled it knows that an
// old key it misses was not lost.  A reader lets its lock go to mend and
// then reads.  A file whose list of tags cannot be read, or that holds two
// tags of one name, is refused as damaged; a re-index rebuilds it.
#include "data/cdx/CdxNode.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace brindle::data::cdx {

// Tag header options (byte 14).
constexpr uint8_t kTagUnique = 0x01;      // one entry per key: the first row of each key
constexpr uint8_t kTagNullable = 0x02;    // every key starts with the null byte (see CdxKey.h)
constexpr uint8_t kTagCandidate = 0x04;   // no two rows of one key: a second is refused
constexpr uint8_t kTagHasFor = 0x08;      // a FOR condition picks the rows the tag holds
constexpr uint8_t kTagCompact = 0x20;
constexpr uint8_t kTagCompound = 0x40;

struct TagInfo {
    std::string name;       // upper case
    std::string keyExpr;
    std::string forExpr;    // empty: every row
    uint32_t header = 0;    // offset of the tag header
    uint32_t root = 0;
    uint16_t keyLen = 0;
    uint8_t options = kTagCompact | kTagCompound;
    bool descending = false;
    uint8_t trail = ' ';    // byte left out at the end of leaf keys
    // The collation the tag's keys were built with, as its header names it
    // (empty or "MACHINE": the bytes of the values themselves).
    std::string collation;
    // The first page of the tag header as read, so that a tag built again
    // keeps what other programs keep there; empty for a new tag.
    std::vector<uint8_t> headerPage;

    // A definition for CdxFile::addTag and CdxTableIndex::addTag: options
    // are kTagUnique or kTagCandidate (the key length and trail byte follow
    // from the expression there).
    static TagInfo of(std::string name, std::string keyExpr, std::string forExpr = {}, bool descending = false,
                      uint8_t options = 0)
    {
        TagInfo t;
        t.name = std::move(name);
        t.keyExpr = std::move(keyExpr);
        t.forExpr = std::move(forExpr);
        t.descending = descending;
        t.options = static_cast<uint8_t>(t.options | options);
        return t;
    }

    bool unique() const { return (options & kTagUnique) != 0; }
    bool candidate() const { return (options & kTagCandidate) != 0; }
    bool machineCollation() const { return collation.empty() || collation == "MACHINE"; }
};

// A place in a tag: an entry of a leaf page, or the end.
struct Cursor {
    uint32_t page = kNoPage;
    size_t index = 0;
    bool atEnd() const { return page == kNoPage; }
};

class CdxFile {
public:
    // Tells the trail byte of a tag from its key expression (a blank for
    // character keys, 0 otherwise).
    using TrailFor = std::function<uint8_t(const std::string& keyExpr)>;

    // Opens the file (creating an empty index with no tags when create is
    // set and the file does not exist).  label names the table in messages.
    CdxFile(const std::string& path, const std::string& label, TrailFor trailFor, bool create);
    ~CdxFile();
    CdxFile(const CdxFile&) = delete;
    CdxFile& operator=(const CdxFile&) = delete;

    const std::string& path() const { return path_; }

    // How long a lock waits for another lane before it fails.
    void setLockWait(int milliseconds) { lockWaitMs_ = milliseconds < 0 ? 0 : milliseconds; }

    // Mends what a dead lane left (see above), under the write lock inside a
    // transaction: brings the keys of staleRecords up to date with their
    // records, or with rebuild set builds every tag of tags() afresh
    // (resetFile, addTag ...).  DataError when it cannot.
    using Mender = std::function<void(CdxFile& f, const std::vector<uint32_t>& staleRecords, bool rebuild)>;
    void setMender(Mender mender) { mender_ = std::move(mender); }
    // Between beginChange and releaseChange: the tags were rebuilt in place
    // meanwhile, so they may already hold the record's new keys.
    bool rebuiltSinceChangeBegan() const;
    // Under a WriteTxn: counts a rebuild of every tag in place (which the
    // mender's rebuilds count themselves), for the lanes whose changes
    // straddle it.
    void countRebuild();
    const std::string& label() const { return label_; }

    // Shared lock for reading; the header is checked and caches refreshed.
    class ReadLock {
    public:
        explicit ReadLock(CdxFile& f);
        ~ReadLock();
        ReadLock(const ReadLock&) = delete;
        ReadLock& operator=(const ReadLock&) = delete;
    private:
        CdxFile& f_;
    };

    // Exclusive lock for one atomic change.  Changes stay in memory until
    // commit(); a transaction left without commit writes nothing.  With
    // repair set a damaged file does not throw: tags() is then empty and the
    // caller is expected to resetFile() and build the tags again.
    class WriteTxn {
    public:
        explicit WriteTxn(CdxFile& f, bool repair = false);
        ~WriteTxn();
        void commit();
        WriteTxn(const WriteTxn&) = delete;
        WriteTxn& operator=(const WriteTxn&) = delete;
    private:
        CdxFile& f_;
        bool done_ = false;
    };

    // Runs look (which reads pages through this object) without the lock
    // when the header shows that the pages cached since the last lock answer
    // for the file (see above), else under a ReadLock; look may be run twice
    // (once without the lock and again under it) and changes nothing.
    template <typename Look>
    auto readQuietly(Look&& look) -> decltype(look());
    // Reads made without the lock by this object (for tests).
    uint64_t quietReads() const { return quietReads_; }

    // --- under either lock
    const std::vector<TagInfo>& tags() const { return tags_; }
    int findTag(const std::string& name) const;   // -1 when absent; case ignored
    bool hasRecordStamp() const { return stamped_; }
    // Changes whenever the list of tags was read again or changed.
    uint64_t tagGeneration() const { return tagGeneration_; }
    // In a repair transaction on a damaged file: the tags whose definitions
    // could still be read.
    const std::vector<TagInfo>& salvagedTags() const { return salvaged_; }
    // Whether a lane found the pages of a tag linked in a loop (see above):
    // every write transaction is then refused.
    bool loopMarked() const;
    // A loop found under the current lock is not marked when it is let go
    // (the caller builds the tags again instead).
    void forgetLoopFound() { loopSeen_ = false; }
    // How many writes this object has made to the file (header, pages, a
    // change's slot, the loop mark): a count that stands still while it
    // writes nothing.
    uint64_t writes() const { return writes_; }
    // How many writes of pages (each of one or more pages in a row) this
    // object's commits have made.
    uint64_t pageWrites() const { return pageWrites_; }
    // The most pages between two pages of a change that one write carries
    // along (pages whose bytes on the disk are known, written again as they
    // are); 0 writes only the pages changed.
    void setGapPages(uint32_t pages) { gapPages_ = pages; }
    // Makes the commit leave the file marked damaged (a key was found
    // missing, so the index no longer matches its table).
    void markDamaged() { markDamaged_ = true; headerChanged_ = true; }
    uint32_t recordStamp() const { return recordStamp_; }
    // The record stamp the file last had on the disk whole: noted by
    // markIndexSynced once a sync of the file completed, so that the keys of
    // rows after it, which a power cut may have left only partly on the
    // disk, are checked by the next opener.  Nothing when no sync was noted
    // since the file was made or started afresh (a rebuild of its tags by
    // resetTagsAfresh notes its own).
    std::optional<uint32_t> syncedStamp() const;
    // The change counter of the header (bytes 8..11), as last read under a
    // lock: it moves with every committed change, whoever made it.
    uint32_t changeCounter() const { return version_; }
    // Records a live lane is changing just now (noted in change slots whose
    // lock byte is held), as the header was last read.
    std::vector<uint32_t> recordsBeingChanged() const;

    // Pending record changes (see above).  beginChange takes the write lock
    // itself; when needed() (asked under that lock) says the keys change, it
    // claims a free slot, waiting up to 10 seconds for one, and notes recno
    // in it.  endChange, under the WriteTxn that updates the keys, clears the
    // slot with its commit; releaseChange then lets the slot go (a change
    // never ended stays noted, so others find the index stale).
    void beginChange(uint32_t recno, const std::function<bool()>& needed);
    void endChange();
    void releaseChange();
    bool changePending() const { return heldSlot_ >= 0; }

    // Reading.  key points to keyLen bytes; pad a partial key with 0x00 for
    // the first entry with that prefix, with 0xFF to pass all of them.
    Cursor lowerBound(int tag, const uint8_t* key, uint32_t recno);   // first entry >= (key, recno)
    Cursor first(int tag);
    Cursor last(int tag);
    Cursor next(int tag, Cursor c);
    Cursor prior(int tag, Cursor c);
    const uint8_t* keyAt(int tag, Cursor c);
    // The keys this thread has read through keyAt, in every file: what a
    // look-up's test counts (a count of keys, not a time).
    static uint64_t keysRead();
    uint32_t recnoAt(int tag, Cursor c);
    // The leaf page the cursor is on, decoded: its keys and record numbers
    // for a walk that reads a tag a page at a time (next() from the page's
    // last entry goes on to the next leaf).  Good while the lock is held.
    std::shared_ptr<const Node> leafAt(int tag, Cursor c);
    uint64_t countKeys(int tag);
    // Reads the pages a change of (key, recno) goes through: the path down
    // to its leaf (no page on it may name itself or a page above it as a
    // child, nor itself as a sibling) and the leaf's neighbours (whose
    // links must lead back to it); damage there is reported (DataError)
    // before anything is written.
    void checkPlace(int tag, const uint8_t* key, uint32_t recno);
    // The same for the tag's first and last leaves, where every walk from
    // either end starts: a change anywhere in the tag is refused while a
    // walk from an end would meet a loop there.  Once for each tag while
    // the pages read stay good (this lane's own changes keep the links
    // right).
    void checkEnds(int tag);
    // Every entry in order, for checks and tests.
    std::vector<std::pair<std::string, uint32_t>> entries(int tag);

    // --- writing, under a WriteTxn
    // Adds (key, recno); an identical entry already there is left alone.
    void insertKey(int tag, const uint8_t* key, uint32_t recno);
    // Adds n entries (keys: n keys of the tag's length one after another),
    // given in order of key and then record number, as insertKey each: the
    // entries that go into one leaf go in together, its page written once.
    void insertKeys(int tag, const uint8_t* keys, const uint32_t* recnos, size_t n);
    // Removes (key, recno); false when it is not there.
    bool removeKey(int tag, const uint8_t* key, uint32_t recno);
    // Adds a tag built from the given entries (sorted here; for a unique tag
    // only the first row of each key is kept).  A tag of that name is
    // dropped first.  The definition gives name, expressions, key length,
    // trail byte, direction, options and, for a tag built again, the header
    // page it had.
    void addTag(const TagInfo& definition, std::vector<std::pair<std::string, uint32_t>> entries);
    void addTag(const std::string& name, const std::string& keyExpr, uint16_t keyLen, uint8_t trail,
                bool descending, std::vector<std::pair<std::string, uint32_t>> entries);
    bool dropTag(const std::string& name);
    // Starts the file afresh with no tags (for a rebuild of everything).
    void resetFile();
    // The same, keeping the change slots of live lanes and the count of
    // rebuilds (for a rebuild in place while lanes have the table open).
    void resetTags();
    // resetTags for a rebuild that a power cut must not tear: the tags are
    // built in new pages beyond the file's end, and the commit takes them to
    // the disk before the header that names them, then the header with the
    // note that it is on the disk whole (see syncedStamp), then frees the old
    // pages; the old index stays whole on the disk until the new one is.
    void resetTagsAfresh();
    // Under a WriteTxn: notes that the keys of record recno changed (an edit
    // of a key, a dead lane's change mended), so that the next opener looks
    // at it as at the records after the last noted sync: a power cut may
    // have kept the change of the row and not of the index pages.  Up to 16
    // records are noted; beyond them the note is full (editNoteFull).
    void noteEdited(uint32_t recno);
    // The records noted since the last noted sync; nothing when more were
    // changed than the note holds.
    std::optional<std::vector<uint32_t>> editedSinceSync() const;
    bool editNoteFull() const;
    // Takes the table file (open as tableFd) and then the index to the disk
    // between two changes and notes the sync (markIndexSynced): for a lane
    // whose change filled the note of changed records.
    void syncWithTable(int tableFd);
    void setRecordStamp(uint32_t records);

    // For tests of a lane killed half way: called in every commit once the
    // header is marked dirty and the first page is written.
    static inline std::function<void()> midCommit;
    // For tests of power cuts: called with the file's path before each sync
    // this object makes (the file then holds what the sync takes to the disk).
    static inline std::function<void(const std::string& path)> beforeSync;

    // Message helpers: DataError texts naming the table.
    [[noreturn]] void damaged(const std::string& why) const;

private:
    struct Tree {
        uint32_t root;
        uint16_t keyLen;
        uint8_t trail;
        int tag;   // -1: the directory
    };
    using Path = std::vector<std::pair<uint32_t, size_t>>;

    Tree tree(int tag) const;
    Tree directory() const;
    void setRoot(const Tree& t, uint32_t root);

    // A quiet read was refused (a page not cached, or what looks like
    // damage): the read is made again under the lock.
    struct QuietRefused {};
    // Begins a read without the lock when the header allows it (see above).
    bool beginQuiet();
    void endQuiet() noexcept;
    // After a read of the header under the lock or a commit: notes it as
    // the header quiet reads compare with, when it shows no change under way.
    void noteQuietHeader(const uint8_t* h);

    void lock(bool exclusive);
    void unlock();
    void releaseLockByte() noexcept;
    // Damage that is a loop in the links: reported, and the file marked
    // when the outermost lock is let go (markLoop).
    [[noreturn]] void loopFound(const std::string& why);
    void markLoop() noexcept;
    // Reads the header; reloads the tags when the file changed.  With
    // mendable set, what a dead lane left is noted for mend() instead of
    // reported.
    void sync(bool mendable = false);
    bool needsMend() const { return mendRebuild_ || !mendSlots_.empty(); }
    void openTxn(bool repair);   // under the write lock
    // openTxn of an empty file (see there); DataError unless repair.
    void forgetFile(bool repair);
    void mend();
    void loadTags();
    void checkTagNames() const;
    void readRaw(uint32_t offset, uint8_t* out, size_t len);
    // Whether every page in [from, to) is among known_.
    bool gapKnown(uint64_t from, uint64_t to) const;
    std::shared_ptr<const Node> node(const Tree& t, uint32_t offset);
    void putNode(uint32_t offset, const Node& n, uint8_t trail);
    void putRaw(uint32_t offset, const uint8_t* page);
    uint32_t allocPage();
    uint32_t allocHeader();
    void freePage(uint32_t offset);
    void freeTree(const Tree& t, uint32_t offset, int depth = 0);
    uint32_t buildTree(uint16_t keyLen, uint8_t trail, const std::vector<std::pair<std::string, uint32_t>>& entries);
    void writeTagHeader(uint32_t offset, const TagInfo& t);
    Cursor lowerBoundIn(const Tree& t, const uint8_t* key, uint32_t recno);
    Cursor skipEmptyRight(const Tree& t, Cursor c);
    // The first entry of the next leaf to the right (or the last of the
    // next to the left) of page from, passing over empty pages; the end
    // when there is none.  Damage when the link leads to a page that is no
    // leaf, back to a page already passed, or to keys that do not go on
    // rising (falling) from those of page from.
    Cursor neighbour(const Tree& t, uint32_t from, bool right);
    std::string treeName(const Tree& t) const;
    // More steps along sibling or child links than this can only be a loop.
    uint64_t pageLimit() const;
    Cursor outerEntry(int tag, bool last);
    // Down the outermost children of a tag to its first or last leaf;
    // false when an empty interior page ends the way.
    bool outerLeaf(const Tree& t, bool last, Path& path, uint32_t& leaf);
    // checkPlace's look at the pages of a way down to leaf and at the
    // leaf's neighbours.
    void checkWay(const Tree& t, const Path& path, uint32_t leaf);
    bool descend(const Tree& t, const uint8_t* key, uint32_t recno, Path& path, uint32_t& leaf);
    void insertIn(const Tree& t, const uint8_t* key, uint32_t recno);
    // Puts the first of n entries (in order of key and record number) where
    // the tree leads it, and those after it into the same leaf while they
    // belong there (up to its last entry, or anywhere in the tree's last
    // leaf) and its page still holds them; the page is written once.  The
    // entries it took (at least one): one that would not fit goes first next
    // time, splitting the page.
    size_t insertRun(const Tree& t, const uint8_t* keys, const uint32_t* recnos, size_t n);
    bool removeIn(const Tree& t, const uint8_t* key, uint32_t recno);
    void storeUp(const Tree& t, Path& path, uint32_t off, Node n, bool maxChanged);
    void updateMaxUp(const Tree& t, Path& path, const uint8_t* key, uint32_t recno);
    void collapseRoot(const Tree& t);
    void commit();
    // An empty root page of the tag directory, at a page allocPage gives.
    void newDirectoryRoot();
    // commit() of the tags built by resetTagsAfresh, in its order.
    void commitAfresh();
    // fdatasync of the file (beforeSync first).
    void syncFile();
    void abort();
    void writeHeader(bool dirty);
    bool slotHeldElsewhere(int slot) const;

    std::string path_;
    std::string label_;
    TrailFor trailFor_;
    int fd_ = -1;
    int lockDepth_ = 0;
    int lockWaitMs_ = 5000;
    Mender mender_;
    bool mendRebuild_ = false;
    std::vector<int> mendSlots_;
    std::vector<uint32_t> mendRecords_;
    uint32_t changeRebuilds_ = 0;
    bool exclusive_ = false;

    // Header as last read or written.
    uint8_t header_[kPageSize] = {};
    uint32_t dirRoot_ = 0;
    uint32_t freeHead_ = kNoPage;
    uint32_t version_ = 0;
    bool stamped_ = false;
    uint64_t writes_ = 0;
    uint32_t recordStamp_ = 0;
    bool loaded_ = false;
    uint32_t loadedVersion_ = 0;
    uint32_t loadedFree_ = 0;
    std::vector<TagInfo> tags_;
    std::vector<TagInfo> salvaged_;
    uint64_t tagGeneration_ = 0;
    bool markDamaged_ = false;
    bool loopSeen_ = false;
    int heldSlot_ = -1;
    bool localFile_ = false;   // a file of this machine: quiet reads may be made
    bool quiet_ = false;       // a quiet read is under way
    bool quietValid_ = false;  // quietHeader_ holds a header quiet reads may compare with
    uint8_t quietHeader_[kPageSize] = {};
    uint64_t quietReads_ = 0;

    std::unordered_map<uint32_t, std::shared_ptr<const Node>> cache_;
    // Pages whose bytes on the disk are known: as read under a lock, or as
    // this object's last commit wrote them; dropped with the cache.  Kept
    // only once this object has committed a change: a handle that only
    // reads (a look-up, a report's walk) copies no page for writes it never
    // makes.
    std::unordered_map<uint32_t, std::vector<uint8_t>> known_;
    bool keepsKnown_ = false;
    static constexpr size_t kMostKnownPages = 8192;
    uint32_t gapPages_ = 8;
    uint64_t pageWrites_ = 0;
    std::unordered_set<uint32_t> checkedLeaves_;   // leaves whose links checkPlace found sound
    std::unordered_set<uint32_t> checkedEnds_;     // roots of tags whose ends checkEnds found sound
    void clearCache();
    void forget(uint32_t offset);
    // Pending writes of the open transaction.
    std::map<uint32_t, std::vector<uint8_t>> dirty_;
    bool inTxn_ = false;
    bool tookEmpty_ = false;   // this transaction is a repair that took an empty file as a new index
    bool headerChanged_ = false;
    uint64_t fileEnd_ = 0;
    // The file's length as this object last knew it (read under its last
    // lock, or left by its last commit), while the header showed endVersion_
    // and endFree_: the length under a header that still shows them, unless
    // a program changed the file without moving them.
    bool endKnown_ = false;
    uint64_t knownEnd_ = 0;
    uint32_t endVersion_ = 0;
    uint32_t endFree_ = 0;
    bool truncate_ = false;
    uint32_t afreshFrom_ = 0;   // resetTagsAfresh: the end of the old pages; 0 otherwise
};

template <typename Look>
auto CdxFile::readQuietly(Look&& look) -> decltype(look())
{
    if (beginQuiet()) {
        try {
            auto result = look();
            endQuiet();
            return result;
        } catch (const QuietRefused&) {
            endQuiet();
        } catch (...) {
            endQuiet();
            throw;
        }
    }
    ReadLock lock(*this);
    return look();
}

// Notes in the header of the index file open as fd, under the index lock
// (shared will do) right after the file was synced, that its record stamp
// is on the disk with every page it vouches for (see syncedStamp).  Does
// nothing for a file this program did not mark or a change left half
// written; a file open for reading only keeps its note as it was.
void markIndexSynced(int fd);
// Whether the header of the index file open as fd notes rows whose keys
// are being changed (a change slot) or were changed since its last noted
// sync, under the index lock (shared will do): a flush then takes the
// index to the disk before the rows, so that a row never reaches the disk
// before the note that asks the next opener to look at its keys.
bool indexNotesEdits(int fd);

} // namespace brindle::data::cdx
