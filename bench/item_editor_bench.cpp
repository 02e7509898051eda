// The item editor among 200,000 items of one company: "Save and close" of
// an edited item (the row read again under its lock, every box written,
// the table flushed to the disk) and of a new item (the reserved-code test,
// the company's add lock, the look-up of the key, the append, the flush).
// Baseline: the same update of the same columns by key, and an insert of a
// whole row under a unique index on the key, each in its own transaction in
// a native SQLite table (WAL, synchronous=FULL) with an index on each
// tagged column, run in the same process and taking turns with ours.
// Prints the medians, their ratios and whether each stays within 50 ms,
// the same against SQLite's default rollback journal (synchronous=FULL),
// then the steps of the table layer a save takes (a save's flush syncs the
// table file, and the index and memo files only when it wrote to them; the
// step "flush" is a whole flush, one sync each of the memo, index and table
// files) and SQLite's update with its syncs switched off, which show what
// the syncs cost on the machine.
//
//   item_editor_bench [items] [saves]
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "platform/Paths.h"
#include "stock/ItemEditor.h"
#include "stock/StockRecords.h"
#include "stock/StockContext.h"
#include "stock/StockValues.h"
#include "stock_bench_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

using namespace brindle;
using namespace stockbench;

namespace {

QString itemCode(int row) { return QString("E%1").arg(row, 7, 10, QChar('0')); }
QString itemDesc(int row) { return QString("Edited item %1 of the shop").arg((row * 7919) % 1000003); }
QString itemBar(int row) { return QString("94%1").arg(row, 11, 10, QChar('0')); }

struct EditorShop {
    QTemporaryDir dir;
    QString data;
    sqlite3* db = nullptr;

    explicit EditorShop(int rows)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        createShopTables(data, {"JXCntrl.DBF", "Materials.DBF", "StkItems.dbf", "StkLine.dbf", "StckGrp.DBF",
                                "JXSupp.DBF", "StkCntrl.DBF"});
        {
            data::Table t;
            t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
            for (int i = 0; i < rows; ++i) {
                t.append();
                t.field("COYCODE").setInteger(1);
                t.field("MATCODE").setString(itemCode(i));
                t.field("MATCODECOY").setString(itemCode(i) + "-1");
                t.field("MATDESC").setString(itemDesc(i));
                t.field("BARCODE").setString(itemBar(i));
                t.field("MATPRICE").setFloat(1 + i % 100);
                t.field("NOITEMS").setFloat(i % 20);
                t.field("MATACTIVE").setInteger(1);
                t.post();
            }
        }
        data::cdx::reindexTable(data, "Materials", {"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY",
                                                    "STKGROUP", "STOCKCODE", "SUPPCODE"});

        check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
        check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db,
              "wal");
        buildNativeItems(db, rows, [](int i) {
            return NativeItem{1, itemCode(i), itemBar(i), itemDesc(i), {}, double(1 + i % 100), 0, double(i % 20)};
        });
        check(sqlite3_exec(db, "CREATE UNIQUE INDEX u_matcodecoy ON materials(matcodecoy)", nullptr, nullptr,
                           nullptr),
              db, "unique index");
    }
    ~EditorShop() { sqlite3_close(db); }
};

// The columns the editor writes on a save, as the native update sets them.
const char* const kNativeUpdate =
    "UPDATE materials SET barcode=?1, buscode='', stkline='', stkgroup='', matdesc=?2, suppcode='', matbuy=0,"
    " matcost=0, matprice=?3, returned=0, units='', itemstock=0, matactive=1, nonstock=0, srchname='', fdesc='',"
    " hasitems=0, replace='2024-03-10', no_sold=0, warnper=0, matnum=0, itemlife=0, itemdate='2024-03-10',"
    " last_ord='2024-03-15', disclimit=0, totalsold=0, noloyalty=0, disptext=0, autoload=0, itemwarn=0,"
    " total_ord=0, lineno=4, stockcode=?4 WHERE matcodecoy=?5";

const char* const kNativeInsert =
    "INSERT INTO materials VALUES(1, '', ' ', ?1, '', '', '', ?2, '', '', 1, ?3, 0, 2.5, 0, 0, 0, 4, 0, 0, 0,"
    " '2024-03-10', 0, 0, '2024-03-10', ?4, 0, '', 0, 0, '', '', '', '', 0, 0, NULL, '2024-03-20', 0,"
    " '2024-03-10', 0, '', 0, 0, 0, 0, '', 0)";

double nativeUpdate(sqlite3* db, sqlite3_stmt* s, int row, double price)
{
    const QByteArray bar = itemBar(row).toUtf8(), desc = itemDesc(row).toUtf8(),
                     link = (itemCode(row) + "-").toUtf8(), key = (itemCode(row) + "-1").toUtf8();
    const auto t0 = Clock::now();
    sqlite3_bind_text(s, 1, bar.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, desc.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_double(s, 3, price);
    sqlite3_bind_text(s, 4, link.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 5, key.constData(), -1, SQLITE_STATIC);
    check(sqlite3_step(s), db, "update");
    sqlite3_reset(s);
    if (sqlite3_changes(db) != 1) {
        std::fprintf(stderr, "native update changed %d rows\n", sqlite3_changes(db));
        std::exit(1);
    }
    return millisSince(t0);
}

double nativeInsert(sqlite3* db, sqlite3_stmt* s, const QString& code)
{
    const QByteArray key = (code + "-1").toUtf8(), c = code.toUtf8(), desc = QByteArray("New item"),
                     link = (code + "-").toUtf8();
    const auto t0 = Clock::now();
    sqlite3_bind_text(s, 1, key.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, c.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 3, desc.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 4, link.constData(), -1, SQLITE_STATIC);
    check(sqlite3_step(s), db, "insert");
    sqlite3_reset(s);
    return millisSince(t0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int saves = argc > 2 ? std::atoi(argv[2]) : 40;
    auto start = Clock::now();
    EditorShop shop(rows);
    std::printf("%d items of company 1 made in %.1f s\n", rows, millisSince(start) / 1000);
    platform::Paths paths(shop.dir.path(), shop.data);
    platform::setPaths(&paths);
    NoDialogs quiet;
    platform::setDialogs(&quiet);

    stock::StockHubRequest request;
    request.iCoyCode = 1;
    request.iAccessLevel = 1;
    stock::StockContext ctx(shop.data, request);
    ctx.readModes();

    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(shop.db, kNativeUpdate, -1, &update, nullptr), shop.db, "prepare update");
    check(sqlite3_prepare_v2(shop.db, kNativeInsert, -1, &insert, nullptr), shop.db, "prepare insert");

    std::vector<double> oursSave, nativeSave, oursAdd, nativeAdd;
    int failures = 0;
    for (int i = 0; i < saves; ++i) {
        // An item spread over the table; its retail price changed.
        const int row = int((qint64(i) * 104729) % rows);
        const double price = 2 + i % 7;
        ctx.setCurrentKey(itemCode(row) + "-1");
        {
            stock::ItemEditor ed(ctx, {stock::EditorMode::Edit, 1, true, false});
            ed.FormShow();
            ed.setBox(stock::ItemBox::Retail, stock::localAmountText(price));
            const auto t0 = Clock::now();
            failures += ed.saveAndClose() ? 0 : 1;
            oursSave.push_back(millisSince(t0));
        }
        nativeSave.push_back(nativeUpdate(shop.db, update, row, price));

        const QString code = QString("NEW%1").arg(i, 5, 10, QChar('0'));
        {
            stock::ItemEditor ed(ctx, {stock::EditorMode::Add, 1, true, false});
            ed.FormShow();
            ed.setBox(stock::ItemBox::Code, code);
            ed.setBox(stock::ItemBox::Description, "New item");
            ed.setBox(stock::ItemBox::Retail, stock::localAmountText(2.5));
            const auto t0 = Clock::now();
            failures += ed.saveAndClose() ? 0 : 1;
            oursAdd.push_back(millisSince(t0));
        }
        nativeAdd.push_back(nativeInsert(shop.db, insert, code));
    }
    // SQLite's default rollback journal, still synchronous=FULL: a commit
    // syncs the journal and the database, as our flush syncs its files.
    check(sqlite3_exec(shop.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr),
          shop.db, "rollback journal");
    std::vector<double> journalSave, journalAdd;
    for (int i = 0; i < saves; ++i) {
        journalSave.push_back(nativeUpdate(shop.db, update, int((qint64(i) * 104729) % rows), 5 + i % 7));
        journalAdd.push_back(nativeInsert(shop.db, insert, QString("JRN%1").arg(i, 5, 10, QChar('0'))));
    }

    // What the disk syncs cost on this machine: the same updates with
    // SQLite's syncs switched off.
    check(sqlite3_exec(shop.db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), shop.db, "sync off");
    std::vector<double> nativeNoSync;
    for (int i = 0; i < saves; ++i)
        nativeNoSync.push_back(nativeUpdate(shop.db, update, int((qint64(i) * 104729) % rows), 9 + i % 7));
    sqlite3_finalize(update);
    sqlite3_finalize(insert);

    // Where a save's time goes: the steps of the table layer it takes.
    std::vector<double> stepUpdate, stepOpen, stepFlush, stepLock, stepSeek, stepAppend;
    for (int i = 0; i < std::min(saves, 20); ++i) {
        const QString key = itemCode(int((qint64(i) * 7919) % rows)) + "-1";
        auto t0 = Clock::now();
        ctx.records().updateItem(key, [](data::Table& t) { t.field("MATPRICE").setFloat(3.25); });
        stepUpdate.push_back(millisSince(t0));
        data::Table t;
        t0 = Clock::now();
        t.open(shop.data, "Materials.DBF");
        stepOpen.push_back(millisSince(t0));
        t0 = Clock::now();
        t.flush();
        stepFlush.push_back(millisSince(t0));
        t0 = Clock::now();
        { const stock::CompanyAddLock lock(shop.data, 1); }
        stepLock.push_back(millisSince(t0));
        t0 = Clock::now();
        t.setOrder("MATCODECOY");
        (void)t.seek({key});
        stepSeek.push_back(millisSince(t0));
        t0 = Clock::now();
        t.append();
        t.field("COYCODE").setInteger(1);
        t.field("MATCODE").setString(QString("STEP%1").arg(i));
        t.field("MATCODECOY").setString(QString("STEP%1-1").arg(i));
        t.post();
        stepAppend.push_back(millisSince(t0));
    }
    std::printf("steps (medians): locked update %.2f ms, open %.2f ms, flush %.2f ms, add lock %.2f ms,"
                " seek %.2f ms, append %.2f ms\n",
                median(stepUpdate), median(stepOpen), median(stepFlush), median(stepLock), median(stepSeek),
                median(stepAppend));

    const double s = median(oursSave), sn = median(nativeSave), a = median(oursAdd), an = median(nativeAdd);
    std::printf("saves that failed: %d\n", failures);
    std::printf("native SQLite update without syncs (synchronous=OFF): median %.2f ms\n", median(nativeNoSync));
    std::printf("Save of an edited item, %d saves among %d items: median ours %.2f ms, native SQLite %.2f ms,"
                " ratio %.2f (target <= 1.50); within 50 ms: %s\n",
                saves, rows, s, sn, s / sn,                bench::goal(s <= 50) ? "yes" : "no");
    std::printf("Add with its duplicate-code test, %d adds: median ours %.2f ms, native SQLite %.2f ms,"
                " ratio %.2f (target <= 1.50); within 50 ms: %s\n",
                saves, a, an, a / an,                bench::goal(a <= 50) ? "yes" : "no");
    const double js = median(journalSave), ja = median(journalAdd);
    std::printf("against SQLite's default rollback journal (synchronous=FULL): update %.2f ms, ratio %.2f;"
                " insert %.2f ms, ratio %.2f\n",
                js, s / js, ja, a / ja);
    return failures == 0 && !bench::goalMissed() ? 0 : 1;
}
