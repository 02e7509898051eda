// What one handle of an index file keeps between its locks (pages cached,
// copies of pages known to be the disk's, the file's length as its last
// commit left it, the header) against what other programs do to the file
// meanwhile, and against a read lock taken inside its own transaction.
#include "data/DataError.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxNode.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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

uint32_t headerWord(const std::string& path, off_t at)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    uint8_t b[4] = {};
    EXPECT_EQ(::pread(fd, b, 4, at), 4);
    ::close(fd);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

class CdxHandleStateTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("t.cdx").toStdString(); }
};

} // namespace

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
