// The look-up-and-append (Table::postIfAbsent): lanes adding the same keys
// at once add each key once; only live rows count; the table ends on the row
// added or found; a header lock held past the lock wait is a clear error
// that leaves the row pending; a cap on the row's group is kept by lanes
// racing for its last places.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/FileIo.h"
#include "data/dbf/TableImpl.h"
#include "LaneProcesses.h"
#include "TagChecks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <unistd.h>

using namespace brindle::data;
using brindle::testing::laneResult;
using brindle::testing::LaneChecks;
using brindle::testing::Signal;
using brindle::testing::startLane;

namespace {

class KeyedAppendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "StkLine", {ColumnDef::character("CNTRLCODE", 10), ColumnDef::integer("COYCODE"),
                                        ColumnDef::character("STKDESC", 20), ColumnDef::memo("NOTES")});
    }

    // Adds (code, coy) unless it is there; true when added.
    static KeyedAppend add(Table& t, const QString& code, int coy, const QString& desc = "line")
    {
        t.append();
        t.field("CNTRLCODE").setString(code);
        t.field("COYCODE").setInteger(coy);
        t.field("STKDESC").setString(desc);
        return t.postIfAbsent({"CNTRLCODE", "COYCODE"});
    }

    QTemporaryDir dir;
    QString folder;
};

} // namespace

// Four lanes adding the same forty keys at the same moment, each in its own
// order: every key is in the table once, added by exactly one lane, and the
// others found it.  With the look-up through a tag on the first key field,
// and by reading the rows (no index, or a tag on another field).
TEST_F(KeyedAppendTest, FourLanesAddingTheSameKeysAtOnceAddEachKeyOnce)
{
    struct Case {
        const char* name;
        QStringList tags;
    };
    for (const Case& c : {Case{"through a tag", {"CNTRLCODE"}}, Case{"no index", {}},
                          Case{"a tag on another field", {"COYCODE"}}}) {
        SCOPED_TRACE(c.name);
        zap(folder, "StkLine");
        if (!c.tags.isEmpty())
            cdx::reindexTable(folder, "StkLine", c.tags);
        constexpr int kLanes = 4, kKeys = 40;
        Signal go[kLanes];
        int fds[kLanes][2];
        pid_t lanes[kLanes];
        for (int n = 0; n < kLanes; ++n) {
            ASSERT_EQ(::pipe(fds[n]), 0);
            lanes[n] = startLane([&, n] {
                LaneChecks checks;
                Table t;
                t.open(folder, "StkLine");
                go[n].wait();
                int added = 0;
                for (int i = 0; i < kKeys; ++i) {
                    const int k = (i * (n + 1) * 7 + n * 11) % kKeys;   // each lane its own order
                    const KeyedAppend r = add(t, QString("L%1").arg(k), 1 + k % 2, QString("lane %1").arg(n));
                    checks.expect(t.field("CNTRLCODE").asString() == QString("L%1").arg(k), "on the key's row");
                    checks.expect(t.state() == TableState::Browse, "browsing");
                    added += r == KeyedAppend::Added;
                }
                (void)!::write(fds[n][1], &added, sizeof added);
                return checks.failures;
            });
        }
        for (Signal& s : go)
            s.send();
        int added = 0;
        for (int n = 0; n < kLanes; ++n) {
            EXPECT_EQ(laneResult(lanes[n]), "done");
            int each = 0;
            EXPECT_EQ(::read(fds[n][0], &each, sizeof each), ssize_t(sizeof each));
            added += each;
            ::close(fds[n][0]);
            ::close(fds[n][1]);
        }
        EXPECT_EQ(added, kKeys);
        Table t;
        t.open(folder, "StkLine");
        std::map<QString, int> seen;
        for (t.first(); !t.eof(); t.next())
            ++seen[t.field("CNTRLCODE").asString() + "/" + QString::number(t.field("COYCODE").asInteger())];
        EXPECT_EQ(seen.size(), size_t(kKeys));
        for (const auto& [key, times] : seen)
            EXPECT_EQ(times, 1) << key.toStdString();
        t.close();
        if (!c.tags.isEmpty())
            brindle::testing::expectTagsMatchRecords(folder, "StkLine");
    }
}

// Only live rows count; every key field must match as stored; the table
// ends on the row found, and the new row is dropped.
TEST_F(KeyedAppendTest, OnlyALiveRowWithEveryKeyFieldAlikeIsFound)
{
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "through a tag" : "reading the rows");
        zap(folder, "StkLine");
        if (indexed)
            cdx::reindexTable(folder, "StkLine", {"CNTRLCODE"});
        Table t;
        t.open(folder, "StkLine");
        EXPECT_EQ(add(t, "BREAD", 1, "first"), KeyedAppend::Added);
        EXPECT_EQ(add(t, "MILK", 1), KeyedAppend::Added);
        EXPECT_EQ(add(t, "BREAD", 1, "second"), KeyedAppend::Found);
        EXPECT_EQ(t.recNo(), 1u);
        EXPECT_EQ(t.field("STKDESC").asString(), "first");
        EXPECT_EQ(t.state(), TableState::Browse);
        EXPECT_EQ(add(t, "BREAD", 2), KeyedAppend::Added);     // another company
        EXPECT_EQ(add(t, "bread", 1), KeyedAppend::Added);     // letter case counts
        EXPECT_EQ(add(t, "BREAD ", 1), KeyedAppend::Found);    // padding blanks do not
        t.goTo(2);
        t.deleteRecord();
        EXPECT_EQ(add(t, "MILK", 1, "again"), KeyedAppend::Added);   // the deleted row does not count
        EXPECT_EQ(t.recNo(), 5u);
        EXPECT_EQ(t.recordCount(), 5u);
        t.append();
        EXPECT_THROW(t.postIfAbsent({"NOSUCH"}), DataError);
        EXPECT_THROW(t.postIfAbsent({"NOTES"}), DataError);
        EXPECT_THROW(t.postIfAbsent({}), DataError);
        t.cancel();
        EXPECT_THROW(t.postIfAbsent({"CNTRLCODE"}), DataError);   // no row started
    }
}

// The look-up through a tag on a field many rows share (the company, first
// of the key) reads those rows a block at a time, not one by one, and still
// finds the row another lane holds locked (being edited) among them.
TEST_F(KeyedAppendTest, TheRowsATagNamesAreReadABlockAtATime)
{
    cdx::reindexTable(folder, "StkLine", {"COYCODE"});
    Table t;
    t.open(folder, "StkLine");
    constexpr int kRows = 2000;
    for (int i = 1; i <= kRows; ++i) {
        t.append();
        t.field("CNTRLCODE").setString(QString("L%1").arg(i));
        t.field("COYCODE").setInteger(1);
        t.post();
    }
    auto add = [&](const QString& code) {
        t.append();
        t.field("CNTRLCODE").setString(code);
        t.field("COYCODE").setInteger(1);
        return t.postIfAbsent({"COYCODE", "CNTRLCODE"});
    };
    const auto reads = [&] { return TableInternals::of(t).rowReads; };
    uint64_t before = reads();
    EXPECT_EQ(add("L1999"), KeyedAppend::Found);
    EXPECT_EQ(t.recNo(), 1999u);
    EXPECT_LE(reads() - before, 3u);
    before = reads();
    EXPECT_EQ(add("NEW"), KeyedAppend::Added);
    EXPECT_EQ(t.recNo(), uint32_t(kRows + 1));
    EXPECT_LE(reads() - before, 3u);

    // Another lane editing row 1000: the block is read without waiting on
    // the held row (read twice, the two reads agreeing), and every row of
    // it, the held one too, is still found.
    Signal held, release;
    const pid_t editor = startLane([&] {
        Table other;
        other.open(folder, "StkLine");
        other.goTo(1000);
        other.edit();
        held.send();
        release.wait();
        other.cancel();
        return 0;
    });
    ASSERT_TRUE(held.wait());
    before = reads();
    EXPECT_EQ(add("L1500"), KeyedAppend::Found);
    EXPECT_EQ(t.recNo(), 1500u);
    EXPECT_LE(reads() - before, 3u);
    EXPECT_EQ(add("L1000"), KeyedAppend::Found);
    EXPECT_EQ(t.recNo(), 1000u);
    release.send();
    EXPECT_EQ(laneResult(editor), "done");
}

// Another lane holding the header lock past this table's lock wait: the
// step fails naming the table and the lock, nothing is written, and the row
// stays pending to be posted again.
TEST_F(KeyedAppendTest, AHeaderLockHeldPastTheLockWaitIsAClearErrorAndTheRowStaysPending)
{
    Signal held, release;
    const std::string path = findTableFile(folder, "StkLine").toStdString();
    const pid_t holder = startLane([&] {
        const int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0 || !dbf::tryLock(fd, dbf::LockKind::Write, dbf::kHeaderLockOffset, 1))
            return 1;
        held.send();
        release.wait();
        ::close(fd);
        return 0;
    });
    ASSERT_TRUE(held.wait());
    Table t;
    t.open(folder, "StkLine");
    t.setLockWait(20);
    try {
        add(t, "BREAD", 1);
        ADD_FAILURE() << "added under another lane's lock";
    } catch (const DataError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("StkLine"), std::string::npos) << m;
        EXPECT_NE(m.find("locked by another user"), std::string::npos) << m;
    }
    EXPECT_EQ(t.state(), TableState::Append);
    t.refresh();
    release.send();
    EXPECT_EQ(laneResult(holder), "done");
    EXPECT_EQ(t.postIfAbsent({"CNTRLCODE", "COYCODE"}), KeyedAppend::Added);
    EXPECT_EQ(t.recordCount(), 1u);
    EXPECT_EQ(t.field("CNTRLCODE").asString(), "BREAD");
}

// Several keys in one step: the row is added only when no live row shares
// any one of them; the table ends on the first row found, set by set in the
// order given, and the set's index is told.
TEST_F(KeyedAppendTest, SeveralKeysAddOnlyWhenNoRowSharesAnyOfThem)
{
    const std::vector<QStringList> sets = {{"CNTRLCODE", "COYCODE"}, {"STKDESC", "COYCODE"}};
    struct Case {
        const char* name;
        const char* code;
        int coy;
        const char* desc;
        KeyedAppend result;
        size_t set;          // the set found (Found only)
        uint32_t onRow;      // the row the table ends on
    };
    // Rows before each case: 1 BREAD/1/Bread, 2 MILK/1/Milk, 3 EGGS/1/Eggs (deleted).
    const Case cases[] = {
        {"new on both counts", "CAKE", 1, "Cake", KeyedAppend::Added, 0, 4},
        {"the code taken", "BREAD", 1, "Loaf", KeyedAppend::Found, 0, 1},
        {"the description taken", "LOAF", 1, "Milk", KeyedAppend::Found, 1, 2},
        {"both taken by two rows: the first set's row", "BREAD", 1, "Milk", KeyedAppend::Found, 0, 1},
        {"another company", "BREAD", 2, "Milk", KeyedAppend::Added, 0, 4},
        {"a deleted row does not count", "EGGS", 1, "Eggs", KeyedAppend::Added, 0, 4},
    };
    for (const bool indexed : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (indexed ? ", through a tag" : ", reading the rows"));
            zap(folder, "StkLine");
            if (indexed)
                cdx::reindexTable(folder, "StkLine", {"CNTRLCODE", "STKDESC"});
            Table t;
            t.open(folder, "StkLine");
            ASSERT_EQ(add(t, "BREAD", 1, "Bread"), KeyedAppend::Added);
            ASSERT_EQ(add(t, "MILK", 1, "Milk"), KeyedAppend::Added);
            ASSERT_EQ(add(t, "EGGS", 1, "Eggs"), KeyedAppend::Added);
            t.deleteRecord();
            t.append();
            t.field("CNTRLCODE").setString(c.code);
            t.field("COYCODE").setInteger(c.coy);
            t.field("STKDESC").setString(c.desc);
            size_t set = 99;
            EXPECT_EQ(t.postIfAbsentAny(sets, &set), c.result);
            EXPECT_EQ(t.state(), TableState::Browse);
            EXPECT_EQ(t.recNo(), c.onRow);
            EXPECT_EQ(t.recordCount(), c.result == KeyedAppend::Added ? 4u : 3u);
            if (c.result == KeyedAppend::Found)
                EXPECT_EQ(set, c.set);
            else
                EXPECT_EQ(t.field("STKDESC").asString(), c.desc);
        }
    }
    Table t;
    t.open(folder, "StkLine");
    t.append();
    EXPECT_THROW(t.postIfAbsentAny({}), DataError);
    EXPECT_THROW(t.postIfAbsentAny({{"CNTRLCODE"}, {}}), DataError);
    EXPECT_THROW(t.postIfAbsentAny({{"CNTRLCODE"}, {"NOSUCH"}}), DataError);
    EXPECT_EQ(t.state(), TableState::Append);   // refused before the look-up: still pending
    t.cancel();
}

// Four lanes at once, each adding rows under codes of its own that stand for
// forty shared descriptions: each description is added once, by one lane.
TEST_F(KeyedAppendTest, FourLanesCheckingTwoKeysAddEachDescriptionOnce)
{
    constexpr int kLanes = 4, kKeys = 40;
    Signal go[kLanes];
    pid_t lanes[kLanes];
    for (int n = 0; n < kLanes; ++n) {
        lanes[n] = startLane([&, n] {
            Table t;
            t.open(folder, "StkLine");
            go[n].wait();
            for (int i = 0; i < kKeys; ++i) {
                const int k = (i * (n + 1) * 7 + n * 11) % kKeys;
                t.append();
                t.field("CNTRLCODE").setString(QString("N%1K%2").arg(n).arg(k));
                t.field("COYCODE").setInteger(1);
                t.field("STKDESC").setString(QString("D%1").arg(k));
                t.postIfAbsentAny({{"CNTRLCODE", "COYCODE"}, {"STKDESC", "COYCODE"}});
            }
            return 0;
        });
    }
    for (Signal& s : go)
        s.send();
    for (pid_t lane : lanes)
        EXPECT_EQ(laneResult(lane), "done");
    Table t;
    t.open(folder, "StkLine");
    std::map<QString, int> seen;
    for (t.first(); !t.eof(); t.next())
        ++seen[t.field("STKDESC").asString()];
    EXPECT_EQ(seen.size(), size_t(kKeys));
    for (const auto& [desc, times] : seen)
        EXPECT_EQ(times, 1) << desc.toStdString();
}

// A cap on the row's group, counted in the step that adds the row: the row
// goes in only while the group has fewer live rows than the cap; a key found
// comes before the cap; other groups' and deleted rows do not count.
TEST_F(KeyedAppendTest, ACappedAppendAddsOnlyWhileTheGroupHasRoom)
{
    const std::vector<QStringList> keys = {{"CNTRLCODE", "COYCODE"}};
    struct Case {
        const char* name;
        std::vector<QStringList> keySets;
        const char* code;
        int coy;
        uint32_t cap;
        KeyedAppend result;
        uint32_t onRow;   // 0: any row of the group
    };
    // Rows before each case: 1 BREAD/1, 2 MILK/1, 3 EGGS/1 (deleted), 4 TEA/2.
    const Case cases[] = {
        {"a place left (the deleted row does not count)", keys, "CAKE", 1, 3, KeyedAppend::Added, 5},
        {"the group at its cap", keys, "CAKE", 1, 2, KeyedAppend::Full, 0},
        {"the group past its cap", keys, "CAKE", 1, 1, KeyedAppend::Full, 0},
        {"a key found comes first", keys, "BREAD", 1, 2, KeyedAppend::Found, 1},
        {"another group at its cap", keys, "CAKE", 2, 1, KeyedAppend::Full, 4},
        {"a group of its own", keys, "CAKE", 3, 1, KeyedAppend::Added, 5},
        {"the cap alone: a key may repeat", {}, "BREAD", 1, 3, KeyedAppend::Added, 5},
    };
    for (const bool indexed : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (indexed ? ", through a tag" : ", reading the rows"));
            zap(folder, "StkLine");
            if (indexed)
                cdx::reindexTable(folder, "StkLine", {"COYCODE", "CNTRLCODE"});
            Table t;
            t.open(folder, "StkLine");
            ASSERT_EQ(add(t, "BREAD", 1), KeyedAppend::Added);
            ASSERT_EQ(add(t, "MILK", 1), KeyedAppend::Added);
            ASSERT_EQ(add(t, "EGGS", 1), KeyedAppend::Added);
            t.deleteRecord();
            ASSERT_EQ(add(t, "TEA", 2), KeyedAppend::Added);
            t.append();
            t.field("CNTRLCODE").setString(c.code);
            t.field("COYCODE").setInteger(c.coy);
            EXPECT_EQ(t.postIfAbsentWithin(c.keySets, {{"COYCODE"}, c.cap}), c.result);
            EXPECT_EQ(t.state(), TableState::Browse);
            EXPECT_EQ(t.recordCount(), c.result == KeyedAppend::Added ? 5u : 4u);
            if (c.onRow != 0) {
                EXPECT_EQ(t.recNo(), c.onRow);
            }
            EXPECT_EQ(t.field("COYCODE").asInteger(), c.coy) << "on a row of the group";
            EXPECT_FALSE(t.isDeleted());
            t.close();
            if (indexed)
                brindle::testing::expectTagsMatchRecords(folder, "StkLine");
        }
    }
    Table t;
    t.open(folder, "StkLine");
    t.append();
    t.field("COYCODE").setInteger(1);
    EXPECT_THROW(t.postIfAbsentWithin(keys, {{"COYCODE"}, 0}), DataError);
    EXPECT_THROW(t.postIfAbsentWithin(keys, {{}, 5}), DataError);
    EXPECT_THROW(t.postIfAbsentWithin(keys, {{"NOTES"}, 5}), DataError);
    EXPECT_THROW(t.postIfAbsentWithin({{"NOSUCH"}}, {{"COYCODE"}, 5}), DataError);
    EXPECT_EQ(t.state(), TableState::Append);   // refused before the look-up: still pending
    t.cancel();
}

// Four lanes racing for the last places of one group, each adding rows of its
// own: each try is either added or refused as full, and the group ends with
// exactly its cap (a count taken outside the append's lock lets lanes pass it).
TEST_F(KeyedAppendTest, LanesRacingForTheLastPlacesNeverPassTheCap)
{
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "through a tag" : "reading the rows");
        zap(folder, "StkLine");
        if (indexed)
            cdx::reindexTable(folder, "StkLine", {"COYCODE"});
        constexpr int kLanes = 4, kTries = 10;
        constexpr uint32_t kCap = 7;
        {
            Table t;
            t.open(folder, "StkLine");
            ASSERT_EQ(add(t, "OTHER", 2), KeyedAppend::Added);   // another group's row
            ASSERT_EQ(add(t, "FIRST", 1), KeyedAppend::Added);
        }
        Signal go[kLanes];
        int fds[kLanes][2];
        pid_t lanes[kLanes];
        for (int n = 0; n < kLanes; ++n) {
            ASSERT_EQ(::pipe(fds[n]), 0);
            lanes[n] = startLane([&, n] {
                LaneChecks checks;
                Table t;
                t.open(folder, "StkLine");
                go[n].wait();
                int outcome[2] = {0, 0};   // added, full
                for (int i = 0; i < kTries; ++i) {
                    t.append();
                    t.field("CNTRLCODE").setString(QString("N%1K%2").arg(n).arg(i));
                    t.field("COYCODE").setInteger(1);
                    const KeyedAppend r = t.postIfAbsentWithin({{"CNTRLCODE", "COYCODE"}}, {{"COYCODE"}, kCap});
                    checks.expect(r != KeyedAppend::Found, "no key is shared");
                    checks.expect(t.state() == TableState::Browse, "browsing");
                    ++outcome[r == KeyedAppend::Added ? 0 : 1];
                }
                (void)!::write(fds[n][1], outcome, sizeof outcome);
                return checks.failures;
            });
        }
        for (Signal& s : go)
            s.send();
        int added = 0, full = 0;
        for (int n = 0; n < kLanes; ++n) {
            EXPECT_EQ(laneResult(lanes[n]), "done");
            int outcome[2] = {0, 0};
            EXPECT_EQ(::read(fds[n][0], outcome, sizeof outcome), ssize_t(sizeof outcome));
            added += outcome[0];
            full += outcome[1];
            ::close(fds[n][0]);
            ::close(fds[n][1]);
        }
        EXPECT_EQ(added, int(kCap) - 1);
        EXPECT_EQ(full, kLanes * kTries - (int(kCap) - 1));
        Table t;
        t.open(folder, "StkLine");
        uint32_t inGroup = 0;
        for (t.first(); !t.eof(); t.next())
            inGroup += t.field("COYCODE").asInteger() == 1;
        EXPECT_EQ(inGroup, kCap);
        EXPECT_EQ(t.recordCount(), kCap + 1);
        t.close();
        if (indexed)
            brindle::testing::expectTagsMatchRecords(folder, "StkLine");
    }
}
