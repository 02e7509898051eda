// Four processes append rows to one table and raise one counter in it at the
// same time: every row arrives whole, every counter value is issued once.
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "support/SourceTree.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <set>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace brindle::data;

namespace {

constexpr int kWorkers = 4;
constexpr int kRowsEach = 2000;

QString rowText(int worker, int seq)
{
    return QString("W%1-%2").arg(worker).arg(seq);
}

QString memoText(int worker, int seq)
{
    return QString("memo of %1 ").arg(rowText(worker, seq)).repeated(1 + seq % 5);
}

// Runs in a child process; returns the exit status.
int work(const QString& folder, int worker)
{
    try {
        Table t;
        t.open(folder, "SalesDet");
        t.setLockWait(60000);
        for (int seq = 0; seq < kRowsEach; ++seq) {
            const double slip = t.incrementCounter("SLIPNO", 1);
            t.append();
            t.field("WORKER").setInteger(worker);
            t.field("SEQ").setInteger(seq);
            t.field("CODE").setString(rowText(worker, seq));
            t.field("SLIPNO").setFloat(slip);
            t.field("NOTES").setString(memoText(worker, seq));
            t.post();
        }
        return 0;
    } catch (const DataError& e) {
        fprintf(stderr, "worker %d: %s\n", worker, e.what());
        return 1;
    }
}

TEST(DbfMultiProcessTest, FourLanesAppendAndCountWithoutLosingOrDoublingAnything)
{
    QTemporaryDir dir;
    createTable(dir.path(), "SalesDet", {ColumnDef::integer("WORKER"), ColumnDef::integer("SEQ"),
                                            ColumnDef::character("CODE", 20), ColumnDef::numeric("SLIPNO", 12, 0),
                                            ColumnDef::memo("NOTES"), ColumnDef::autoInc("TRANCOUNT")});
    {
        Table t;
        t.open(dir.path(), "SalesDet");
        t.append();
        t.field("CODE").setString("COUNTER");
        t.field("SLIPNO").setFloat(0);
        t.post();
    }
    std::vector<pid_t> children;
    for (int w = 0; w < kWorkers; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            _exit(work(dir.path(), w));
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    Table t;
    t.open(dir.path(), "SalesDet");
    ASSERT_EQ(t.recordCount(), uint32_t(1 + kWorkers * kRowsEach));
    t.first();
    EXPECT_EQ(t.field("CODE").asString(), "COUNTER");
    EXPECT_EQ(t.field("SLIPNO").asInteger(), kWorkers * kRowsEach);
    std::set<qint64> slips, serials;
    std::vector<int> nextSeq(kWorkers, 0);
    for (t.next(); !t.eof(); t.next()) {
        const int w = int(t.field("WORKER").asInteger());
        const int seq = int(t.field("SEQ").asInteger());
        ASSERT_TRUE(w >= 0 && w < kWorkers);
        EXPECT_EQ(seq, nextSeq[w]) << "rows of one lane arrive in order";
        nextSeq[w] = seq + 1;
        EXPECT_EQ(t.field("CODE").asString(), rowText(w, seq));
        EXPECT_EQ(t.field("NOTES").asString(), memoText(w, seq));
        slips.insert(t.field("SLIPNO").asInteger());
        serials.insert(t.field("TRANCOUNT").asInteger());
    }
    EXPECT_EQ(slips.size(), size_t(kWorkers * kRowsEach));
    EXPECT_EQ(*slips.begin(), 1);
    EXPECT_EQ(*slips.rbegin(), kWorkers * kRowsEach);
    EXPECT_EQ(serials.size(), size_t(kWorkers * kRowsEach));
    for (int w = 0; w < kWorkers; ++w)
        EXPECT_EQ(nextSeq[w], kRowsEach);

    const QString script = brindle::testing::sourceFile("tests/data/oracle/dbf_oracle.py");
    QProcess p;
    p.start("/usr/bin/python3", {script, "verify", t.filePath(), QString::number(1 + kWorkers * kRowsEach)});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    EXPECT_EQ(out["live"].toInt(), 1 + kWorkers * kRowsEach);
}

TEST(DbfMultiProcessTest, ALaneKilledWhileWritingLeavesEveryCompletedRow)
{
    QTemporaryDir dir;
    createTable(dir.path(), "CshSales", {ColumnDef::integer("SEQ"), ColumnDef::character("CODE", 20),
                                            ColumnDef::memo("NOTES"), ColumnDef::numeric("TOTAL", 10, 2)});
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipeFds[0]);
        Table t;
        t.open(dir.path(), "CshSales");
        for (int seq = 0;; ++seq) {
            t.append();
            t.field("SEQ").setInteger(seq);
            t.field("CODE").setString(rowText(9, seq));
            t.field("NOTES").setString(memoText(9, seq));
            t.field("TOTAL").setFloat(seq * 0.5);
            t.post();
            if (seq > 0 && seq % 50 == 0) {
                t.goTo(uint32_t(seq / 2 + 1));
                t.edit();
                t.field("NOTES").setString(memoText(9, seq / 2) + "edited");
                t.post();
            }
            if (seq == 200)
                (void)!write(pipeFds[1], "x", 1);   // enough rows: the parent may kill us now
        }
    }
    close(pipeFds[1]);
    char c;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    usleep(20000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(pipeFds[0]);

    Table t;
    t.open(dir.path(), "CshSales");
    ASSERT_GT(t.recordCount(), 200u);
    int expected = 0;
    for (t.first(); !t.eof(); t.next(), ++expected) {
        ASSERT_EQ(t.field("SEQ").asInteger(), expected);
        EXPECT_EQ(t.field("CODE").asString(), rowText(9, expected));
        EXPECT_EQ(t.field("TOTAL").asFloat(), expected * 0.5);
        const QString notes = t.field("NOTES").asString();
        EXPECT_TRUE(notes == memoText(9, expected) || notes == memoText(9, expected) + "edited") << expected;
    }
    EXPECT_EQ(uint32_t(expected), t.recordCount());
    // The table takes new rows after the kill.
    t.append();
    t.field("SEQ").setInteger(expected);
    t.post();
    EXPECT_EQ(t.recNo(), uint32_t(expected + 1));
}

// Lanes open a table (and its index) while another appends to it: every
// open sees a whole table, whose last counted row is there and found
// through its tag, never a table or index taken for damaged.
TEST(DbfMultiProcessTest, LanesOpeningWhileAnotherAppendsNeverSeeDamage)
{
    QTemporaryDir dir;
    createTable(dir.path(), "SalesDet", {ColumnDef::integer("SEQ"), ColumnDef::character("CODE", 20),
                                            ColumnDef::memo("NOTES")});
    cdx::reindexTable(dir.path(), "SalesDet", {"CODE"});
    constexpr int kRows = 1500;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int rc = 0;
        try {
            Table t;
            t.open(dir.path(), "SalesDet");
            for (int seq = 0; seq < kRows; ++seq) {
                t.append();
                t.field("SEQ").setInteger(seq);
                t.field("CODE").setString(rowText(1, seq));
                t.field("NOTES").setString(memoText(1, seq));
                t.post();
            }
        } catch (const DataError& e) {
            fprintf(stderr, "appender: %s\n", e.what());
            rc = 1;
        }
        _exit(rc);
    }
    int opens = 0, status = 0;
    uint32_t seen = 0;
    bool appenderDone = false;
    std::string failure;
    for (; seen < uint32_t(kRows) && failure.empty(); ++opens) {
        if (appenderDone)
            break;   // it stopped short: the checks below say why
        appenderDone = waitpid(pid, &status, WNOHANG) == pid;
        // Most opens without the index, which makes them quick and many.
        const bool withIndex = opens % 8 == 0;
        if (!withIndex)
            setTableIndexFactory(nullptr);
        try {
            Table t;
            t.open(dir.path(), "SalesDet");
            resetTableIndexFactory();
            seen = t.recordCount();
            if (seen == 0)
                continue;
            t.last();
            const int seq = int(t.field("SEQ").asInteger());
            if (uint32_t(seq) + 1 != seen || t.field("NOTES").asString() != memoText(1, seq))
                failure = "row " + std::to_string(seen) + " read wrongly";
            if (withIndex) {
                t.setOrder("CODE");
                if (!t.seek({rowText(1, seq)}) || t.recNo() != seen)
                    failure = "row " + std::to_string(seen) + " not found through its tag";
            }
        } catch (const DataError& e) {
            failure = e.what();
        }
        resetTableIndexFactory();
    }
    if (!appenderDone) {
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(seen, uint32_t(kRows));
    EXPECT_GT(opens, 10);
}

} // namespace
