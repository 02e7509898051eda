// What one handle of an index file keeps between its locks (pages cached,
// copies of pages known to be the disk's, the file's length as its last
// commit left it, the header) against what other programs do to the file
// meanwhile, and against a read lock taken inside its own transaction.
#include "data/DataError.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxNode.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle::data;
using namespace brindle::data::cdx;

namespace {

using Entry = std::pair<std::string, uint32_t>;
constexpr uint16_t kLen = 12;

std::string key(const std::string& s)
{
    std::string k = s;
    k.resize(kLen, ' ');
    return k;
}

const uint8_t* bytes(const std::string& k) { return reinterpret_cast<const uint8_t*>(k.data()); }

// n rows keyed prefix + number: enough keys for a tree of several levels.
std::vector<Entry> rows(const std::string& prefix, uint32_t n, uint32_t firstRecno = 1)
{
    std::vector<Entry> out;
    for (uint32_t i = 0; i < n; ++i)
        out.push_back({key(prefix + std::to_string(100000 + i)), firstRecno + i});
    return out;
}

// The entries of tag name as a handle opened afresh reads them.
std::vector<Entry> freshEntries(const std::string& path, const char* name)
{
    CdxFile f(path, "T", nullptr, false);
    CdxFile::ReadLock lock(f);
    const int tag = f.findTag(name);
    if (tag < 0)
        return {};
    return f.entries(tag);
}

uint32_t headerWord(const std::string& path, off_t at)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    uint8_t b[4] = {};
    EXPECT_EQ(::pread(fd, b, 4, at), 4);
    ::close(fd);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// (throws rather than asserts: it is also run in a forked process)
void truncateTo(const std::string& path, off_t size)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    const bool cut = fd >= 0 && ::ftruncate(fd, size) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!cut)
        throw DataError("cannot cut " + path);
}

// Runs step in a forked process (another program at the file); true when
// it ended well.
bool inOtherProcess(const std::function<void()>& step)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 0;
        try {
            step();
        } catch (...) {
            rc = 1;
        }
        ::_exit(rc);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class CdxHandleStateTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("t.cdx").toStdString(); }

    // A handle that has built tag K of the old rows and committed a change
    // after it, so that it keeps pages cached, copies of pages it knows and
    // the file's length.
    std::unique_ptr<CdxFile> lane(const std::vector<Entry>& old)
    {
        auto f = std::make_unique<CdxFile>(path(), "T", nullptr, true);
        {
            CdxFile::WriteTxn txn(*f);
            f->addTag("K", "K", kLen, ' ', false, old);
            txn.commit();
        }
        {
            CdxFile::WriteTxn txn(*f);
            f->insertKey(f->findTag("K"), bytes(old.back().first), old.back().second + 1);
            txn.commit();
        }
        CdxFile::ReadLock lock(*f);
        EXPECT_EQ(f->countKeys(f->findTag("K")), old.size() + 1);
        return f;
    }
};

} // namespace

// Another program empties the file and builds it again as a new index, the
// way this program makes one: its change counter starts again and may come
// to stand where the old one stood, with the same free list head (but not
// the same length).  A handle that had the old file must read and change
// the new one.  (A read without the lock trusts the header alone: with the
// counter met again it is not asked of it here.)
TEST_F(CdxHandleStateTest, AFileEmptiedAndBuiltAgainByAnotherProgramIsReadAsTheNewFile)
{
    const std::vector<Entry> old = rows("OLD", 2000);
    const std::vector<Entry> fresh = rows("NEW", 700, 5000);
    enum class First { LockedRead, QuietRead, Write };   // what our handle does next
    struct Case {
        const char* name;
        First first;
        bool sameCounter;   // the new file's counter brought to stand where the old one stood
    };
    const Case cases[] = {{"locked read", First::LockedRead, false},
                          {"quiet read", First::QuietRead, false},
                          {"write", First::Write, false},
                          {"locked read, counter met again", First::LockedRead, true},
                          {"write, counter met again", First::Write, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            std::remove(path().c_str());
            auto ours = lane(old);
            const uint32_t oldCounter = ours->changeCounter();
            ASSERT_TRUE(inOtherProcess([&] {
                truncateTo(path(), 0);
                CdxFile other(path(), "T", nullptr, true);
                {
                    CdxFile::WriteTxn txn(other);
                    other.addTag("K", "K", kLen, ' ', false, fresh);
                    txn.commit();
                }
                // Changes that leave the keys as they are, each moving the
                // counter on, until it stands where the old file's stood.
                for (int turn = 0; c.sameCounter && other.changeCounter() < oldCounter && turn < 100; ++turn) {
                    CdxFile::WriteTxn txn(other);
                    other.insertKey(other.findTag("K"), bytes(key("GONE")), 1);
                    if (!other.removeKey(other.findTag("K"), bytes(key("GONE")), 1))
                        throw DataError("a key put in was not found");
                    txn.commit();
                }
                if (c.sameCounter && other.changeCounter() != oldCounter)
                    throw DataError("counter passed the old one");
            }));
            if (c.sameCounter) {
                ASSERT_EQ(headerWord(path(), 4), kNoPage) << "no free page, as in the old file";
            }
            const std::string probe = fresh[350].first;
            auto look = [&] {
                const int tag = ours->findTag("K");
                const Cursor at = ours->lowerBound(tag, bytes(probe), 0);
                return at.atEnd() ? Entry{} : Entry{std::string(reinterpret_cast<const char*>(ours->keyAt(tag, at)), kLen),
                                                    ours->recnoAt(tag, at)};
            };
            if (c.first != First::Write) {
                const Entry found = c.first == First::QuietRead ? ours->readQuietly(look) : [&] {
                    CdxFile::ReadLock lock(*ours);
                    return look();
                }();
                EXPECT_EQ(found, fresh[350]);
            }
            // A change made now goes into the new file, and reads it.
            {
                CdxFile::WriteTxn txn(*ours);
                ours->insertKey(ours->findTag("K"), bytes(key("NEW2")), 9999);
                EXPECT_EQ(look(), fresh[350]);
                txn.commit();
            }
            std::vector<Entry> want = fresh;
            want.push_back({key("NEW2"), 9999});
            std::sort(want.begin(), want.end());
            EXPECT_EQ(freshEntries(path(), "K"), want);
            ours.reset();
        } catch (const DataError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Another program empties the file and leaves it so.  A handle that had the
// old file refuses to write keys into it (there are no tags to hold them,
// and a header written now would vouch for rows it has no keys of) and
// writes nothing; a repair takes it as a new index with no tags (the old
// ones' definitions kept to build them again), and what it builds there is
// a sound index with nothing of the old file's pages in it.
TEST_F(CdxHandleStateTest, AFileLeftEmptyIsTakenAsANewIndexOnlyByARepair)
{
    const std::vector<Entry> old = rows("OLD", 2000);
    auto ours = lane(old);
    truncateTo(path(), 0);
    try {
        CdxFile::WriteTxn txn(*ours);
        ours->insertKey(ours->findTag("K"), bytes(key("OLD9")), 9);
        txn.commit();
        ADD_FAILURE() << "keys were written into an emptied index";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("re-index"), std::string::npos) << e.what();
    }
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_THROW({ CdxFile::ReadLock lock(*ours); }, DataError);

    const std::vector<Entry> fresh = rows("NEW", 300, 7000);
    {
        CdxFile::WriteTxn txn(*ours, true);
        EXPECT_TRUE(ours->tags().empty());
        EXPECT_EQ(ours->findTag("K"), -1);
        ASSERT_EQ(ours->salvagedTags().size(), 1u);
        EXPECT_EQ(ours->salvagedTags()[0].name, "K");
        ours->resetFile();
        ours->addTag("J", "J", kLen, ' ', false, fresh);
        txn.commit();
    }
    EXPECT_EQ(freshEntries(path(), "J"), fresh);
    {
        CdxFile check(path(), "T", nullptr, false);
        CdxFile::ReadLock lock(check);
        ASSERT_EQ(check.tags().size(), 1u);
        EXPECT_EQ(check.findTag("K"), -1);
    }
    // Our handle reads and changes the new file.
    {
        CdxFile::WriteTxn txn(*ours);
        ours->insertKey(ours->findTag("J"), bytes(key("NEW0")), 1);
        txn.commit();
    }
    std::vector<Entry> want = fresh;
    want.insert(want.begin(), {key("NEW0"), 1});
    EXPECT_EQ(freshEntries(path(), "J"), want);
}

// A re-index by another handle cuts the file short and builds its tags
// again (fewer pages than before): a handle that had the longer file reads
// the new tags and puts its new pages at the new end, over nothing of them.
TEST_F(CdxHandleStateTest, AFileShrunkByAReindexIsReadAndGrownAsItNowIs)
{
    const std::vector<Entry> old = rows("OLD", 3000);
    auto ours = lane(old);
    struct stat before {};
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    const std::vector<Entry> fresh = rows("NEW", 200, 9000);
    {
        CdxFile other(path(), "T", nullptr, false);
        CdxFile::WriteTxn txn(other, true);
        other.resetTags();
        other.addTag("K", "K", kLen, ' ', false, fresh);
        txn.commit();
    }
    struct stat after {};
    ASSERT_EQ(::stat(path().c_str(), &after), 0);
    ASSERT_LT(after.st_size, before.st_size / 4);
    std::vector<Entry> want = fresh;
    {
        CdxFile::WriteTxn txn(*ours);
        const int tag = ours->findTag("K");
        ASSERT_EQ(ours->countKeys(tag), fresh.size());
        // Enough keys to split pages, so new pages are taken at the end.
        for (uint32_t i = 0; i < 400; ++i) {
            const Entry e{key("ADD" + std::to_string(10000 + i)), 20000 + i};
            ours->insertKey(tag, bytes(e.first), e.second);
            want.push_back(e);
        }
        txn.commit();
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(freshEntries(path(), "K"), want);
}

// A read lock taken inside a write transaction (a look-up made while the
// keys of a row go in) must leave the transaction's own changes as they
// were: the free list head it moved, the directory root, the record stamp,
// the change slot it cleared.
TEST_F(CdxHandleStateTest, AReadLockInsideATransactionKeepsItsChanges)
{
    struct Case {
        const char* name;
        std::function<void(CdxFile&)> before;   // in the transaction, before the read lock
        std::function<void(CdxFile&)> after;    // after it
        std::function<void(CdxFile&)> check;    // on a handle opened afresh, after the commit
        uint64_t keysInside;                     // tag K's keys under the read lock
    };
    // Free pages to take: tag D dropped in a commit of its own.
    auto withFreePages = [](CdxFile& f) {
        {
            CdxFile::WriteTxn txn(f);
            f.addTag("D", "D", kLen, ' ', false, rows("D", 1500));
            txn.commit();
        }
        CdxFile::WriteTxn txn(f);
        ASSERT_TRUE(f.dropTag("D"));
        txn.commit();
    };
    auto addRows = [](const std::string& prefix, uint32_t first) {
        return [prefix, first](CdxFile& f) {
            for (uint32_t i = 0; i < 600; ++i)
                f.insertKey(f.findTag("K"), bytes(key(prefix + std::to_string(100000 + i))), first + i);
        };
    };
    const Case cases[] = {
        {"pages taken from the free list on both sides of the read lock", addRows("P", 10000), addRows("Q", 20000),
         [](CdxFile& g) {
             CdxFile::ReadLock lock(g);
             std::vector<Entry> want = rows("K", 50);
             for (const Entry& e : rows("P", 600, 10000))
                 want.push_back(e);
             for (const Entry& e : rows("Q", 600, 20000))
                 want.push_back(e);
             std::sort(want.begin(), want.end());
             EXPECT_EQ(g.entries(g.findTag("K")), want);
         },
         650},
        {"tags added before the read lock (the directory root and the file's end move)",
         [](CdxFile& f) {
             for (int t = 0; t < 60; ++t)
                 f.addTag("T" + std::to_string(t), "T", kLen, ' ', false, rows("T", 3));
         },
         [](CdxFile& f) { f.addTag("U", "U", kLen, ' ', false, rows("U", 400)); },
         [](CdxFile& g) {
             CdxFile::ReadLock lock(g);
             EXPECT_EQ(g.tags().size(), 62u);
             EXPECT_EQ(g.entries(g.findTag("T59")), rows("T", 3));
             EXPECT_EQ(g.entries(g.findTag("U")), rows("U", 400));
             EXPECT_EQ(g.entries(g.findTag("K")), rows("K", 50));
         },
         50},
        {"the record stamp set before the read lock", [](CdxFile& f) { f.setRecordStamp(4321); },
         [](CdxFile&) {},
         [](CdxFile& g) {
             CdxFile::ReadLock lock(g);
             EXPECT_EQ(g.recordStamp(), 4321u);
         },
         50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            std::remove(path().c_str());
            CdxFile f(path(), "T", nullptr, true);
            {
                CdxFile::WriteTxn txn(f);
                f.addTag("K", "K", kLen, ' ', false, rows("K", 50));
                txn.commit();
            }
            withFreePages(f);
            ASSERT_NE(headerWord(path(), 4), kNoPage);
            {
                CdxFile::WriteTxn txn(f);
                c.before(f);
                {
                    CdxFile::ReadLock lock(f);
                    // (a look-up, as a candidate check makes, reads the
                    // pages the transaction changed so far)
                    EXPECT_EQ(f.countKeys(f.findTag("K")), c.keysInside);
                }
                c.after(f);
                txn.commit();
            }
            CdxFile g(path(), "T", nullptr, false);
            c.check(g);
            const uint64_t keys = [&] {
                CdxFile::ReadLock lock(g);
                return g.countKeys(g.findTag("K"));
            }();
            // Every page is used once: a page taken twice shows as a tag that
            // reads wrong above, or as entries lost here after more changes.
            {
                CdxFile::WriteTxn txn(f);
                f.insertKey(f.findTag("K"), bytes(key("LAST")), 99999);
                txn.commit();
            }
            CdxFile h(path(), "T", nullptr, false);
            CdxFile::ReadLock lock(h);
            EXPECT_EQ(h.countKeys(h.findTag("K")), keys + 1);
        } catch (const DataError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// The change slot a transaction clears (its row's keys are in) stays
// cleared when a read lock is taken after it, inside the transaction.
TEST_F(CdxHandleStateTest, AChangeSlotClearedBeforeANestedReadLockStaysCleared)
{
    CdxFile f(path(), "T", nullptr, true);
    {
        CdxFile::WriteTxn txn(f);
        f.addTag("K", "K", kLen, ' ', false, rows("K", 50));
        txn.commit();
    }
    f.beginChange(77, [] { return true; });
    {
        CdxFile::ReadLock lock(f);
        ASSERT_EQ(f.recordsBeingChanged(), std::vector<uint32_t>{77});
    }
    {
        CdxFile::WriteTxn txn(f);
        f.insertKey(f.findTag("K"), bytes(key("R77")), 77);
        f.endChange();
        {
            CdxFile::ReadLock lock(f);
            EXPECT_TRUE(f.recordsBeingChanged().empty());
        }
        txn.commit();
    }
    f.releaseChange();
    // Nobody holds the slot now: were it still noted, a reader would take it
    // for a dead lane's change and refuse the file.
    CdxFile g(path(), "T", nullptr, false);
    CdxFile::ReadLock lock(g);
    EXPECT_TRUE(g.recordsBeingChanged().empty());
    EXPECT_EQ(g.countKeys(g.findTag("K")), 51u);
}

// After this handle built its tags afresh (a re-index that leaves the old
// pages as a free list), another program empties the file and builds it
// again the same way, its counter and free list head brought to stand where
// ours stand, its length not ours.  Our next locked read and our next
// change must be of the new file.
TEST_F(CdxHandleStateTest, AFileReplacedAfterOurOwnReindexIsReadAsTheNewFile)
{
    const std::vector<Entry> old = rows("OLD", 2000);
    const std::vector<Entry> fresh = rows("NEW", 700, 5000);
    const bool writeFirst[] = {false, true};
    for (const bool write : writeFirst) {
        SCOPED_TRACE(write ? "write first" : "locked read first");
        try {
            std::remove(path().c_str());
            auto ours = lane(old);
            {
                CdxFile::WriteTxn txn(*ours, true);
                ours->resetTagsAfresh();
                ours->addTag("K", "K", kLen, ' ', false, old);
                txn.commit();
            }
            const uint32_t ourCounter = ours->changeCounter();
            const uint32_t ourFree = headerWord(path(), 4);
            ASSERT_NE(ourFree, kNoPage) << "the old pages are a free list";
            struct stat ourLength {};
            ASSERT_EQ(::stat(path().c_str(), &ourLength), 0);
            ASSERT_TRUE(inOtherProcess([&] {
                truncateTo(path(), 0);
                CdxFile other(path(), "T", nullptr, true);
                {
                    CdxFile::WriteTxn txn(other);
                    other.addTag("K", "K", kLen, ' ', false, fresh);
                    txn.commit();
                }
                {
                    CdxFile::WriteTxn txn(other, true);
                    other.resetTagsAfresh();
                    other.addTag("K", "K", kLen, ' ', false, fresh);
                    txn.commit();
                }
                // Header-only changes, each moving the counter on.
                for (uint32_t turn = 1; other.changeCounter() < ourCounter && turn < 100; ++turn) {
                    CdxFile::WriteTxn txn(other);
                    other.setRecordStamp(turn);
                    txn.commit();
                }
                if (other.changeCounter() != ourCounter)
                    throw DataError("counter passed ours");
            }));
            ASSERT_EQ(headerWord(path(), 4), ourFree) << "free list head as ours";
            struct stat theirs {};
            ASSERT_EQ(::stat(path().c_str(), &theirs), 0);
            ASSERT_NE(theirs.st_size, ourLength.st_size);
            const std::string probe = fresh[350].first;
            auto look = [&] {
                const int tag = ours->findTag("K");
                const Cursor at = ours->lowerBound(tag, bytes(probe), 0);
                return at.atEnd() ? Entry{} : Entry{std::string(reinterpret_cast<const char*>(ours->keyAt(tag, at)), kLen),
                                                    ours->recnoAt(tag, at)};
            };
            if (!write) {
                CdxFile::ReadLock lock(*ours);
                EXPECT_EQ(look(), fresh[350]);
                EXPECT_EQ(ours->countKeys(ours->findTag("K")), fresh.size());
            }
            {
                CdxFile::WriteTxn txn(*ours);
                ours->insertKey(ours->findTag("K"), bytes(key("NEW2")), 9999);
                EXPECT_EQ(look(), fresh[350]);
                txn.commit();
            }
            std::vector<Entry> want = fresh;
            want.push_back({key("NEW2"), 9999});
            std::sort(want.begin(), want.end());
            EXPECT_EQ(freshEntries(path(), "K"), want);
        } catch (const DataError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// A transaction that frees pages (keys removed, a tag dropped) and takes
// read locks inside itself must go on from the free list as it made it: it
// leaves the same file, to the byte, as the same transaction without them.
// One given up after such a lock leaves the file, and what the handle reads
// next, as they were before it.
TEST_F(CdxHandleStateTest, PagesFreedBeforeANestedReadLockAreTakenOnceAfterIt)
{
    const std::vector<Entry> k = rows("K", 3000);
    const std::vector<Entry> j = rows("J", 1500, 4000);
    const std::vector<Entry> q = rows("Q", 2500, 8000);
    // The file the transaction leaves, after more changes through the same
    // handle (a page used twice shows as keys lost there).
    auto run = [&](const std::string& file, bool nested, bool abandon) {
        CdxFile f(file, "T", nullptr, true);
        {
            CdxFile::WriteTxn txn(f);
            f.addTag("K", "K", kLen, ' ', false, k);
            f.addTag("J", "J", kLen, ' ', false, j);
            txn.commit();
        }
        const uint32_t freeBefore = headerWord(file, 4);
        try {
            CdxFile::WriteTxn txn(f);
            for (size_t i = 500; i < k.size(); ++i)
                if (!f.removeKey(f.findTag("K"), bytes(k[i].first), k[i].second))
                    ADD_FAILURE() << "key " << i << " not found";
            EXPECT_TRUE(f.dropTag("J"));
            if (nested) {
                CdxFile::ReadLock lock(f);
                EXPECT_EQ(f.findTag("J"), -1);
                EXPECT_EQ(f.countKeys(f.findTag("K")), 500u);
            }
            for (const Entry& e : q)
                f.insertKey(f.findTag("K"), bytes(e.first), e.second);
            if (nested) {
                CdxFile::ReadLock lock(f);
                EXPECT_EQ(f.countKeys(f.findTag("K")), 3000u);
            }
            f.addTag("M", "M", kLen, ' ', false, rows("M", 300));
            if (abandon)
                throw DataError("given up");
            txn.commit();
        } catch (const DataError& e) {
            EXPECT_TRUE(abandon) << e.what();
        }
        std::vector<Entry> wantK;
        if (abandon) {
            wantK = k;
            EXPECT_EQ(headerWord(file, 4), freeBefore);
            CdxFile::ReadLock lock(f);
            EXPECT_EQ(f.findTag("M"), -1);
            EXPECT_GE(f.findTag("J"), 0);
            if (f.findTag("J") >= 0)
                EXPECT_EQ(f.entries(f.findTag("J")), j);
            EXPECT_EQ(f.entries(f.findTag("K")), k);
        } else {
            wantK.assign(k.begin(), k.begin() + 500);
            wantK.insert(wantK.end(), q.begin(), q.end());
            std::sort(wantK.begin(), wantK.end());
        }
        EXPECT_EQ(freshEntries(file, "K"), wantK);
        {
            CdxFile::WriteTxn txn(f);
            for (uint32_t i = 0; i < 800; ++i) {
                const Entry e{key("Z" + std::to_string(100000 + i)), 30000 + i};
                f.insertKey(f.findTag("K"), bytes(e.first), e.second);
                wantK.push_back(e);
            }
            txn.commit();
        }
        std::sort(wantK.begin(), wantK.end());
        EXPECT_EQ(freshEntries(file, "K"), wantK);
        if (abandon)
            EXPECT_EQ(freshEntries(file, "J"), j);
        else
            EXPECT_EQ(freshEntries(file, "M"), rows("M", 300));
        const int fd = ::open(file.c_str(), O_RDONLY);
        std::string bytesOf;
        char buf[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;)
            bytesOf.append(buf, size_t(n));
        if (fd >= 0)
            ::close(fd);
        return bytesOf;
    };
    const bool giveUp[] = {false, true};
    for (const bool abandon : giveUp) {
        SCOPED_TRACE(abandon ? "given up" : "committed");
        try {
            const std::string plainFile = dir.filePath(abandon ? "p1.cdx" : "p0.cdx").toStdString();
            const std::string nestedFile = dir.filePath(abandon ? "n1.cdx" : "n0.cdx").toStdString();
            const std::string plain = run(plainFile, false, abandon);
            const std::string nested = run(nestedFile, true, abandon);
            ASSERT_GT(plain.size(), 1024u);
            EXPECT_EQ(nested.size(), plain.size());
            EXPECT_TRUE(nested == plain) << "the files differ";
        } catch (const DataError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// A repair of an emptied file that is given up before its commit leaves the
// file empty; the next repair still has every old tag's definition to build
// again, however many tags there were.
TEST_F(CdxHandleStateTest, ARepairOfAnEmptiedFileGivenUpLeavesEveryTagToTheNext)
{
    const std::vector<Entry> old = rows("OLD", 400);
    auto ours = lane(old);
    {
        CdxFile::WriteTxn txn(*ours);
        ours->addTag("J", "J", kLen, ' ', false, rows("J", 50));
        ours->addTag("L", "L", kLen, ' ', false, rows("L", 60));
        txn.commit();
    }
    ASSERT_TRUE(inOtherProcess([&] { truncateTo(path(), 0); }));
    EXPECT_THROW({ CdxFile::ReadLock lock(*ours); }, DataError);
    EXPECT_THROW({ CdxFile::WriteTxn txn(*ours); }, DataError);
    auto names = [](const std::vector<TagInfo>& tags) {
        std::set<std::string> out;
        for (const TagInfo& t : tags)
            out.insert(t.name);
        return out;
    };
    const std::set<std::string> all{"J", "K", "L"};
    {
        CdxFile::WriteTxn txn(*ours, true);
        EXPECT_TRUE(ours->tags().empty());
        EXPECT_EQ(names(ours->salvagedTags()), all);
        ours->resetFile();
        ours->addTag("J", "J", kLen, ' ', false, rows("J", 50));
        // given up: no commit
    }
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    {
        CdxFile::WriteTxn txn(*ours, true);
        EXPECT_TRUE(ours->tags().empty());
        EXPECT_EQ(names(ours->salvagedTags()), all);
        const std::vector<TagInfo> defs = ours->salvagedTags();
        ours->resetFile();
        for (const TagInfo& d : defs)
            ours->addTag(d, rows(d.name, 20));
        txn.commit();
    }
    for (const char* t : {"J", "K", "L"})
        EXPECT_EQ(freshEntries(path(), t), rows(t, 20)) << t;
}

// The change counter wraps past its highest value: a handle that read the
// file at the highest value finds the change that brought it round to
// zero, under the lock and without it.
TEST_F(CdxHandleStateTest, ACounterWrappingRoundIsAChangeLikeAnyOther)
{
    const std::vector<Entry> old = rows("OLD", 600);
    auto writer = lane(old);
    // Another program sets the counter to its highest value.
    auto counterToTop = [&] {
        return inOtherProcess([&] {
            const int fd = ::open(path().c_str(), O_RDWR);
            const uint8_t top[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            const bool put = fd >= 0 && ::pwrite(fd, top, 4, 8) == 4;
            if (fd >= 0)
                ::close(fd);
            if (!put)
                throw DataError("cannot set the counter");
        });
    };
    ASSERT_TRUE(counterToTop());
    const std::string added = key("NEW1");
    const bool quietFlags[] = {false, true};
    for (const bool quiet : quietFlags) {
        SCOPED_TRACE(quiet ? "read without the lock" : "read under the lock");
        try {
            CdxFile reader(path(), "T", nullptr, false);
            auto look = [&] {
                const int tag = reader.findTag("K");
                const Cursor at = reader.lowerBound(tag, bytes(added), 0);
                return !at.atEnd() && std::memcmp(reader.keyAt(tag, at), added.data(), kLen) == 0;
            };
            {
                CdxFile::ReadLock lock(reader);
                ASSERT_EQ(reader.changeCounter(), 0xFFFFFFFFu);
                EXPECT_FALSE(look());
            }
            EXPECT_FALSE(reader.readQuietly(look));
            {
                CdxFile::WriteTxn txn(*writer);
                ASSERT_EQ(writer->changeCounter(), 0xFFFFFFFFu);
                writer->insertKey(writer->findTag("K"), bytes(added), 7777);
                txn.commit();
            }
            ASSERT_EQ(writer->changeCounter(), 0u);
            if (quiet) {
                EXPECT_TRUE(reader.readQuietly(look));
            } else {
                CdxFile::ReadLock lock(reader);
                EXPECT_EQ(reader.changeCounter(), 0u);
                EXPECT_TRUE(look());
            }
            // Back to the highest value for the next round.
            {
                CdxFile::WriteTxn txn(*writer);
                ASSERT_TRUE(writer->removeKey(writer->findTag("K"), bytes(added), 7777));
                txn.commit();
            }
            ASSERT_TRUE(counterToTop());
        } catch (const DataError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}
