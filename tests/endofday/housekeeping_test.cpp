// Housekeeping of the sale tables: the copy into the sales library (column
// by column, the library numbering its lines, live tables emptied only
// after the copies are on the disk), refused with nothing moved while
// another lane (a real process) has a live table open, and run again after
// a lane died part way without archiving a row twice; the clear of old rows
// on its boundary day, passing over a row another lane keeps locked.
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "endofday/Housekeeping.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::endofday;

namespace housekeeping_test {

using Row = std::vector<std::pair<QString, QVariant>>;

// A data folder with the sale, float and library tables of the catalogue.
class SalesFolder {
public:
    SalesFolder()
    {
        path_ = dir_.path() + "/data";
        QDir().mkpath(path_);
        for (const char* name : {"CshSales.dbf", "SalesDet.dbf", "Receipt.dbf", "JXFloat.dbf", "RCashSales.dbf",
                                 "RSalesDet.dbf", "RReceipt.dbf"})
            data::createCatalogueTable(path_, *data::schema::findTable(name));
    }
    QString path() const { return path_; }
    void insert(const QString& table, const Row& values) { insertRows(table, {values}); }
    void insertRows(const QString& table, const std::vector<Row>& rows)
    {
        data::Table t;
        t.open(path_, table);
        for (const Row& values : rows) {
            t.append();
            for (const auto& [column, value] : values)
                t.field(column).setValue(value);
            t.post();
        }
    }
    uint32_t recordCount(const QString& table) const
    {
        data::Table t;
        t.open(path_, table);
        return t.recordCount();
    }
    QVariant value(const QString& table, uint32_t recno, const QString& column) const
    {
        data::Table t;
        t.open(path_, table);
        t.goTo(recno);
        return t.field(column).value();
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

const QDate kDay(2024, 3, 10);

struct DocketSpec {
    int coy;
    int slip;
    QDate day;
    int lines;
    bool paid = true;
};

// Dockets with their lines and, when paid, their payment rows, as the
// counter writes them.
void addDockets(SalesFolder& f, const std::vector<DocketSpec>& dockets)
{
    std::vector<Row> headers, lines, payments;
    for (const DocketSpec& d : dockets) {
        const QString slipCoy = QStringLiteral("%1-%2").arg(d.slip).arg(d.coy);
        headers.push_back({{"COYCODE", d.coy}, {"SLIPNO", double(d.slip)}, {"SLIPCOY", slipCoy}, {"SLIPDATE", d.day},
                           // A held docket has no sale type, and no money to bank.
                           {"SALETYPE", d.paid ? "CASH" : ""}, {"BANKED", d.paid ? 1 : 0}, {"CASHIER", "101"},
                           {"NETAMT", 10.0 * d.lines},
                           {"TENDERED", 10.0 * d.lines}, {"CASHIN", 10.0 * d.lines},
                           {"CUSTOMER", "A customer name longer than twenty characters"},
                           {"saletext", "Only the live table keeps this"}});
        for (int i = 0; i < d.lines; ++i)
            lines.push_back({{"COYCODE", d.coy}, {"SLIPNO", d.slip}, {"SLIPCOY", slipCoy},
                             {"MATCODE", QStringLiteral("ITEM%1").arg(i)}, {"SALEDESC", "Item"}, {"NETPRICE", 10.0},
                             {"NOITEMS", 1.0}, {"SALEDATE", d.day}, {"TRANCOUNT", 900 + i}, {"fdesc", "Live only"},
                             {"prngrp", "BAR"}});
        if (d.paid)
            payments.push_back({{"COYCODE", QString::number(d.coy)}, {"RECEIPTNO", QString::number(d.slip)},
                                {"RECDATE", d.day}, {"CASH", 10.0 * d.lines}, {"BANKED", 1}});
    }
    f.insertRows("CshSales.dbf", headers);
    f.insertRows("SalesDet.dbf", lines);
    f.insertRows("Receipt.dbf", payments);
}

// The rows of a table as "column=value|..." texts of the columns given,
// counted (deleted rows left out).
std::map<QString, int> rowsOf(const QString& folder, const QString& table, const QStringList& columns)
{
    std::map<QString, int> rows;
    data::Table t;
    t.open(folder, table);
    for (t.first(); !t.eof(); t.next()) {
        QStringList cells;
        for (const QString& c : columns)
            cells << t.field(c).asString();
        ++rows[cells.join(u'|')];
    }
    return rows;
}

int visibleRows(const QString& folder, const QString& table)
{
    int n = 0;
    data::Table t;
    t.open(folder, table);
    for (t.first(); !t.eof(); t.next())
        ++n;
    return n;
}

QStringList* warningsSeen = nullptr;

// The library tables' index tags, each checked against the rows: a walk in
// the tag's order meets every row, and every row's docket key (SLIPCOY)
// finds it; an index the table layer has to mend on opening (keys it
// lacked) counts as a difference too.  Empty when they agree.
QStringList libraryDifferences(const QString& folder)
{
    QStringList out;
    warningsSeen = &out;
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        *warningsSeen << m;
    });
    struct PutBack {
        QtMessageHandler handler;
        ~PutBack() { qInstallMessageHandler(handler); }
    } putBack{before};
    for (const char* name : {"RCashSales.dbf", "RReceipt.dbf", "RSalesDet.dbf"}) {
        data::Table t;
        t.open(folder, name);
        std::vector<uint32_t> rows;
        for (t.first(); !t.eof(); t.next())
            rows.push_back(t.recNo());
        for (const auto& tag : data::schema::findTable(name)->tags) {
            const QString tagName = QString::fromStdString(tag.name);
            t.setOrder(tagName);
            size_t walked = 0;
            for (t.first(); !t.eof(); t.next())
                ++walked;
            if (walked != rows.size())
                out << QStringLiteral("%1 %2: %3 keys for %4 rows").arg(name, tagName).arg(walked).arg(rows.size());
            for (uint32_t r : tagName == QLatin1String("SLIPCOY") ? rows : std::vector<uint32_t>{}) {
                t.setOrder({});
                t.goTo(r);
                const QVariant key = t.field(tagName).value();
                t.setOrder(tagName);
                bool found = false;
                if (t.seek({key}))
                    for (; !t.eof() && t.field(tagName).value() == key && !found; t.next())
                        found = t.recNo() == r;
                if (!found)
                    out << QStringLiteral("%1 %2: row %3 not found by its key").arg(name, tagName).arg(r);
            }
            t.setOrder({});
        }
    }
    return out;
}

const QStringList kLineColumns = {"COYCODE", "SLIPCOY", "MATCODE", "NETPRICE", "SALEDATE"};
const QStringList kHeaderColumns = {"COYCODE", "SLIPCOY", "SLIPDATE", "TENDERED"};
const QStringList kReceiptColumns = {"COYCODE", "RECEIPTNO", "RECDATE", "CASH"};

// A lane of its own that keeps a table open (or a row locked) until told.
class HoldingLane {
public:
    HoldingLane(const QString& folder, const QString& table, data::OpenMode mode, uint32_t lockRow = 0)
    {
        int ready[2], done[2];
        if (pipe(ready) != 0 || pipe(done) != 0)
            std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            alarm(20);
            char c = 0;
            try {
                data::Table t;
                t.open(folder, table, mode);
                if (lockRow) {
                    t.goTo(lockRow);
                    t.edit();
                }
                (void)!write(ready[1], "r", 1);
                (void)!read(done[0], &c, 1);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        readyFd_ = ready[0];
        doneFd_ = done[1];
        ::close(ready[1]);
        ::close(done[0]);
        char c = 0;
        started_ = read(readyFd_, &c, 1) == 1;
    }
    ~HoldingLane() { release(); }
    bool started() const { return started_; }
    void release()
    {
        if (pid_ <= 0)
            return;
        (void)!write(doneFd_, "d", 1);
        int status = 0;
        waitpid(pid_, &status, 0);
        ::close(readyFd_);
        ::close(doneFd_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int readyFd_ = -1, doneFd_ = -1;
    bool started_ = false;
};

// The held docket stays in the live tables, header and lines: this test once
// expected it to go to the library, where it could never be released.
TEST(LibraryCopy, MovesEveryCompletedDocketByColumnNameAndLeavesTheHeldOne)
{
    SalesFolder f;
    addDockets(f, {{1, 101, kDay, 2}, {2, 101, kDay.addDays(1), 1}, {1, 102, kDay, 1, false}});   // the last held: unpaid
    // The held docket's rows apart from the others.
    const auto split = [](std::map<QString, int> rows) {
        std::map<QString, int> held;
        for (auto it = rows.begin(); it != rows.end();) {
            if (it->first.startsWith("1|102-1|")) {
                held.insert(*it);
                it = rows.erase(it);
            } else {
                ++it;
            }
        }
        return std::pair{rows, held};
    };
    const auto [lines, heldLines] = split(rowsOf(f.path(), "SalesDet.dbf", kLineColumns));
    const auto [headers, heldHeader] = split(rowsOf(f.path(), "CshSales.dbf", kHeaderColumns));
    ASSERT_EQ(heldLines.size(), 1u);
    ASSERT_EQ(heldHeader.size(), 1u);
    const auto receipts = rowsOf(f.path(), "Receipt.dbf", kReceiptColumns);
    f.insert("RSalesDet.dbf", {{"COYCODE", 1}, {"SLIPCOY", "7-1"}, {"MATCODE", "OLD"}});   // archived before

    std::vector<HousekeepingProgress> seen;
    const CopyOutcome out = LibraryCopy(f.path()).run([&](const HousekeepingProgress& p) { seen.push_back(p); });
    ASSERT_TRUE(out.ok()) << out.refusal.toStdString() << out.failure.toStdString();

    auto libraryLines = rowsOf(f.path(), "RSalesDet.dbf", kLineColumns);
    EXPECT_EQ(libraryLines.erase("1|7-1|OLD|0|"), 1u);
    EXPECT_EQ(libraryLines, lines);
    EXPECT_EQ(rowsOf(f.path(), "RCashSales.dbf", kHeaderColumns), headers);
    EXPECT_EQ(rowsOf(f.path(), "RReceipt.dbf", kReceiptColumns), receipts);
    // Text cut to the library's width; the library numbers its lines itself.
    EXPECT_EQ(f.value("RCashSales.dbf", 1, "CUSTOMER").toString(), "A customer name long");
    EXPECT_EQ(f.value("RSalesDet.dbf", 2, "TRANCOUNT").toInt(), 2);
    EXPECT_EQ(f.value("RSalesDet.dbf", 4, "TRANCOUNT").toInt(), 4);
    EXPECT_EQ(f.recordCount("Receipt.dbf"), 0u);
    EXPECT_EQ(rowsOf(f.path(), "CshSales.dbf", kHeaderColumns), heldHeader);
    EXPECT_EQ(rowsOf(f.path(), "SalesDet.dbf", kLineColumns), heldLines);
    EXPECT_FALSE(QFile::exists(QDir(f.path()).filePath(kCopyJournal)));
    EXPECT_EQ(libraryDifferences(f.path()), QStringList{});
    ASSERT_EQ(out.counts.size(), 3u);
    EXPECT_EQ(out.counts[2].copied, 3u);
    EXPECT_EQ(out.counts[2].alreadyThere, 0u);
    EXPECT_EQ(out.counts[2].keptLive, 1u);
    EXPECT_EQ(out.counts[0].keptLive, 1u);
    // Progress names each table at work, with its rows.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(HousekeepingText::progressText(seen.front()), "Copying CshSales.dbf: 0 of 3 rows");
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const HousekeepingProgress& p) {
        return p.stage == HousekeepingProgress::Stage::Copying && p.table == "SalesDet.dbf" && p.done == 4 && p.total == 4;
    }));
}

TEST(LibraryCopy, EmptyLiveTablesCopyNothingAndComplete)
{
    SalesFolder f;
    const CopyOutcome out = LibraryCopy(f.path()).run();
    EXPECT_TRUE(out.ok());
    for (const char* library : {"RCashSales.dbf", "RReceipt.dbf", "RSalesDet.dbf"})
        EXPECT_EQ(f.recordCount(library), 0u) << library;
}

// Another lane has SalesDet.dbf open: nothing is read or written, the
// refusal names the table; once it has gone the copy runs.
TEST(LibraryCopy, RefusedWithNothingMovedWhileALaneHasALiveTableOpen)
{
    SalesFolder f;
    addDockets(f, {{1, 101, kDay, 2}});
    {
        HoldingLane lane(f.path(), "SalesDet.dbf", data::OpenMode::Shared);
        ASSERT_TRUE(lane.started());
        const CopyOutcome out = LibraryCopy(f.path()).run();
        EXPECT_FALSE(out.ok());
        EXPECT_TRUE(out.refusal.contains("SalesDet")) << out.refusal.toStdString();
        for (const char* library : {"RCashSales.dbf", "RReceipt.dbf", "RSalesDet.dbf"})
            EXPECT_EQ(f.recordCount(library), 0u) << library;
        EXPECT_EQ(f.recordCount("CshSales.dbf"), 1u);
        EXPECT_EQ(f.recordCount("SalesDet.dbf"), 2u);
        EXPECT_FALSE(QFile::exists(QDir(f.path()).filePath(kCopyJournal)));
    }
    EXPECT_TRUE(LibraryCopy(f.path()).run().ok());
    EXPECT_EQ(f.recordCount("RSalesDet.dbf"), 2u);
}

// Regression: the copy took a day not yet banked off the banking screen.
// While a completed docket or a payment row is not banked the copy refuses,
// naming the days, with nothing moved; once they are banked it runs.
TEST(LibraryCopy, RefusesNamingTheDaysNotYetBanked)
{
    SalesFolder f;
    addDockets(f, {{1, 101, kDay, 2}});
    f.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 102.0}, {"SLIPCOY", "102-1"}, {"SLIPDATE", kDay.addDays(2)},
                              {"SALETYPE", "CASH"}, {"NETAMT", 5.0}, {"BANKED", 0}});
    f.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "103"}, {"RECDATE", kDay.addDays(1)}, {"CASH", 5.0},
                             {"BANKED", 0}});
    const CopyOutcome out = LibraryCopy(f.path()).run();
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.refusal, "The sales of 11/03/2024 and 12/03/2024 are not yet banked.  Bank them first (\"End of "
                           "day\", \"Bank \"), then copy the transactions to the library.  Nothing was copied.");
    for (const char* library : {"RCashSales.dbf", "RReceipt.dbf", "RSalesDet.dbf"})
        EXPECT_EQ(f.recordCount(library), 0u) << library;
    EXPECT_EQ(f.recordCount("CshSales.dbf"), 2u);
    EXPECT_EQ(f.recordCount("Receipt.dbf"), 2u);
    EXPECT_FALSE(QFile::exists(QDir(f.path()).filePath(kCopyJournal)));

    for (const char* live : {"CshSales.dbf", "Receipt.dbf"}) {
        data::Table t;
        t.open(f.path(), live);
        for (t.first(); !t.eof(); t.next())
            t.editRow([](data::Table& row) { row.field("BANKED").setInteger(1); });
    }
    EXPECT_TRUE(LibraryCopy(f.path()).run().ok());
    EXPECT_EQ(f.recordCount("RCashSales.dbf"), 2u);
}

struct InterruptionCase {
    const char* name;
    HousekeepingProgress::Stage stage;
    const char* table;
    uint64_t done;         // the lane dies at this progress report
    bool lanesSell = true; // sales are made before the next run
};

class LibraryCopyInterrupted : public ::testing::TestWithParam<InterruptionCase> {};

// A lane dies part way through the copy (a power cut, a kill); the lanes go
// on selling; the next run archives every row exactly once and empties the
// live tables.
TEST_P(LibraryCopyInterrupted, NextRunArchivesEachRowOnce)
{
    const InterruptionCase& c = GetParam();
    SalesFolder f;
    std::vector<DocketSpec> year;
    for (int slip = 1; slip <= 60; ++slip)
        year.push_back({1 + slip % 2, 100 + slip, kDay.addDays(slip % 5), 25, slip % 7 != 0});
    addDockets(f, year);
    // The same line twice in one docket: both copies are archived.
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPNO", 101}, {"SLIPCOY", "101-1"}, {"MATCODE", "ITEM0"},
                              {"SALEDESC", "Item"}, {"NETPRICE", 10.0}, {"NOITEMS", 1.0}, {"SALEDATE", kDay}});
    const auto linesBefore = rowsOf(f.path(), "SalesDet.dbf", kLineColumns);
    const auto headersBefore = rowsOf(f.path(), "CshSales.dbf", kHeaderColumns);
    const auto receiptsBefore = rowsOf(f.path(), "Receipt.dbf", kReceiptColumns);

    const pid_t lane = fork();
    ASSERT_GE(lane, 0);
    if (lane == 0) {
        alarm(20);
        LibraryCopy(f.path()).run([&](const HousekeepingProgress& p) {
            if (p.stage == c.stage && p.table == QLatin1String(c.table) && p.done == c.done)
                _exit(3);
        });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(lane, &status, 0), lane);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "the lane did not stop where asked";
    EXPECT_TRUE(QFile::exists(QDir(f.path()).filePath(kCopyJournal)));

    // The lanes sell meanwhile.
    auto linesAll = linesBefore;
    auto headersAll = headersBefore;
    auto receiptsAll = receiptsBefore;
    if (c.lanesSell) {
        addDockets(f, {{1, 500, kDay.addDays(9), 3}});
        for (const auto& [row, n] : rowsOf(f.path(), "SalesDet.dbf", kLineColumns))
            if (row.contains("500-1"))
                linesAll[row] += n;
        for (const auto& [row, n] : rowsOf(f.path(), "CshSales.dbf", kHeaderColumns))
            if (row.contains("500-1"))
                headersAll[row] += n;
        receiptsAll["1|500|" + kDay.addDays(9).toString("dd/MM/yyyy") + "|30"] += 1;
    }

    // The held dockets (every seventh, unpaid) stay live, header and lines:
    // this test once expected them archived with the rest.
    const auto heldApart = [&](std::map<QString, int>& rows) {
        std::map<QString, int> held;
        for (auto it = rows.begin(); it != rows.end();) {
            const bool isHeld = std::any_of(year.begin(), year.end(), [&](const DocketSpec& d) {
                return !d.paid && it->first.startsWith(QStringLiteral("%1|%2-%1|").arg(d.coy).arg(d.slip));
            });
            if (isHeld) {
                held.insert(*it);
                it = rows.erase(it);
            } else {
                ++it;
            }
        }
        return held;
    };
    const auto heldLines = heldApart(linesAll);
    const auto heldHeaders = heldApart(headersAll);
    ASSERT_FALSE(heldHeaders.empty());

    const CopyOutcome out = LibraryCopy(f.path()).run();
    ASSERT_TRUE(out.ok()) << out.refusal.toStdString() << out.failure.toStdString();
    EXPECT_EQ(rowsOf(f.path(), "RSalesDet.dbf", kLineColumns), linesAll);
    EXPECT_EQ(rowsOf(f.path(), "RCashSales.dbf", kHeaderColumns), headersAll);
    EXPECT_EQ(rowsOf(f.path(), "RReceipt.dbf", kReceiptColumns), receiptsAll);
    EXPECT_EQ(rowsOf(f.path(), "SalesDet.dbf", kLineColumns), heldLines);
    EXPECT_EQ(rowsOf(f.path(), "CshSales.dbf", kHeaderColumns), heldHeaders);
    EXPECT_EQ(visibleRows(f.path(), "Receipt.dbf"), 0);
    EXPECT_FALSE(QFile::exists(QDir(f.path()).filePath(kCopyJournal)));
    EXPECT_EQ(libraryDifferences(f.path()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Stops, LibraryCopyInterrupted,
    ::testing::Values(
        // CshSales.dbf copied and flushed, Receipt.dbf not started.
        InterruptionCase{"BeforeTheSecondTable", HousekeepingProgress::Stage::Copying, "Receipt.dbf", 0},
        // Part of the lines in the library, not yet indexed.
        InterruptionCase{"HalfWayThroughTheLines", HousekeepingProgress::Stage::Copying, "SalesDet.dbf", 1024},
        // Every line in the library, its index not yet built.
        InterruptionCase{"BeforeTheLinesAreIndexed", HousekeepingProgress::Stage::Indexing, "RSalesDet.dbf", 0},
        // The same with no sale since: the next run adds no line, and still
        // builds the index the first left without the lines' keys.
        InterruptionCase{"BeforeTheLinesAreIndexedNoSalesSince", HousekeepingProgress::Stage::Indexing,
                         "RSalesDet.dbf", 0, false},
        // CshSales.dbf already emptied, the other two still live.
        InterruptionCase{"BetweenTwoEmptyings", HousekeepingProgress::Stage::Emptying, "Receipt.dbf", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The clear's four tables with banked rows the day before, on and after
// the chosen day, of two companies, and a row without a date.
void addClearRows(SalesFolder& f)
{
    std::vector<Row> floats, headers, lines, payments;
    for (int coy : {1, 2})
        for (int offset : {-1, 0, 1}) {
            const QDate d = kDay.addDays(offset);
            const QString slipCoy = QStringLiteral("%1-%2").arg(10 + offset).arg(coy);
            floats.push_back({{"COYCODE", coy}, {"FLOATDATE", d}, {"CASHIER", "101"}, {"DEPOSITED", 1}});
            headers.push_back(
                {{"COYCODE", coy}, {"SLIPDATE", d}, {"SLIPNO", 10.0 + offset}, {"SLIPCOY", slipCoy}, {"BANKED", 1}});
            lines.push_back({{"COYCODE", coy}, {"SALEDATE", d}, {"SLIPNO", 10 + offset}, {"SLIPCOY", slipCoy}});
            payments.push_back({{"COYCODE", QString::number(coy)}, {"RECDATE", d}, {"BANKED", 1}});
        }
    lines.push_back({{"COYCODE", 1}, {"MATCODE", "NODATE"}});
    f.insertRows("JXFloat.dbf", floats);
    f.insertRows("CshSales.dbf", headers);
    f.insertRows("SalesDet.dbf", lines);
    f.insertRows("Receipt.dbf", payments);
}

TEST(SalesClear, DeletesEveryCompanysRowsUpToTheChosenDayIncluded)
{
    SalesFolder f;
    addClearRows(f);
    std::vector<QString> tables;
    const ClearOutcome out = SalesClear(f.path()).run(kDay, [&](const HousekeepingProgress& p) {
        if (tables.empty() || tables.back() != p.table)
            tables.push_back(p.table);
    });
    ASSERT_TRUE(out.ok()) << out.failure.toStdString();
    EXPECT_TRUE(out.passedOver.empty());
    EXPECT_EQ(out.deleted, 16u);
    EXPECT_EQ(tables, (std::vector<QString>{"JXFloat.dbf", "CshSales.dbf", "SalesDet.dbf", "Receipt.dbf"}));
    const std::pair<const char*, const char*> dated[] = {
        {"JXFloat.dbf", "FLOATDATE"}, {"CshSales.dbf", "SLIPDATE"}, {"SalesDet.dbf", "SALEDATE"}, {"Receipt.dbf", "RECDATE"}};
    for (const auto& [table, column] : dated) {
        std::map<QString, int> left = rowsOf(f.path(), table, {QString::fromLatin1(column)});
        std::map<QString, int> want = {{kDay.addDays(1).toString("dd/MM/yyyy"), 2}};
        if (QLatin1String(table) == QLatin1String("SalesDet.dbf"))
            want[QString()] = 1;   // the row without a date is kept
        EXPECT_EQ(left, want) << table;
    }
}

// A lane keeps a docket line locked while it writes it: that line is passed
// over and listed, every other old row goes.
TEST(SalesClear, PassesOverAndListsARowALaneKeepsLocked)
{
    SalesFolder f;
    addClearRows(f);
    HoldingLane lane(f.path(), "SalesDet.dbf", data::OpenMode::Shared, 1);
    ASSERT_TRUE(lane.started());
    SalesClear clear(f.path());
    clear.setLockWait(0);
    const ClearOutcome out = clear.run(kDay);
    EXPECT_TRUE(out.ok()) << out.failure.toStdString();
    ASSERT_EQ(out.passedOver.size(), 1u);
    EXPECT_EQ(out.passedOver[0].table, "SalesDet.dbf");
    EXPECT_EQ(out.passedOver[0].recNo, 1u);
    EXPECT_FALSE(out.passedOver[0].reason.isEmpty());
    EXPECT_EQ(out.deleted, 15u);
    lane.release();
    EXPECT_EQ(f.value("SalesDet.dbf", 1, "SALEDATE").toDate(), kDay.addDays(-1));
}

// A table another lane holds exclusively stops the run with its message;
// the tables before it are cleared, those after it untouched.
TEST(SalesClear, StopsAtATableItCannotOpenAndNamesIt)
{
    SalesFolder f;
    addClearRows(f);
    HoldingLane lane(f.path(), "CshSales.dbf", data::OpenMode::Exclusive);
    ASSERT_TRUE(lane.started());
    const ClearOutcome out = SalesClear(f.path()).run(kDay);
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.failure.startsWith("Failed to clear  CshSales\n")) << out.failure.toStdString();
    EXPECT_EQ(out.failedTable, "CshSales.dbf");
    lane.release();
    EXPECT_EQ(visibleRows(f.path(), "JXFloat.dbf"), 2);
    EXPECT_EQ(visibleRows(f.path(), "SalesDet.dbf"), 7);
    EXPECT_EQ(visibleRows(f.path(), "Receipt.dbf"), 6);
}

// Regression: the clear deleted the sales of days not yet banked.  Rows
// whose money is still to bank are kept, and counted: a float row not
// deposited, a docket and its lines and a payment row not banked.
TEST(SalesClear, KeepsRowsNotYetBanked)
{
    SalesFolder f;
    addClearRows(f);
    const QDate d = kDay.addDays(-3);
    f.insert("JXFloat.dbf", {{"COYCODE", 1}, {"FLOATDATE", d}, {"CASHIER", "102"}, {"DEPOSITED", 0}});
    f.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPDATE", d}, {"SLIPNO", 5.0}, {"SLIPCOY", "5-1"}, {"BANKED", 0}});
    f.insertRows("SalesDet.dbf", {{{"COYCODE", 1}, {"SALEDATE", d}, {"SLIPNO", 5}, {"SLIPCOY", "5-1"}},
                                  {{"COYCODE", 1}, {"SALEDATE", d}, {"SLIPNO", 5}, {"SLIPCOY", "5-1"}}});
    f.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECDATE", d}, {"RECEIPTNO", "5"}, {"BANKED", 0}});
    const ClearOutcome out = SalesClear(f.path()).run(kDay);
    ASSERT_TRUE(out.ok()) << out.failure.toStdString();
    EXPECT_EQ(out.deleted, 16u);
    EXPECT_EQ(out.keptUnbanked, 5u);
    for (const char* table : {"JXFloat.dbf", "CshSales.dbf", "Receipt.dbf"})
        EXPECT_EQ(visibleRows(f.path(), table), 3) << table;
    EXPECT_EQ(visibleRows(f.path(), "SalesDet.dbf"), 5);
    EXPECT_TRUE(HousekeepingText::keptUnbanked(5).startsWith("5 rows were kept because their sales are not yet banked"));
}

// Regression: today (or a later day) cleared the day's sales and the float
// rows of lanes still logged on.
TEST(SalesClear, RefusesTodayAndLaterNamingWhy)
{
    SalesFolder f;
    addClearRows(f);
    const QDate today = platform::appClock().today();
    for (const QDate& d : {today, today.addDays(1), QDate()}) {
        EXPECT_EQ(SalesClear::refusal(d), HousekeepingText::ClearTooRecent);
        const ClearOutcome out = SalesClear(f.path()).run(d);
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.refusal, HousekeepingText::ClearTooRecent);
        EXPECT_EQ(out.deleted, 0u);
    }
    EXPECT_EQ(SalesClear::refusal(today.addDays(-1)), std::nullopt);
    EXPECT_EQ(visibleRows(f.path(), "CshSales.dbf"), 6);
}

} // namespace housekeeping_test
