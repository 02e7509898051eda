// The item button set-up's description search typed key by key over one
// stock line of 200,000 items (beside 10,000 of another company).  The
// screen reads the line's items once when it opens; after each keystroke
// it finds the first item whose description holds the text in any letter
// case and moves to it (found or not, as the native statement's rows).
// Baseline: the statement "SELECT MATCODE, MATDESC FROM MATERIALS WHERE
// COYCODE = ? AND STKLINE = ? AND UPPER(MATDESC) LIKE UPPER(?)" on the same
// rows in a native SQLite table, run in the same process and stepped to its
// end.  Prints the median keystroke of each, their ratio and the slowest
// keystroke (BENCH_VERBOSE=1 prints every keystroke), and the opening read
// against the native statement without the search.  Measure it in a release
// build: the test build instruments our code but not SQLite.
//
//   button_setup_bench [items of the line] [rounds]
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "bench_smoke.h"
#include "pos/ButtonSetup.h"
#include "stock_bench_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace brindle;
using namespace stockbench;

namespace {

int setupCompanyOf(int row) { return row % 21 == 20 ? 2 : 1; }
QString setupCodeOf(int row) { return QString("C%1").arg((qint64(row) * 7919) % 1000003, 7, 10, QChar('0')); }
QString setupDescOf(int row) { return QString("Item number %1 of the bar").arg((qint64(row) * 104729) % 1000003); }

struct LineShop {
    QTemporaryDir dir;
    QString data;
    sqlite3* db = nullptr;
    int total = 0;

    explicit LineShop(int rows1)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        for (const char* t : {"JXCntrl.DBF", "Materials.DBF", "StkLine.dbf"})
            data::createCatalogueTable(data, *data::schema::findTable(t), false);
        total = rows1 + rows1 / 20;
        {
            data::Table t;
            t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
            for (int i = 0; i < total; ++i) {
                t.append();
                t.field("COYCODE").setInteger(setupCompanyOf(i));
                t.field("MATCODE").setString(setupCodeOf(i));
                t.field("MATDESC").setString(setupDescOf(i));
                t.field("STKLINE").setString("BAR");
                t.field("MATACTIVE").setInteger(1);
                t.post();
            }
        }
        check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
        buildNativeItems(db, total, [](int i) {
            return NativeItem{setupCompanyOf(i), setupCodeOf(i), "", setupDescOf(i), "", 0, 0, 0};
        });
        check(sqlite3_exec(db, "UPDATE materials SET stkline = 'BAR'", nullptr, nullptr, nullptr), db, "line");
    }
    ~LineShop() { sqlite3_close(db); }
};

int nativeSearch(sqlite3* db, const QString& typed)
{
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT matcode, matdesc FROM materials WHERE coycode = ?1 AND stkline = ?2"
                             " AND UPPER(matdesc) LIKE UPPER(?3)",
                             -1, &s, nullptr),
          db, "prepare");
    sqlite3_bind_int(s, 1, 1);
    sqlite3_bind_text(s, 2, "BAR", -1, SQLITE_STATIC);
    const QByteArray p = ("%" + typed + "%").toUtf8();
    sqlite3_bind_text(s, 3, p.constData(), -1, SQLITE_TRANSIENT);
    int n = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        (void)sqlite3_column_text(s, 0);
        (void)sqlite3_column_text(s, 1);
        ++n;
    }
    check(rc == SQLITE_DONE ? SQLITE_OK : rc, db, "step");
    sqlite3_finalize(s);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows1 = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const auto start = Clock::now();
    LineShop shop(rows1);
    std::printf("%d items made in %.1f s\n", shop.total, millisSince(start) / 1000);

    pos::ButtonSetup setup(shop.data, 1);
    auto t0 = Clock::now();
    const std::vector<pos::LineItem> items = setup.lineItems("BAR", pos::LineItemOrder::ByCode);
    const double openOurs = millisSince(t0);
    t0 = Clock::now();
    const int openNative = nativeSearch(shop.db, "");
    const double openTheirs = millisSince(t0);
    std::printf("opening read: %zu items ours %.1f ms, native %d rows %.1f ms, ratio %.2f\n", items.size(), openOurs,
                openNative, openTheirs, openOurs / openTheirs);

    const QString words[] = {"number 4217", "NUMBER 99", "of the bar"};
    Keystrokes k;
    for (int round = 0; round < rounds; ++round)
        for (const QString& word : words)
            for (int n = 1; n <= word.size(); ++n) {
                const QString typed = word.left(n);
                k.time(
                    typed, [&] { return pos::findByDescription(items, typed) ? 1 : 0; },
                    [&] { return nativeSearch(shop.db, typed) > 0 ? 1 : 0; });
            }
    k.print("item button description search", rows1, "items of the line");
    std::printf("slowest keystroke %.1f ms, goal 50 ms: %s\n", k.slowest, k.slowest <= 50 ? "met" : "not met");
    return bench::benchGoal(k.slowest <= 50) ? 0 : 1;
}
