// The costs of a keyed read and a plain edit that screens pay row after row:
// an edit that changes no key leaves the index alone, and fields found by
// name follow the table's layout.
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"

#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace brindle::data;

namespace {

void makeLines(const QString& folder)
{
    createTable(folder, "SalesDet", {ColumnDef::character("SLIPCOY", 20), ColumnDef::doubleValue("NOITEMS", 2),
                                     ColumnDef::character("SALEDESC", 40)});
    cdx::reindexTable(folder, "SalesDet", {"SLIPCOY"});
    Table t;
    t.open(folder, "SalesDet");
    for (const char* key : {"12-1", "12-10", "13-1"}) {
        t.append();
        t.field("SLIPCOY").setString(key);
        t.field("NOITEMS").setFloat(1);
        t.post();
    }
}

// Runs body in a child process; true when it ends well within the time.
bool endsWithin(int seconds, const std::function<void()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            body();
            _exit(0);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            _exit(1);
        }
    }
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

} // namespace

// While another lane reads the index (holding its read lock), a lane edits
// a field no tag is on: the edit needs no index lock, so it goes through at
// once.  An edit of a tagged field still waits for the index and keeps the
// tag right.
TEST(PlainEditTest, AnEditThatChangesNoKeyTakesNoIndexLock)
{
    QTemporaryDir dir;
    makeLines(dir.path());
    Table reader;
    reader.open(dir.path(), "SalesDet");
    auto* index = dynamic_cast<cdx::CdxTableIndex*>(reader.index());
    ASSERT_NE(index, nullptr);
    {
        cdx::CdxFile::ReadLock held(index->file());
        EXPECT_TRUE(endsWithin(10, [&] {
            Table t;
            t.open(dir.path(), "SalesDet");
            t.goTo(2);
            t.edit();
            t.field("NOITEMS").setFloat(3);
            t.field("SALEDESC").setString("Flat white");
            t.post();
        })) << "a plain edit waited for the index";
    }
    Table t;
    t.open(dir.path(), "SalesDet");
    t.goTo(2);
    EXPECT_EQ(t.field("NOITEMS").asFloat(), 3);
    EXPECT_EQ(t.field("SALEDESC").asString(), "Flat white");
    t.edit();
    t.field("SLIPCOY").setString("14-1");
    t.post();
    t.setOrder("SLIPCOY");
    ASSERT_TRUE(t.seek({"14-1"}));
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_FALSE(t.seek({"12-10"}));
    t.last();
    EXPECT_EQ(t.recNo(), 2u);
}

// A table opened again after its columns changed finds its fields by name
// in the new layout, however often the same names were asked for before.
TEST(PlainEditTest, FieldsByNameFollowTheLayout)
{
    QTemporaryDir dir;
    createTable(dir.path(), "Stock", {ColumnDef::character("CODE", 10), ColumnDef::doubleValue("PRICE", 2)});
    Table t;
    t.open(dir.path(), "Stock");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.fieldIndex("price"), 1);
        EXPECT_EQ(t.fieldIndex("PRICE"), 1);
    }
    EXPECT_EQ(t.fieldIndex("COST"), -1);
    t.close();
    QFile::remove(findTableFile(dir.path(), "Stock"));
    createTable(dir.path(), "Stock", {ColumnDef::doubleValue("PRICE", 2), ColumnDef::character("CODE", 10),
                                      ColumnDef::doubleValue("COST", 2)});
    t.open(dir.path(), "Stock");
    EXPECT_EQ(t.fieldIndex("price"), 0);
    EXPECT_EQ(t.fieldIndex("CODE"), 1);
    EXPECT_EQ(t.fieldIndex("COST"), 2);
    t.append();
    t.field("price").setFloat(2.5);
    t.post();
    EXPECT_EQ(t.field("PRICE").asFloat(), 2.5);
}
