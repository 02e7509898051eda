// The stock hub on a company of 200,000 items beside 50,000 of another
// company: opening it (the list, the totals, the first rows read for
// drawing; and the whole form drawn offscreen) and its code, description
// and alternate-code searches.  Baseline: the same statements on the same
// rows in a native SQLite table with an index on each tagged column, run in
// the same process: the list, the totals and the drawn rows read by row id;
// each search statement stepped to its first row, the one the hub uses.  Prints the medians, their
// ratios and whether opening stays within 1 s and each search within
// 100 ms.
//
//   stock_hub_bench [items of company 1] [items of company 2] [searches]
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/forms/StockHubForm.h"
#include "stock_bench_common.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "item_bench_common.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

using namespace brindle;
using namespace stockbench;

namespace {

using itembench::barOf;
using itembench::codeOf;
using itembench::companyOf;
using itembench::descOf;

// A thousand codes serve all the items, so rows 234 and 1234 both have ALT234, and an
// alternate-code search has many matches to choose from.
QString altOf(int row) { return QString("ALT%1").arg(row % 1000); }
double priceOf(int row) { return 1 + row % 100; }
double buyOf(int row) { return 0.5 + row % 50; }
// Runs from -3 to 16. Four rows in twenty have no stock or less, so the totals' condition noitems
// > 0 has something to leave out.
double stockOf(int row) { return row % 20 - 3; }

// Builds the same items twice, in our tables and in the SQLite twin, from the same row functions,
// so equal row numbers mean equal contents. dir is declared first and therefore destroyed last:
// the destructor closes the database before the directory with its file is removed.
struct Shop {
    QTemporaryDir dir;
    QString data;
    sqlite3* db = nullptr;
    std::vector<int> rowsOf1;   // row numbers of company 1's items

    Shop(int rows1, int rows2)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        createShopTables(data, {"JXCntrl.DBF", "Materials.DBF", "StkLine.dbf", "StckGrp.DBF", "JXSupp.DBF",
                                "StkCntrl.DBF", "OrdDetail.dbf", "WZGlobal.dbf"});
        const int total = rows1 + rows2;
        {
            data::Table t;
            t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
            for (int i = 0; i < total; ++i) {
                const int coy = companyOf(i, rows1, rows2);
                // Kept so that the searches can pick company 1's items without knowing how
                // companyOf mixes the two companies.
                if (coy == 1)
                    rowsOf1.push_back(i);
                itembench::appendItemKeys(t, i, coy);
                t.field("SRCHNAME").setString(altOf(i));
                t.field("MATPRICE").setFloat(priceOf(i));
                t.field("MATBUY").setFloat(buyOf(i));
                t.field("NOITEMS").setFloat(stockOf(i));
                t.field("MATACTIVE").setInteger(1);
                t.post();
            }
        }
        // The block above has destroyed the table, opened for exclusive use, before its tags are
        // built here.
        data::cdx::reindexTable(data, "Materials", {"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY",
                                                    "STKGROUP", "STOCKCODE", "SUPPCODE"});

        check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
        // The twin asks for its rows one at a time by number, so no second list of all the items
        // is held in memory.
        buildNativeItems(db, total, [rows1, rows2](int i) {
            return NativeItem{companyOf(i, rows1, rows2), codeOf(i), barOf(i), descOf(i), altOf(i), priceOf(i),
                              buyOf(i), stockOf(i)};
        });
    }
    ~Shop() { sqlite3_close(db); }
};

// Runs a native statement (company 1, then the text when given) to its end,
// or to its first row; the row ids it returned.
std::vector<sqlite3_int64> native(sqlite3* db, const char* sql, const QString& text = {}, bool firstOnly = false)
{
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, "prepare");
    sqlite3_bind_int(s, 1, 1);
    const QByteArray t = text.toUtf8();
    // The test is for a null string, the default argument, which marks a statement without a
    // second parameter. An empty string that is not null is still bound.
    if (!text.isNull())
        sqlite3_bind_text(s, 2, t.constData(), -1, SQLITE_TRANSIENT);
    std::vector<sqlite3_int64> ids;
    // The row id is taken from the last column, so a statement passed here has to end with it.
    const int last = sqlite3_column_count(s) - 1;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ids.push_back(sqlite3_column_int64(s, last));
        if (firstOnly)
            break;
    }
    // After an early break rc is still SQLITE_ROW; a full read leaves SQLITE_DONE, and a failure
    // leaves its error code.
    check(rc, db, "step");
    sqlite3_finalize(s);
    return ids;
}

// Used for the hub's model and for the baseline alike, so that both read the same number of rows
// for drawing.
constexpr int kDrawnRows = 35;

// Times the native counterpart of opening the hub in three steps: the ids of company 1's items,
// the totals over those in stock, and the first rows fetched by the ids from the first step.
double nativeOpen(sqlite3* db)
{
    const auto t0 = Clock::now();
    const std::vector<sqlite3_int64> ids = native(db, "SELECT *, rowid FROM materials WHERE coycode = ?1 ORDER BY rowid");
    // The closing 0 fills the last column, which native() reads as a row id; the result is not
    // used, as just the time counts.
    native(db, "SELECT SUM(noitems), SUM(noitems * matbuy), SUM(noitems * matprice), 0 FROM materials"
               " WHERE coycode = ?1 AND nonstock = 0 AND noitems > 0");
    sqlite3_stmt* row = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT matcode, matdesc, matprice, noitems, fdesc, matactive, itemwarn, subgroup"
                             " FROM materials WHERE rowid = ?",
                             -1, &row, nullptr),
          db, "prepare");
    // Stops early when the list has fewer than 35 items. One prepared statement serves all the
    // rows and is reset after each, and the eight columns are read as text so that their values
    // are really fetched.
    for (size_t i = 0; i < std::min<size_t>(kDrawnRows, ids.size()); ++i) {
        sqlite3_bind_int64(row, 1, ids[i]);
        while (sqlite3_step(row) == SQLITE_ROW)
            for (int c = 0; c < 8; ++c)
                (void)sqlite3_column_text(row, c);
        sqlite3_reset(row);
    }
    sqlite3_finalize(row);
    return millisSince(t0);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that; set later, it would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows1 = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rows2 = argc > 2 ? std::atoi(argv[2]) : 50000;
    const int searches = argc > 3 ? std::atoi(argv[3]) : 15;
    auto start = Clock::now();
    Shop shop(rows1, rows2);
    std::printf("%zu items of company 1 and %d of company 2 made in %.1f s\n", shop.rowsOf1.size(),
                rows1 + rows2 - int(shop.rowsOf1.size()), millisSince(start) / 1000);
    platform::Paths paths(shop.dir.path(), shop.data);
    // Paths and dialogs are installed before the first hub is made and stay in place through the
    // last search.
    platform::setPaths(&paths);
    NoDialogs quiet;
    platform::setDialogs(&quiet);

    stock::StockHubRequest request;
    request.iCoyCode = 1;
    request.bFrmCashReg = true;

    // Opening: the model, then the whole form drawn offscreen.
    std::vector<double> open, form, nativeOpens;
    int listed = 0;
    // Each pass makes a new hub and a new form, so their construction is part of the time. The
    // inner blocks destroy one before the next is timed, and the time is stored before the
    // destructor runs.
    for (int pass = 0; pass < 4; ++pass) {
        {
            const auto t0 = Clock::now();
            stock::StockHub hub(shop.data, request);
            hub.FormActivate(stock::StockHub::Activation::FirstShow);
            for (int i = 0; i < std::min(kDrawnRows, hub.rowCount()); ++i)
                (void)hub.row(i);
            open.push_back(millisSince(t0));
            listed = hub.rowCount();
        }
        {
            const auto t0 = Clock::now();
            stock::forms::TMaterialsForm f(shop.data, request);
            f.resize(988, 698);
            // grab renders the form into a pixmap, which brings the painting into the measured
            // time although no window is visible.
            f.show();
            (void)f.grab();
            form.push_back(millisSince(t0));
        }
        nativeOpens.push_back(nativeOpen(shop.db));
    }

    // The searches, each for items picked at random from company 1.
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, shop.rowsOf1.size() - 1);
    // One hub, opened outside the timed spans, serves all the searches, so their times hold no
    // opening cost and a search starts from the state the previous one left.
    stock::StockHub hub(shop.data, request);
    hub.FormActivate(stock::StockHub::Activation::FirstShow);
    // Pairs a hub search with its native statement. typed makes the user's text from a row number,
    // and pattern turns that text into the value bound to ?2. The lambdas capture nothing, which
    // is what lets them convert to these plain function pointers.
    struct Search {
        const char* name;
        bool (stock::StockHub::*run)(const QString&);
        QString (*typed)(int);
        const char* nativeSql;
        QString (*pattern)(const QString&);
        std::vector<double> ours, theirs;
    };
    // The typed texts are lower case, so both sides must ignore case. exact raises the text here
    // because its statement compares with ?2 directly, while the LIKE statements apply UPPER
    // themselves: alt234 becomes %alt234% and then %ALT234%.
    auto exact = [](const QString& t) { return t.trimmed().toUpper(); };
    auto like = [](const QString& t) { return "%" + t.trimmed() + "%"; };
    Search kinds[] = {
        {"code", &stock::StockHub::searchCode, [](int r) { return codeOf(r).toLower(); },
         "SELECT *, rowid FROM materials WHERE coycode = ?1 AND UPPER(matcode) = ?2 ORDER BY rowid", exact, {}, {}},
        {"description", &stock::StockHub::searchDescription,
         [](int r) { return descOf(r).mid(5, 15).toLower(); },
         "SELECT *, rowid FROM materials WHERE coycode = ?1 AND UPPER(matdesc) LIKE UPPER(?2) ORDER BY rowid", like,
         {}, {}},
        {"alternate code", &stock::StockHub::searchAltCode, [](int r) { return altOf(r).toLower(); },
         "SELECT *, rowid FROM materials WHERE coycode = ?1 AND UPPER(srchname) LIKE UPPER(?2) ORDER BY rowid", like,
         {}, {}},
    };
    int found = 0;
    for (int n = 0; n < searches; ++n) {
        // One row supplies the text for all three kinds, so they are measured on the same items.
        const int row = shop.rowsOf1[pick(random)];
        for (Search& s : kinds) {
            const QString typed = s.typed(row);
            auto t0 = Clock::now();
            // Counts the searches that return true; with 15 rounds of three kinds the most it can
            // reach is 45.
            found += (hub.*s.run)(typed) ? 1 : 0;
            s.ours.push_back(millisSince(t0));
            t0 = Clock::now();
            native(shop.db, s.nativeSql, s.pattern(typed), true);
            s.theirs.push_back(millisSince(t0));
        }
    }
    // The globals point at locals of main, so they are cleared before those are destroyed.
    platform::setDialogs(nullptr);
    platform::setPaths(nullptr);

    const double o = median(open), f = median(form), no = median(nativeOpens);
    std::printf("opening the hub on %d items: model %.0f ms, form drawn offscreen %.0f ms; native SQLite %.0f ms\n",
                listed, o, f, no);
    // The ratio is just printed; the condition handed to bench::goal here is the form's time of
    // one second.
    std::printf("  ratio model/native %.2f (target <= 1.50); form within 1 s: %s\n", o / no,
                bench::goal(f <= 1000) ? "yes" : "no");
    bool within = true;
    for (const Search& s : kinds) {
        const double a = median(s.ours), b = median(s.theirs);
        // Once one kind has a median above 100 ms this stays false, whatever the later kinds show.
        within = within && a <= 100;
        std::printf("%s search: ours %.1f ms, native SQLite %.1f ms, ratio %.2f (target <= 1.50)\n", s.name, a, b,
                    a / b);
    }
    std::printf("searches that moved the grid: %d of %d; each search within 100 ms: %s\n", found,
                int(std::size(kinds)) * searches, bench::goal(within) ? "yes" : "no");
    return bench::goalsExit();
}
