// Opening the held dockets screen and the docket review screen over a year
// of sales (50,000 dockets, 1,000,000 lines), offscreen: the time from
// creating the screen to its first rows in the grid (the held screen with
// the lines of its first docket), against the same queries in a native
// SQLite database with the same rows and indexes on SLIPNO, COYCODE and
// SLIPCOY, reading the same first rows.  Prints the median of each, their
// ratios and whether the screens show their first rows within 200 ms.
//
// The data is built once per run with the data layer into a temporary
// folder (it takes a while and some 700 MB), removed at the end.
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "platform/Paths.h"
#include "pos/SaleRecords.h"
#include "pos/forms/DocketReviewForm.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace brindle;
using Clock = std::chrono::steady_clock;

namespace {

// The d loops run from 0 to kDockets - 1, and d alone fixes a docket's contents, so both databases
// get identical rows without either being copied from the other.
const int kDockets = bench::benchSize(50000, 200);
constexpr int kLinesPerDocket = 20;
// The sizes belong in pairs: 50,000 over 1,000 gives 50 held dockets, 200 over 20 gives 10. Both
// stay below kFirstRows, so the native read of the held dockets reaches its end and its count can
// be compared with the grid's.
const int kHeldEvery = bench::benchSize(1000, 20);   // 50 held dockets
// Used only as the limit of the native reads. The review grid has to report exactly this many rows
// once shown, or the comparison at the end of main fails the run.
constexpr int kFirstRows = 60;     // one page of the grids

// The clock is steady, so a change of the system time during a run can't distort a measurement.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's samples in order. It needs at least one
// value; with an even count it gives the upper of the two middle ones, for 12 samples the seventh
// smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Accepts the success codes of open, exec and prepare as well as those of step, so one helper
// serves them all. Anything else ends the process.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Rises with d and never repeats, so ORDER BY slipno DESC lists the highest d first.
int slipOf(int d) { return 1000 + d; }
// In the large size this picks d = 7, 1007, up to 49,007; the last, slip 50,007, heads the held
// list.
bool heldAt(int d) { return d % kHeldEvery == 7; }
// Runs from 5.00 to 104.75 in steps of 0.25 and starts again every 400 dockets. It is never zero,
// so the review query's netamt <> 0 drops none of these rows.
double netOf(int d) { return 5 + (d % 400) / 4.0; }
// Integer division spreads the dockets evenly over the year: of 50,000, the last has 49,999 * 365
// / 50,000 = 364 and falls on 31 December.
QDate dateOf(int d) { return QDate(2025, 1, 1).addDays(d * 365 / kDockets); }

pos::DocketHeader headerOf(int d)
{
    pos::DocketHeader h = pos::DocketHeader::opened(1, slipOf(d), "101", dateOf(d));
    h.netAmt = netOf(d);
    h.gstAmt = h.netAmt * 3 / 23;
    // A held docket carries the link code but no sale type and nothing tendered; the others have
    // an empty link code. The native queries look for the literal HOLD, so the Held text has to
    // match it.
    h.linkCode = heldAt(d) ? pos::DocketState::Held : QString();
    h.saleType = heldAt(d) ? QString() : (d % 3 ? pos::SaleType::Cash : pos::SaleType::Eftpos);
    h.tendered = heldAt(d) ? 0 : h.netAmt;
    // Every tenth docket names a client, from C0 to C190, all within the C0 to C199 that buildOurs
    // adds.
    h.cliCode = d % 10 == 0 ? QStringLiteral("C%1").arg(d % 200) : QString();
    // Hours run from 08 to 17, padded to two digits: d = 125 gives 13:05:00.
    h.timeStr = QStringLiteral("%1:%2:00").arg(8 + d % 10, 2, 10, QChar('0')).arg(d % 60, 2, 10, QChar('0'));
    h.dateStr = dateOf(d).toString(QStringLiteral("dd/MM/yyyy"));
    return h;
}

pos::DocketLine lineOf(int d, int i)
{
    pos::DocketLine l;
    l.coyCode = 1;
    l.slipNo = slipOf(d);
    // Ties the line to its docket; the native lines query searches by this key.
    l.slipCoy = pos::docketKey(slipOf(d), 1);
    // The 20 lines of a docket get different codes, and the codes wrap at 5000: d = 1000, i = 3
    // gives 7003 % 5000, ITEM2003.
    l.matCode = QStringLiteral("ITEM%1").arg((d * 7 + i) % 5000);
    l.saleDesc = QStringLiteral("Description of item %1").arg((d * 7 + i) % 5000);
    l.noItems = 1 + i % 3;
    l.unitPrice = netOf(d) / kLinesPerDocket / l.noItems;
    l.netPrice = netOf(d) / kLinesPerDocket;
    l.saleDate = dateOf(d);
    return l;
}

// Our tables, built once: the catalogue's data folder with the year's
// headers and lines appended (their index keys with them) and 200
// customers.
void buildOurs(const QString& folder)
{
    std::printf("building %d dockets and %d lines in %s (once)...\n", kDockets, kDockets * kLinesPerDocket,
                qPrintable(folder));
    std::fflush(stdout);
    data::createDataFolder(folder);
    {
        // The tables live in an inner block, so these exclusive opens are over before main creates
        // a screen on the same folder.
        data::Table h;
        h.open(folder, pos::kDocketHeaderTable, data::OpenMode::Exclusive);
        data::Table l;
        l.open(folder, pos::kDocketLineTable, data::OpenMode::Exclusive);
        for (int d = 0; d < kDockets; ++d) {
            h.append();
            pos::writeDocketHeader(h, headerOf(d));
            h.post();
            for (int i = 0; i < kLinesPerDocket; ++i) {
                l.append();
                pos::writeDocketLine(l, lineOf(d, i));
                l.post();
            }
        }
        data::Table c;
        c.open(folder, "Clients.DBF", data::OpenMode::Exclusive);
        for (int i = 0; i < 200; ++i) {
            c.append();
            c.field("COYCODE").setString("1");
            c.field("CLICODE").setString(QStringLiteral("C%1").arg(i));
            c.field("FNAME").setString(QStringLiteral("First%1").arg(i));
            c.field("LNAME").setString(QStringLiteral("Last%1").arg(i));
            c.field("FULLNAME").setString(QStringLiteral("First%1 Last%1").arg(i));
            c.post();
        }
    }
}

// Returns an open connection that the caller must close. The rows come from headerOf and lineOf,
// as in buildOurs.
sqlite3* buildNative(const QString& path)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // The batch ends in BEGIN and leaves the transaction open for all the inserts below. Without
    // it each insert would commit by itself, which is far slower.
    check(sqlite3_exec(db,
                       "CREATE TABLE cshsales(coycode INTEGER, linkcode TEXT, slipno REAL, slipcoy TEXT, slipdate TEXT,"
                       " netamt REAL, gstamt REAL, clicode TEXT, saletype TEXT, tendered REAL, change REAL,"
                       " cashier TEXT, cashout REAL, cashin REAL, banked INTEGER, customer TEXT, timestr TEXT,"
                       " datestr TEXT);"
                       "CREATE TABLE salesdet(coycode INTEGER, slipcoy TEXT, slipno INTEGER, matcode TEXT,"
                       " saledesc TEXT, netprice REAL, noitems REAL, unitprice REAL, saledate TEXT);"
                       "BEGIN",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* h = nullptr;
    sqlite3_stmt* l = nullptr;
    // Literals fill some columns, so parameter numbers aren't column numbers: 1 to 9 are linkcode
    // to tendered, 10 and 11 are timestr and datestr.
    check(sqlite3_prepare_v2(db, "INSERT INTO cshsales VALUES(1,?,?,?,?,?,?,?,?,?,0,'101',0,0,0,'',?,?)", -1, &h,
                             nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, "INSERT INTO salesdet VALUES(1,?,?,?,?,?,?,?,?)", -1, &l, nullptr), db, "prepare");
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is gone when the lambda returns. An
    // empty string is bound as empty text, not NULL; with NULL, linkcode <> 'HOLD' would not be
    // true and the review query would lose every docket that isn't held.
    auto text = [](sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    for (int d = 0; d < kDockets; ++d) {
        const pos::DocketHeader x = headerOf(d);
        text(h, 1, x.linkCode);
        sqlite3_bind_double(h, 2, x.slipNo);
        text(h, 3, x.slipCoy);
        text(h, 4, x.slipDate.toString(Qt::ISODate));
        sqlite3_bind_double(h, 5, x.netAmt);
        sqlite3_bind_double(h, 6, x.gstAmt);
        text(h, 7, x.cliCode);
        text(h, 8, x.saleType);
        sqlite3_bind_double(h, 9, x.tendered);
        text(h, 10, x.timeStr);
        text(h, 11, x.dateStr);
        check(sqlite3_step(h), db, "insert");
        // A statement must be reset before it can be bound and stepped again. Reset keeps old
        // bindings, so each turn binds every parameter anew.
        sqlite3_reset(h);
        for (int i = 0; i < kLinesPerDocket; ++i) {
            const pos::DocketLine y = lineOf(d, i);
            text(l, 1, y.slipCoy);
            sqlite3_bind_int(l, 2, y.slipNo);
            text(l, 3, y.matCode);
            text(l, 4, y.saleDesc);
            sqlite3_bind_double(l, 5, y.netPrice);
            sqlite3_bind_double(l, 6, y.noItems);
            sqlite3_bind_double(l, 7, y.unitPrice);
            text(l, 8, y.saleDate.toString(Qt::ISODate));
            check(sqlite3_step(l), db, "insert");
            sqlite3_reset(l);
        }
    }
    sqlite3_finalize(h);
    sqlite3_finalize(l);
    // The indexes are made after the load, so each is built in one go instead of being updated at
    // every insert.
    check(sqlite3_exec(db,
                       "COMMIT; CREATE INDEX cs_slipno ON cshsales(slipno); CREATE INDEX cs_coycode ON cshsales(coycode);"
                       " CREATE INDEX cs_slipcoy ON cshsales(slipcoy); CREATE INDEX sd_slipcoy ON salesdet(slipcoy);",
                       nullptr, nullptr, nullptr),
          db, "index");
    return db;
}

// Steps the statement over its first rows, reading every column; the number
// of rows read.
int readRows(sqlite3_stmt* s, int limit, QString* firstKey = nullptr)
{
    int rows = 0;
    // The limit is tested before the step, so no row beyond it is fetched or timed.
    while (rows < limit && sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            if (sqlite3_column_type(s, i) == SQLITE_TEXT)
                (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                        sqlite3_column_bytes(s, i));
            else
                (void)sqlite3_column_double(s, i);
        }
        // Column 3, counted from 0, is slipcoy in cshsales, so only a query on that table may ask
        // for firstKey. With no rows it stays as the caller set it.
        if (rows == 0 && firstKey)
            *firstKey = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
        ++rows;
    }
    // Also needed when the limit stopped the loop early: SQLite refuses new bindings on a
    // statement still in the middle of its rows.
    sqlite3_reset(s);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which chooses its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + "/data";
    buildOurs(folder);
    QDir().mkpath(dir.path() + "/program");
    platform::Paths paths(dir.path() + "/program", folder);
    platform::setPaths(&paths);
    std::printf("building the native SQLite copy...\n");
    std::fflush(stdout);
    sqlite3* db = buildNative(dir.path() + "/native.db");

    sqlite3_stmt* heldQ = nullptr;
    sqlite3_stmt* linesQ = nullptr;
    sqlite3_stmt* reviewQ = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM cshsales WHERE coycode = ? AND linkcode = ? ORDER BY slipno DESC", -1,
                             &heldQ, nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, "SELECT * FROM salesdet WHERE slipcoy = ?", -1, &linesQ, nullptr), db, "prepare");
    check(sqlite3_prepare_v2(db,
                             "SELECT * FROM cshsales WHERE coycode = ? AND netamt <> 0 AND linkcode <> ?"
                             " ORDER BY slipno DESC",
                             -1, &reviewQ, nullptr),
          db, "prepare");

    std::vector<double> heldOurs, heldNative, reviewOurs, reviewNative;
    int heldRows = 0, lineRows = 0, reviewRows = 0, nativeHeld = 0, nativeLines = 0, nativeReview = 0;
    // The four measurements take turns within each pass, so a slow spell of the machine touches
    // them all, and the median plays down a cold first pass.
    for (int pass = 0; pass < 12; ++pass) {
        {
            // The clock starts before the constructor, so building the form counts; its
            // destruction, after the sample is stored, does not.
            const auto a = Clock::now();
            pos::THeldSalesReviewForm form;
            form.iCoyCode = 1;
            form.show();
            heldRows = form.DBGrid1->model()->rowCount();
            lineRows = form.DBGrid2->rowCount();
            heldOurs.push_back(msSince(a));
        }
        {
            const auto a = Clock::now();
            sqlite3_bind_int(heldQ, 1, 1);
            sqlite3_bind_text(heldQ, 2, "HOLD", 4, SQLITE_STATIC);
            QString first;
            nativeHeld = readRows(heldQ, kFirstRows, &first);
            const QByteArray key = first.toUtf8();
            sqlite3_bind_text(linesQ, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            // The limit is far above the 20 lines of a docket, so all of them are read, as the
            // held screen shows them all.
            nativeLines = readRows(linesQ, 1 << 30);
            heldNative.push_back(msSince(a));
        }
        {
            const auto a = Clock::now();
            pos::TSalesReviewForm form;
            form.iCoyCode = 1;
            form.show();
            reviewRows = form.DBGrid1->model()->rowCount();
            reviewOurs.push_back(msSince(a));
        }
        {
            const auto a = Clock::now();
            sqlite3_bind_int(reviewQ, 1, 1);
            sqlite3_bind_text(reviewQ, 2, "HOLD", 4, SQLITE_STATIC);
            nativeReview = readRows(reviewQ, kFirstRows);
            reviewNative.push_back(msSince(a));
        }
    }
    // The statements go first, because sqlite3_close refuses to close a connection that still has
    // any.
    sqlite3_finalize(heldQ);
    sqlite3_finalize(linesQ);
    sqlite3_finalize(reviewQ);
    sqlite3_close(db);
    // paths is a local of main, so the global pointer is cleared before it goes out of scope.
    platform::setPaths(nullptr);
    // Compares the counts of the last pass. Times for different results would mean nothing, so a
    // mismatch ends the run before any are printed.
    if (heldRows != nativeHeld || lineRows != nativeLines || reviewRows != nativeReview) {
        std::fprintf(stderr, "results differ: held %d/%d, lines %d/%d, review %d/%d\n", heldRows, nativeHeld, lineRows,
                     nativeLines, reviewRows, nativeReview);
        return 1;
    }
    const double h1 = median(heldOurs), h2 = median(heldNative), r1 = median(reviewOurs), r2 = median(reviewNative);
    std::printf("held dockets screen (%d held of %d dockets, %d lines shown): %.1f ms; native SQLite %.2f ms\n",
                heldRows, kDockets, lineRows, h1, h2);
    std::printf("review screen (first %d rows of %d dockets): %.1f ms; native SQLite %.2f ms\n", reviewRows, kDockets,
                r1, r2);
    std::printf("ratio ours/native: held %.1f, review %.1f\n", h1 / h2, r1 / r2);
    std::printf("first rows within 200 ms: held %s, review %s\n", bench::goal(h1 <= 200) ? "yes" : "NO",
                bench::goal(r1 <= 200) ? "yes" : "NO");
    return bench::goalsExit();
}
