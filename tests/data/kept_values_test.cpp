// The kept values of a table's fields: read in one pass a block of rows at
// a time, read on or again as other lanes change the table, and never kept
// for a file other than the one they were read from.
#include "data/KeptValues.h"
#include "data/Table.h"
#include "data/LaneProcesses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brindle::data;
using brindle::testing::inAnotherLane;

namespace {

// Rows of about a kilobyte: a few thousand of them are several blocks.
std::vector<ColumnDef> thingColumns()
{
    return {ColumnDef::character("NAME", 30), ColumnDef::character("CODE", 10), ColumnDef::character("PAD1", 250),
            ColumnDef::character("PAD2", 250), ColumnDef::character("PAD3", 250), ColumnDef::character("PAD4", 250)};
}

QString nameOf(int i)
{
    // Some empty, some with blanks inside, one of letters beyond ASCII.
    if (i % 97 == 5)
        return {};
    if (i == 7)
        return QString::fromUtf8("Crème %1").arg(i);
    return QString("Thing  %1").arg(i);
}

void makeThings(const QString& folder, int rows, const std::function<QString(int)>& name = nameOf)
{
    createTable(folder, "Things", thingColumns());
    Table t;
    t.open(folder, "Things");
    for (int i = 0; i < rows; ++i)
        t.appendRow([&](Table& r) {
            r.field("NAME").setString(name(i));
            r.field("CODE").setString(QString("C%1").arg(i));
            r.field("PAD2").setString("pad");
        });
}

// The values kept are the rows' as read one at a time.
void expectTheRows(const KeptValues& v, const QString& folder)
{
    Table t;
    t.open(folder, "Things");
    t.setShowDeleted(true);
    ASSERT_EQ(v.count(), t.recordCount());
    for (uint32_t r = 1; r <= v.count(); ++r) {
        t.goTo(r);
        SCOPED_TRACE(r);
        ASSERT_EQ(v.deleted(r), t.isDeleted());
        const std::string_view name = v.value(0, r), code = v.value(1, r);
        ASSERT_EQ(QString::fromLatin1(name.data(), qsizetype(name.size())), t.field("NAME").asString());
        ASSERT_EQ(QString::fromLatin1(code.data(), qsizetype(code.size())), t.field("CODE").asString());
    }
}

TEST(KeptValues, AreEveryRowsFieldsAcrossBlocks)
{
    QTemporaryDir dir;
    makeThings(dir.path(), 2500);
    {
        Table t;
        t.open(dir.path(), "Things");
        t.goTo(1200);
        t.deleteRecord();
    }
    Table t;
    t.open(dir.path(), "Things");
    KeptValues v({"NAME", "CODE"});
    EXPECT_EQ(v.update(t), 2500u);
    expectTheRows(v, dir.path());
    EXPECT_TRUE(v.deleted(1200));
    EXPECT_EQ(v.value(0, 2), "Thing  1") << "blanks inside kept, trailing ones cut";
    EXPECT_EQ(v.value(0, 6), "");
    EXPECT_FALSE(v.changed()) << "the first pass has nothing to compare with";
}

// A row another lane holds locked (edited, not yet posted) while the
// values are read: the run whose block holds it leaves it to the guarded
// read, and every row's value is read whole.
TEST(KeptValues, ARowAnotherLaneHoldsIsReadAsTheGuardedReadReadsIt)
{
    QTemporaryDir dir;
    makeThings(dir.path(), 2500);
    brindle::testing::Signal editing, done;
    const pid_t lane = brindle::testing::startLane([&] {
        Table t;
        t.open(dir.path(), "Things");
        t.goTo(1700);
        t.edit();
        t.field("NAME").setString("Not posted");
        editing.send();
        done.wait();
        t.cancel();
        return 0;
    });
    ASSERT_TRUE(editing.wait());
    Table t;
    t.open(dir.path(), "Things");
    KeptValues v({"NAME", "CODE"});
    EXPECT_EQ(v.update(t), 2500u);
    done.send();
    EXPECT_EQ(brindle::testing::laneResult(lane), "done");
    expectTheRows(v, dir.path());
    EXPECT_EQ(v.value(0, 1700), "Thing  1699");
}

// What an update finds after another lane's step: the records whose kept
// values or deleted mark changed, and those added.
TEST(KeptValues, AnUpdateTellsWhichRecordsAnotherLaneChanged)
{
    const uint32_t rows = 2300;
    const struct Case {
        const char* what;
        std::function<void(Table&)> step;   // in another lane
        std::vector<uint32_t> changed;
    } cases[] = {
        {"rows appended", [](Table& t) {
             for (int i = 0; i < 2; ++i)
                 t.appendRow([&](Table& r) { r.field("NAME").setString("Added"); });
         }, {rows + 1, rows + 2}},
        {"a kept value changed", [](Table& t) {
             t.goTo(1500);
             t.editRow([](Table& r) { r.field("CODE").setString("NEW"); });
         }, {1500}},
        {"a field not kept changed", [](Table& t) {
             t.goTo(3);
             t.editRow([](Table& r) { r.field("PAD1").setString("other"); });
         }, {}},
        {"a row deleted", [](Table& t) {
             t.goTo(1);
             t.deleteRecord();
         }, {1}},
        {"values in two blocks changed and a row appended", [](Table& t) {
             t.goTo(2);
             t.editRow([](Table& r) { r.field("NAME").setString(QString::fromUtf8("Été")); });
             t.goTo(2299);
             t.editRow([](Table& r) { r.field("NAME").setString("Thing  2298 "); });   // the same value
             t.goTo(2300);
             t.editRow([](Table& r) { r.field("NAME").setString("Last"); });
             t.appendRow([&](Table& r) { r.field("CODE").setString("C9"); });
         }, {2, 2300, rows + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        makeThings(dir.path(), int(rows));
        Table t;
        t.open(dir.path(), "Things");
        KeptValues v({"NAME", "CODE"});
        v.update(t);
        const uint64_t generation = v.generation();
        EXPECT_EQ(v.update(t), 0u) << "nothing changed: nothing read";
        EXPECT_EQ(v.generation(), generation);
        EXPECT_EQ(inAnotherLane([&] {
                      Table other;
                      other.open(dir.path(), "Things");
                      c.step(other);
                  }),
                  "done");
        v.update(t);
        EXPECT_GT(v.generation(), generation);
        ASSERT_TRUE(v.changed());
        EXPECT_EQ(*v.changed(), c.changed);
        expectTheRows(v, dir.path());
    }
}

// Regression: values kept of a table that was then replaced by another file
// at the same path (a restore), of as many changes, were taken as the new
// table's and only the rows past them read: the old table's values showed.
TEST(KeptValues, ATableReplacedAtItsPathIsReadWhole)
{
    QTemporaryDir dir, other;
    makeThings(dir.path(), 3);
    makeThings(other.path(), 4, [](int i) { return QString("Restored %1").arg(i); });
    KeptValues v({"NAME", "CODE"});
    {
        Table t;
        t.open(dir.path(), "Things");
        v.update(t);
        EXPECT_EQ(v.value(0, 1), "Thing  0");
    }
    const QString path = findTableFile(dir.path(), "Things");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(findTableFile(other.path(), "Things"), path));
    Table t;
    t.open(dir.path(), "Things");
    EXPECT_EQ(v.update(t), 4u);
    EXPECT_EQ(v.value(0, 1), "Restored 0");
    expectTheRows(v, dir.path());
    EXPECT_FALSE(v.changed());
}

} // namespace
