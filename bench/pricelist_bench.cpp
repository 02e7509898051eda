// Price lists at shop scale.
//
// 1. Loading a 100,000-row inventory file (lines and groups, 100 stock lines,
//    20 suppliers) into an empty company, then updating every item from a
//    second file with new prices and stock levels: the whole price-list run
//    (file read and cut, plan journalled and synced, lines and suppliers by
//    look-up-and-append, each item appended by look-up-and-append or edited
//    in its own locked step on a fresh read, tables flushed).  Baseline: the
//    same item inserts, then the same updates by key, in a native SQLite
//    database (WAL, synchronous=FULL, a unique index on the key), each in
//    one transaction, in the same process, the rows read from the same two
//    files and cut into items by the same line reader as the run's.  For
//    reference, the same once more with an SQLite index on each of the eight
//    columns the item table's index keeps a tag on.
// 2. Exporting 200,000 items to YWInventory.csv (lines and groups with the
//    distributor price).  Baseline: the same text written with QTextStream
//    to a file in the same folder.
//
// Prints the times, their ratios (ours / baseline) and whether the load
// stays within 20 s.  Run it pinned to two cores:
//
//   taskset -c 2,3 pricelist_bench [rows to load] [items to export]
//
// Each side of the load and update runs in a process of its own, forked from
// the same state after the files are made.
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "platform/CodePage.h"
#include "pricelists/InventoryExport.h"
#include "pricelists/InventoryFile.h"
#include "pricelists/LineCursor.h"
#include "pricelists/PriceRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include "item_bench_common.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::pricelists;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

InventoryItem benchItem(int row, double priceBump)
{
    InventoryItem i;
    i.matCode = itembench::codeOf(row);
    i.barCode = itembench::barOf(row);
    i.matDesc = itembench::descOf(row) + (row % 50 == 0 ? QStringLiteral(", \"special\"") : QString());
    i.stkLine = QStringLiteral("LINE%1").arg(row % 100);
    i.stkGroup = QStringLiteral("G%1").arg(row % 7);
    i.suppCode = QStringLiteral("SUP%1").arg(row % 20);
    i.units = QStringLiteral("EA");
    i.matPrice = 10 + (row % 1000) / 100.0 + priceBump;
    i.matCost = 8 + (row % 500) / 100.0;
    i.matBuy = 6.5;
    i.returned = 7.25;
    i.noItems = row % 40;
    i.itemStock = row % 3;
    return i;
}

QByteArray benchFile(int rows, double priceBump)
{
    QByteArray out = inventoryHeaderBytes(InventoryLayout::LinesGroups);
    out.reserve(rows * 120);
    for (int r = 0; r < rows; ++r)
        out += inventoryLineBytes(benchItem(r, priceBump), InventoryLayout::LinesGroups);
    return out;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

RunReport runOrDie(const QString& folder, RunKind kind, const QString& path, int coy)
{
    RunRequest r;
    r.kind = kind;
    r.source = ListSource::BrindleInventory;
    r.path = path;
    r.options.iCoyCode = coy;
    r.options.today = QDate(2024, 3, 10);
    r.options.linesAndGroups = true;
    r.options.stockLevels = true;
    const RunReport report = runPriceList(folder, r);
    if (!report.ok) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(report.problem));
        std::exit(1);
    }
    return report;
}

// The items of an inventory file, read and cut as the run reads them.
std::vector<InventoryItem> fileItems(const QString& path)
{
    const ListFile file = readListFile(path);
    std::vector<InventoryItem> items;
    items.reserve(file.lines.size());
    for (size_t i = 1; i < file.lines.size(); ++i) {
        InventoryRead read = readInventoryRow(file.lines[i], {true, false});
        if (!read.row) {
            std::fprintf(stderr, "line %zu: %s\n", i + 1, qPrintable(read.problem));
            std::exit(1);
        }
        items.push_back(std::move(*read.row));
    }
    return items;
}

// Seconds of reading and cutting the rows of the load's file, in the
// baseline's loads (both sides read the file the same way).
double& baselineReadSeconds()
{
    static double seconds = 0;
    return seconds;
}

// The SQLite baseline of the load and the update: seconds of each.  With
// tagIndexes, an index on each column the item table's index has a tag on.
std::pair<double, double> sqliteLoadAndUpdate(const QString& dir, const QString& loadFile, const QString& updateFile,
                                              int rows, bool tagIndexes)
{
    using itembench::check;
    sqlite3* db = nullptr;
    const QString name = tagIndexes ? "/tagged.db" : "/native.db";
    check(sqlite3_open((dir + name).toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db,
          "pragma");
    check(sqlite3_exec(db,
                       "CREATE TABLE materials(coycode INTEGER, matcode TEXT, matcodecoy TEXT UNIQUE, barcode TEXT,"
                       " matdesc TEXT, stkline TEXT, stkgroup TEXT, suppcode TEXT, stockcode TEXT, units TEXT,"
                       " matprice REAL, matcost REAL, matbuy REAL, noitems REAL, itemstock REAL, matactive INTEGER,"
                       " autoload INTEGER, last_sold TEXT)",
                       nullptr, nullptr, nullptr),
          db, "create");
    if (tagIndexes)
        check(sqlite3_exec(db,
                           "ALTER TABLE materials ADD COLUMN linkcode TEXT DEFAULT '';"
                           " CREATE INDEX m_bar ON materials(barcode); CREATE INDEX m_coy ON materials(coycode);"
                           " CREATE INDEX m_link ON materials(linkcode);"
                           " CREATE INDEX m_code ON materials(matcode); CREATE INDEX m_group ON materials(stkgroup);"
                           " CREATE INDEX m_stock ON materials(stockcode); CREATE INDEX m_supp ON materials(suppcode)",
                           nullptr, nullptr, nullptr),
              db, "index");
    auto t0 = Clock::now();
    const std::vector<InventoryItem> loaded = fileItems(loadFile);
    baselineReadSeconds() = secondsSince(t0);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO materials(coycode, matcode, matcodecoy, barcode, matdesc, stkline,"
                             " stkgroup, suppcode, stockcode, units, matprice, matcost, matbuy, noitems, itemstock,"
                             " matactive, autoload, last_sold)"
                             " VALUES(1,?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,1,1,'2024-03-10')",
                             -1, &ins, nullptr),
          db, "prepare");
    for (int r = 0; r < rows; ++r) {
        const InventoryItem& i = loaded[size_t(r)];
        const QByteArray code = i.matCode.toUtf8(), key = (i.matCode + "-1").toUtf8(), bar = i.barCode.toUtf8(),
                         desc = i.matDesc.toUtf8(), line = i.stkLine.toUtf8(), group = i.stkGroup.toUtf8(),
                         supp = i.suppCode.toUtf8(), stockCode = (i.matCode + "-" + i.suppCode).toUtf8();
        sqlite3_bind_text(ins, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, bar.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, desc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, line.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 6, group.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 7, supp.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 8, stockCode.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 9, "EA", -1, SQLITE_STATIC);
        sqlite3_bind_double(ins, 10, i.matPrice);
        sqlite3_bind_double(ins, 11, i.matCost);
        sqlite3_bind_double(ins, 12, i.matBuy);
        sqlite3_bind_double(ins, 13, i.noItems);
        sqlite3_bind_double(ins, 14, i.itemStock);
        check(sqlite3_step(ins), db, "insert");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    const double load = secondsSince(t0);

    t0 = Clock::now();
    const std::vector<InventoryItem> updates = fileItems(updateFile);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* upd = nullptr;
    check(sqlite3_prepare_v2(db,
                             "UPDATE materials SET matprice=?1, matcost=?2, matbuy=?3, noitems=?4, itemstock=?5"
                             " WHERE matcodecoy=?6",
                             -1, &upd, nullptr),
          db, "prepare");
    for (int r = 0; r < rows; ++r) {
        const InventoryItem& i = updates[size_t(r)];
        const QByteArray key = (i.matCode + "-1").toUtf8();
        sqlite3_bind_double(upd, 1, i.matPrice);
        sqlite3_bind_double(upd, 2, i.matCost);
        sqlite3_bind_double(upd, 3, i.matBuy);
        sqlite3_bind_double(upd, 4, i.noItems);
        sqlite3_bind_double(upd, 5, i.itemStock);
        sqlite3_bind_text(upd, 6, key.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(upd), db, "update");
        sqlite3_reset(upd);
    }
    sqlite3_finalize(upd);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    const double update = secondsSince(t0);
    sqlite3_close(db);
    return {load, update};
}

// Runs work in a child process forked from the state the parent is in, and
// gives the seconds it reports.  Each side of a comparison runs in a process
// of its own, so that neither starts on memory the other has freed (which a
// process reuses without asking the system for it again).
template <size_t N, typename Work>
std::array<double, N> inOwnProcess(Work work)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::array<double, N> seconds = work();
        const bool sent = ::write(fds[1], seconds.data(), sizeof seconds) == ssize_t(sizeof seconds);
        std::fflush(nullptr);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::array<double, N> seconds{};
    const bool got = ::read(fds[0], seconds.data(), sizeof seconds) == ssize_t(sizeof seconds);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a measured process failed\n");
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int exportRows = argc > 2 ? std::atoi(argv[2]) : 200000;
    QTemporaryDir dir;
    const QString data = dir.path() + "/data";
    data::createDataFolder(data, {.leaveOut = {}});
    itembench::addCompanyRow(data, 1, "Big Shop");
    itembench::addCompanyRow(data, 2, "Export Shop");

    const QString loadFile = dir.path() + "/load.csv";
    const QString updateFile = dir.path() + "/update.csv";
    writeBytes(loadFile, benchFile(rows, 0));
    writeBytes(updateFile, benchFile(rows, 1));

    const auto [ourLoad, ourUpdate] = inOwnProcess<2>([&] {
        auto t0 = Clock::now();
        const RunReport loaded = runOrDie(data, RunKind::Load, loadFile, 1);
        const double load = secondsSince(t0);
        t0 = Clock::now();
        const RunReport updated = runOrDie(data, RunKind::Update, updateFile, 1);
        const double update = secondsSince(t0);
        if (loaded.written != rows || updated.updated != rows) {
            std::fprintf(stderr, "wrote %d, updated %d of %d\n", loaded.written, updated.updated, rows);
            std::exit(1);
        }
        return std::array<double, 2>{load, update};
    });
    const auto [sqlLoad, sqlUpdate, read] = inOwnProcess<3>([&] {
        const auto [load, update] = sqliteLoadAndUpdate(dir.path(), loadFile, updateFile, rows, false);
        return std::array<double, 3>{load, update, baselineReadSeconds()};
    });
    const auto [taggedLoad, taggedUpdate] = inOwnProcess<2>([&] {
        const auto [load, update] = sqliteLoadAndUpdate(dir.path(), loadFile, updateFile, rows, true);
        return std::array<double, 2>{load, update};
    });

    // 2. Company 2's items for the export, appended directly.
    {
        data::Table t;
        t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
        for (int r = 0; r < exportRows; ++r) {
            const InventoryItem i = benchItem(r, 0);
            t.append();
            t.field("COYCODE").setInteger(2);
            t.field("MATCODE").setString(i.matCode);
            t.field("MATCODECOY").setString(i.matCode + "-2");
            t.field("BARCODE").setString(i.barCode);
            t.field("MATDESC").setString(i.matDesc);
            t.field("STKLINE").setString(i.stkLine);
            t.field("STKGROUP").setString(i.stkGroup);
            t.field("SUPPCODE").setString(i.suppCode);
            t.field("UNITS").setString(i.units);
            t.field("MATPRICE").setFloat(i.matPrice);
            t.field("MATCOST").setFloat(i.matCost);
            t.field("MATBUY").setFloat(i.matBuy);
            t.field("RETURNED").setFloat(i.returned);
            t.field("NOITEMS").setFloat(i.noItems);
            t.field("ITEMSTOCK").setFloat(i.itemStock);
            t.field("MATACTIVE").setInteger(1);
            t.post();
        }
    }
    ExportOptions o;
    o.linesAndGroups = true;
    o.distributorPrice = true;
    const QString exportPath = inventoryPath(dir.path());
    auto t0 = Clock::now();
    const ExportResult exported = exportInventory(data, 2, o, exportPath);
    const double ourExport = secondsSince(t0);
    if (exported.rows != exportRows) {
        std::fprintf(stderr, "exported %d of %d: %s\n", exported.rows, exportRows, qPrintable(exported.problem));
        return 1;
    }
    // Baseline: the same text through QTextStream.
    t0 = Clock::now();
    {
        QFile f(dir.path() + "/stream.csv");
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QTextStream s(&f);
        s.setEncoding(QStringConverter::Latin1);
        s << inventoryHeader(o.layout()) << "\r\n";
        for (int r = 0; r < exportRows; ++r)
            s << inventoryLine(benchItem(r, 0), o.layout()) << "\r\n";
        s.flush();
        f.flush();
        f.close();
    }
    const double streamExport = secondsSince(t0);

    std::printf("load of %d rows:     ours %.2f s, SQLite %.2f s, ratio %.2f (goal: within 20 s: %s)\n", rows,
                ourLoad, sqlLoad, ourLoad / sqlLoad, bench::goal(ourLoad <= 20) ? "yes" : "no");
    std::printf("update of %d rows:   ours %.2f s, SQLite %.2f s, ratio %.2f\n", rows, ourUpdate, sqlUpdate,
                ourUpdate / sqlUpdate);
    std::printf("SQLite with an index on each of the item table's eight tagged columns: load %.2f s (ours / it "
                "%.2f), update %.2f s (ours / it %.2f)\n",
                taggedLoad, ourLoad / taggedLoad, taggedUpdate, ourUpdate / taggedUpdate);
    std::printf("of each load, reading and cutting the file's rows: %.2f s; the rest: ours %.2f s, SQLite %.2f s "
                "(ratio %.2f), SQLite with the eight indexes %.2f s (ratio %.2f)\n",
                read, ourLoad - read, sqlLoad - read, (ourLoad - read) / (sqlLoad - read), taggedLoad - read,
                (ourLoad - read) / (taggedLoad - read));
    std::printf("export of %d items: ours %.2f s, QTextStream %.2f s, ratio %.2f\n", exportRows, ourExport,
                streamExport, ourExport / streamExport);
    return bench::goalsExit();
}
