// The item picker's code search typed key by key: a six-character code
// over 200,000 items of one company (beside 10,000 of another).  After each
// keystroke the picker's list (the statement run, its record numbers
// taken; the bar-code pass when the code pass finds nothing) and the rows a
// grid draws first.  Baseline: the same statements on the same rows in a
// native SQLite table with an index on each tagged column, run in the same
// process, stepped to their end, and the same first rows read whole by row
// id.  Prints the median keystroke of each, their ratio and the slowest
// keystroke (BENCH_VERBOSE=1 prints every keystroke).  Measure it in a
// release build: the test build instruments our code but not SQLite.
//
//   item_picker_bench [items of company 1] [rounds]
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "stock/ItemPicker.h"
#include "stock_bench_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace brindle;
using namespace stockbench;

namespace {

// Every 21st row belongs to company 2.
int companyOf(int row) { return row % 21 == 20 ? 2 : 1; }
QString codeOf(int row) { return QString("C%1").arg((qint64(row) * 7919) % 1000003, 7, 10, QChar('0')); }
QString descOf(int row) { return QString("Item number %1 of the shop").arg(row); }
QString barOf(int row) { return QString("94%1").arg(row, 11, 10, QChar('0')); }
QString altOf(int row) { return QString("ALT%1").arg(row % 1000); }


struct ItemShop {
    QTemporaryDir dir;
    QString data;
    sqlite3* db = nullptr;
    int total = 0;

    explicit ItemShop(int rows1)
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
                const int coy = companyOf(i);
                t.append();
                t.field("COYCODE").setInteger(coy);
                t.field("MATCODE").setString(codeOf(i));
                t.field("MATCODECOY").setString(codeOf(i) + "-" + QString::number(coy));
                t.field("MATDESC").setString(descOf(i));
                t.field("BARCODE").setString(barOf(i));
                t.field("SRCHNAME").setString(altOf(i));
                t.field("MATPRICE").setFloat(1 + i % 100);
                t.field("NOITEMS").setFloat(i % 20 - 3);
                t.field("MATACTIVE").setInteger(1);
                t.post();
            }
        }
        data::cdx::reindexTable(data, "Materials", {"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY",
                                                    "STKGROUP", "STOCKCODE", "SUPPCODE"});

        check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
        buildNativeItems(db, total, [](int i) {
            return NativeItem{companyOf(i), codeOf(i), barOf(i), descOf(i), altOf(i), double(1 + i % 100), 0,
                              double(i % 20 - 3)};
        });
    }
    ~ItemShop() { sqlite3_close(db); }
};

constexpr int kDrawnRows = 35;

// One native pass of a statement: stepped to its end, the row ids kept.
std::vector<sqlite3_int64> nativeList(sqlite3* db, const char* sql, const QString& pattern)
{
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, "prepare");
    sqlite3_bind_int(s, 1, 1);
    const QByteArray p = pattern.toUtf8();
    sqlite3_bind_text(s, 2, p.constData(), -1, SQLITE_TRANSIENT);
    std::vector<sqlite3_int64> ids;
    const int last = sqlite3_column_count(s) - 1;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(s, last));
    check(rc, db, "step");
    sqlite3_finalize(s);
    return ids;
}

// The native keystroke: the code pass, the bar-code pass when the code
// pass found nothing, then the first rows read whole.
int nativeKeystroke(sqlite3* db, const QString& typed)
{
    const QString pattern = "%" + typed.trimmed().toUpper() + "%";
    std::vector<sqlite3_int64> ids = nativeList(
        db,
        "SELECT matcode, rowid FROM materials WHERE coycode = ?1 AND UPPER(matcode) LIKE UPPER(?2)"
        " ORDER BY matcode DESC",
        pattern);
    if (ids.empty())
        ids = nativeList(db,
                         "SELECT matcode, rowid FROM materials WHERE coycode = ?1 AND UPPER(barcode) LIKE UPPER(?2)"
                         " ORDER BY matcode DESC",
                         pattern);
    sqlite3_stmt* row = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM materials WHERE rowid = ?", -1, &row, nullptr), db, "prepare");
    for (size_t i = 0; i < std::min<size_t>(kDrawnRows, ids.size()); ++i) {
        sqlite3_bind_int64(row, 1, ids[i]);
        while (sqlite3_step(row) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(row); ++c)
                (void)sqlite3_column_text(row, c);
        sqlite3_reset(row);
    }
    sqlite3_finalize(row);
    return int(ids.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows1 = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const auto start = Clock::now();
    ItemShop shop(rows1);
    std::printf("%d items made in %.1f s\n", shop.total, millisSince(start) / 1000);
    NoDialogs quiet;
    platform::setDialogs(&quiet);

    stock::ItemPicker picker(shop.data, stock::PickerKind::ByLine);
    picker.iCoyCode = 1;
    picker.FormShow();

    // Codes of company 1 to type, six characters each.
    const QString codes[] = {codeOf(rows1 / 3).left(6), codeOf(rows1 / 7).left(6), barOf(rows1 / 5).mid(4, 6)};
    std::vector<double> ours, theirs;
    double slowest = 0;
    long listedOurs = 0, listedTheirs = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& code : codes) {
            for (int n = 1; n <= code.size(); ++n) {
                const QString typed = code.left(n);
                auto t0 = Clock::now();
                picker.searchCode(typed);
                for (int i = 0; i < std::min(kDrawnRows, picker.rowCount()); ++i)
                    (void)picker.row(i);
                const double ms = millisSince(t0);
                ours.push_back(ms);
                slowest = std::max(slowest, ms);
                listedOurs += picker.rowCount();
                t0 = Clock::now();
                listedTheirs += nativeKeystroke(shop.db, typed);
                theirs.push_back(millisSince(t0));
                if (std::getenv("BENCH_VERBOSE"))
                    std::printf("  %-8s %7d rows  ours %7.1f ms  native %7.1f ms\n", qPrintable(typed),
                                picker.rowCount(), ms, theirs.back());
            }
        }
    }
    platform::setDialogs(nullptr);
    const double a = median(ours), b = median(theirs);
    std::printf("rows listed: ours %ld, native %ld%s\n", listedOurs, listedTheirs,
                listedOurs == listedTheirs ? "" : "  (MISMATCH)");
    std::printf("item picker code search, %zu keystrokes over %d items: median ours %.1f ms, native SQLite %.1f ms,"
                " ratio %.2f (target <= 1.50)\n",
                ours.size(), rows1, a, b, a / b);
    std::printf("slowest keystroke %.1f ms; each within 100 ms: %s\n", slowest, slowest <= 100 ? "yes" : "no");
    return 0;
}
