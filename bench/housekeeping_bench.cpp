// Housekeeping's copy of a year of sales into the sales library: 50,000
// dockets of 20 lines each (1,000,000 docket lines) with a payment row per
// paid docket, in our tables with the catalogue's columns and index tags,
// moved by LibraryCopy::run (the three live tables opened exclusively, the
// rows appended to RCashSales.dbf, RReceipt.dbf and RSalesDet.dbf, their
// index tags built again from the rows, each library table flushed to the
// disk, the live tables emptied).
// Baseline, in the same run: SQLite copying the same rows with INSERT ...
// SELECT into library tables with indexes on the same columns, in one
// transaction, WAL with synchronous=FULL (the commit is on the disk).
// Each round starts from a fresh copy of the year (not timed); the rounds
// of the two alternate, so both meet the same load of a shared machine.
// Prints the medians and the ratio ours/SQLite; the goal is at most 2.
//
//   housekeeping_bench [rounds] [dockets]
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "endofday/Housekeeping.h"
#include "pos/SaleColumns.h"
#include "pos/SaleRecords.h"
#include "sale_year_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace brindle;

namespace {

using namespace saleyear;
using Clock = std::chrono::steady_clock;

constexpr int kLinesPerDocket = 20;
const QDate kFirstDay(2024, 1, 1);

void createFromCatalogue(const QString& folder, const char* file)
{
    std::vector<data::ColumnDef> cols;
    for (const auto& c : data::schema::findTable(file)->columns)
        cols.push_back(data::toTableColumn(c));
    data::createTable(folder, QString::fromLatin1(file), cols);
}

// The year in our tables (seed folder, with empty library tables) and in a
// SQLite database (live tables filled, library tables empty, the same indexes).
void buildYear(const QString& folder, const QString& dbPath, int dockets)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(dbPath.toUtf8().constData(), &db), db, "open");
    pos::DocketHeader h0;
    pos::DocketLine l0;
    pos::PaymentRow p0;
    const auto headerCols = [](pos::DocketHeader& h) { return [&h](auto&& c) { pos::headerColumns(h, c); }; };
    const auto lineCols = [](pos::DocketLine& l) { return [&l](auto&& c) { pos::lineColumns(l, c); }; };
    const auto payCols = [](pos::PaymentRow& p) { return [&p](auto&& c) { pos::paymentColumns(p, c); }; };
    const QString headerSql = nativeColumns(headerCols(h0));
    const QString lineSql = nativeColumns(lineCols(l0));
    const QString paySql = nativeColumns(payCols(p0));
    for (const char* prefix : {"", "R"}) {
        exec(db, QStringLiteral("CREATE TABLE %1CSHSALES(%2)").arg(QLatin1String(prefix), headerSql));
        exec(db, QStringLiteral("CREATE TABLE %1SALESDET(%2)").arg(QLatin1String(prefix), lineSql));
        exec(db, QStringLiteral("CREATE TABLE %1RECEIPT(%2)").arg(QLatin1String(prefix), paySql));
    }
    sqlite3_stmt* insHeader = prepareInsert(db, "CSHSALES", columnCount(headerCols(h0)));
    sqlite3_stmt* insLine = prepareInsert(db, "SALESDET", columnCount(lineCols(l0)));
    sqlite3_stmt* insPay = prepareInsert(db, "RECEIPT", columnCount(payCols(p0)));
    exec(db, "BEGIN");

    for (const char* file : {"CshSales.dbf", "SalesDet.dbf", "Receipt.dbf"})
        createFromCatalogue(folder, file);
    for (const char* file : {"RCashSales.dbf", "RSalesDet.dbf", "RReceipt.dbf"})
        data::createCatalogueTable(folder, *data::schema::findTable(file));
    data::Table headers, lines, payments;
    headers.open(folder, pos::kDocketHeaderTable, data::OpenMode::Exclusive);
    lines.open(folder, pos::kDocketLineTable, data::OpenMode::Exclusive);
    payments.open(folder, pos::kPaymentTable, data::OpenMode::Exclusive);
    for (int d = 0; d < dockets; ++d) {
        const double slip = 1000 + d;
        const QDate date = kFirstDay.addDays(d * 365 / dockets);
        const double net = 5 + (d % 400) / 4.0;
        pos::DocketHeader h = pos::DocketHeader::opened(1 + d % 2, slip, QString::number(101 + d % 3), date);
        h.saleType = d % 3 == 0 ? QStringLiteral("EFTPOS") : QStringLiteral("CASH");
        h.netAmt = net;
        h.tendered = net + 3.3;
        h.cashIn = d % 3 == 0 ? 0 : net + 3.3;
        h.change = 3.3;
        h.timeStr = QStringLiteral("10:15:00");
        h.banked = 1;   // the library takes banked days only
        headers.append();
        pos::writeDocketHeader(headers, h);
        headers.post();
        bindRow(insHeader, headerCols(h));
        step(db, insHeader);
        for (int i = 0; i < kLinesPerDocket; ++i) {
            pos::DocketLine l;
            l.coyCode = h.coyCode;
            l.slipNo = int(slip);
            l.slipCoy = h.slipCoy;
            l.saleDate = date;
            l.noItems = 1;
            l.matCode = QStringLiteral("ITEM%1").arg((d * 7 + i) % 5000);
            l.saleDesc = QStringLiteral("Item %1").arg(l.matCode);
            l.netPrice = net / kLinesPerDocket;
            l.unitPrice = l.netPrice;
            l.tranCount = qint64(d) * kLinesPerDocket + i + 1;
            lines.append();
            pos::writeDocketLine(lines, l);
            lines.post();
            bindRow(insLine, lineCols(l));
            step(db, insLine);
        }
        pos::PaymentRow p = pos::PaymentRow::forDocket(h.coyCode, slip, date);
        p.cash = h.cashIn;
        p.eftpos = d % 3 == 0 ? h.tendered : 0;
        payments.append();
        pos::writePaymentRow(payments, p);
        payments.field("BANKED").setInteger(1);
        payments.post();
        bindRow(insPay, payCols(p));
        step(db, insPay);
    }
    for (data::Table* t : {&headers, &lines, &payments})
        t->close();
    for (const char* file : {"CshSales.dbf", "SalesDet.dbf", "Receipt.dbf"})
        data::cdx::reindexTable(folder, QString::fromLatin1(file), tagsOf(QString::fromLatin1(file)));
    for (sqlite3_stmt* s : {insHeader, insLine, insPay})
        sqlite3_finalize(s);
    exec(db, "COMMIT");
    indexLikeTags(db, {{"RCSHSALES", "RCashSales.dbf"}, {"RSALESDET", "RSalesDet.dbf"}, {"RRECEIPT", "RReceipt.dbf"}});
    sqlite3_close(db);
}

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + "/" + f, to + "/" + f)) {
            std::fprintf(stderr, "copy of %s failed\n", qPrintable(f));
            std::exit(1);
        }
}

uint32_t rowsOf(const QString& folder, const QString& table)
{
    data::Table t;
    t.open(folder, table);
    return t.recordCount();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int dockets = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50000;
    QTemporaryDir dir(QDir::currentPath() + "/housekeeping-bench-XXXXXX");
    const QString seed = dir.path() + "/seed";
    QDir().mkpath(seed);
    const QString seedDb = dir.path() + "/seed.db";
    std::printf("building the year: %d dockets, %d lines ...\n", dockets, dockets * kLinesPerDocket);
    std::fflush(stdout);
    buildYear(seed, seedDb, dockets);

    std::vector<double> ours, native;
    bool complete = true;
    for (int round = 0; round < rounds; ++round) {
        const QString work = dir.path() + QStringLiteral("/round%1").arg(round);
        copyFolder(seed, work);
        auto start = Clock::now();
        // HOUSEKEEPING_BENCH_TRACE=1 prints when each table starts and ends.
        const bool trace = qEnvironmentVariableIsSet("HOUSEKEEPING_BENCH_TRACE");
        const endofday::CopyOutcome outcome = endofday::LibraryCopy(work).run([&](const endofday::HousekeepingProgress& p) {
            if (trace && (p.done == 0 || p.done == p.total))
                std::printf("  %.3f s  %s\n", std::chrono::duration<double>(Clock::now() - start).count(),
                            qPrintable(endofday::HousekeepingText::progressText(p)));
        });
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());

        if (!outcome.ok()) {
            std::fprintf(stderr, "copy failed: %s%s\n", qPrintable(outcome.refusal), qPrintable(outcome.failure));
            return 1;
        }
        complete = complete && rowsOf(work, "RSalesDet.dbf") == uint32_t(dockets * kLinesPerDocket)
                   && rowsOf(work, "RCashSales.dbf") == uint32_t(dockets) && rowsOf(work, "SalesDet.dbf") == 0;
        QDir(work).removeRecursively();

        const QString workDb = dir.path() + QStringLiteral("/round%1.db").arg(round);
        QFile::copy(seedDb, workDb);
        sqlite3* db = nullptr;
        check(sqlite3_open(workDb.toUtf8().constData(), &db), db, "open");
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "PRAGMA synchronous=FULL");
        start = Clock::now();
        exec(db, "BEGIN IMMEDIATE");
        exec(db, "INSERT INTO RCSHSALES SELECT * FROM CSHSALES");
        exec(db, "INSERT INTO RRECEIPT SELECT * FROM RECEIPT");
        exec(db, "INSERT INTO RSALESDET SELECT * FROM SALESDET");
        exec(db, "COMMIT");
        native.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        sqlite3_close(db);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(workDb + QLatin1String(suffix));
        std::printf("round %d: ours %.2f s, sqlite %.2f s\n", round + 1, ours.back(), native.back());
        std::fflush(stdout);
    }
    const double o = median(ours), s = median(native);
    std::printf("copy of %d dockets, %d lines, %d payment rows: ours %.2f s, sqlite INSERT...SELECT %.2f s "
                "(medians of %d)  rows complete: %s\n",
                dockets, dockets * kLinesPerDocket, dockets, o, s, rounds, complete ? "yes" : "NO");
    std::printf("housekeeping copy ratio (ours / sqlite): %.2f  (goal: at most 2: %s)\n", o / s,
                bench::goal(o <= 2 * s) ? "met" : "MISSED");
    return complete && !bench::goalMissed() ? 0 : 1;
}
