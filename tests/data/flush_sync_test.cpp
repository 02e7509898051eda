// What a flush syncs: the files of the table that hold something the disk
// may lack, and only those.  A file no process changed since this process
// last synced it (long enough after its last change to be sure of its
// times) is left out; a change of any kind to a file is synced and on the
// disk when the flush returns.
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"

#include "support/SyncedDisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace flush_sync_test {

using namespace brindle::data;
using brindle::testing::SyncedDisk;

const QStringList kFiles = {"Stock.dbf", "Stock.fpt", "Stock.cdx"};

// A table with a memo and an index tag, of three rows.
void makeTable(const QString& folder)
{
    createTable(folder, "Stock", {ColumnDef::character("CODE", 8), ColumnDef::numeric("ONHAND", 8, 0),
                                  ColumnDef::memo("NOTES")});
    cdx::reindexTable(folder, "Stock", {"CODE"});
    Table t;
    t.open(folder, "Stock");
    for (const char* code : {"A", "B", "C"})
        t.appendRow([&](Table& r) {
            r.field("CODE").setString(code);
            r.field("ONHAND").setInteger(5);
            r.field("NOTES").setString(QStringLiteral("notes of %1").arg(code));
        });
    t.flush();
}

// The files last changed an hour ago, as files a shop left alone are.
void ageFiles(const QString& folder)
{
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString& name : kFiles) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << name.toStdString();
        ASSERT_TRUE(f.setFileTime(hourAgo, QFileDevice::FileModificationTime)) << name.toStdString();
    }
}

// The table made in folder and opened as t, its files left alone an hour
// and then flushed: noted as synced (the flush that notes a file is the
// first after its last change, the table's flushed count written by it the
// last change).
void openNoted(const QString& folder, Table& t)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    makeTable(folder);
    t.open(folder, "Stock");
    for (int i = 0; i < 2; ++i) {
        ageFiles(folder);
        t.flush();
    }
}

struct ChangeCase {
    const char* name;
    std::function<void(Table&)> change;   // on row B
    bool dbf, fpt, cdx;                   // the files the change wrote
};

// Caught: every flush synced the memo, index and table files whether or not
// anything had changed in them, each a wait for the disk.
TEST(FlushSync, OnlyTheFilesAChangeWroteAreSyncedAndTheChangeIsOnTheDisk)
{
    const ChangeCase cases[] = {
        {"nothing", nullptr, false, false, false},
        {"a plain field", [](Table& t) { t.field("ONHAND").setInteger(4); }, true, false, false},
        {"a memo", [](Table& t) { t.field("NOTES").setString(QString(300, QChar('n'))); }, true, true, false},
        {"a key", [](Table& t) { t.field("CODE").setString("BB"); }, true, false, true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/data";
        Table t;
        openNoted(folder, t);
        {
            SyncedDisk disk(folder);
            if (c.change) {
                t.setOrder("CODE");
                ASSERT_TRUE(t.seek({"B"}));
                t.edit();
                c.change(t);
                t.post();
            }
            t.flush();
            EXPECT_EQ(disk.syncsOf("Stock.dbf") > 0, c.dbf);
            EXPECT_EQ(disk.syncsOf("Stock.fpt") > 0, c.fpt);
            EXPECT_EQ(disk.syncsOf("Stock.cdx") > 0, c.cdx);
            disk.cutTo(dir.path() + "/cut");
        }
        // The disk holds the change, found by its key.
        Table cut;
        cut.open(dir.path() + "/cut", "Stock");
        cut.setOrder("CODE");
        const QString code = c.cdx ? "BB" : "B";
        ASSERT_TRUE(cut.seek({code})) << "the disk's index lacks " << code.toStdString();
        EXPECT_EQ(cut.field("ONHAND").asInteger(), std::string(c.name) == "a plain field" ? 4 : 5);
        EXPECT_EQ(cut.field("NOTES").asString(),
                  std::string(c.name) == "a memo" ? QString(300, QChar('n')) : QStringLiteral("notes of B"));
    }
}

// Another lane's change to files this one noted as synced is synced by this
// one's next flush too.
TEST(FlushSync, AnotherLanesChangeIsSyncedByTheNextFlush)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/data";
    Table t;
    openNoted(folder, t);
    SyncedDisk disk(folder);
    const pid_t lane = ::fork();
    ASSERT_GE(lane, 0);
    if (lane == 0) {
        Table other;
        other.open(folder, "Stock");
        other.appendRow([](Table& r) {
            r.field("CODE").setString("D");
            r.field("NOTES").setString("late");
        });
        ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(lane, &status, 0), lane);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    t.flush();
    EXPECT_GT(disk.syncsOf("Stock.dbf"), 0);
    EXPECT_GT(disk.syncsOf("Stock.fpt"), 0);
    EXPECT_GT(disk.syncsOf("Stock.cdx"), 0);
    disk.cutTo(dir.path() + "/cut");
    Table cut;
    cut.open(dir.path() + "/cut", "Stock");
    cut.setOrder("CODE");
    ASSERT_TRUE(cut.seek({"D"}));
    EXPECT_EQ(cut.field("NOTES").asString(), "late");
}

} // namespace flush_sync_test
