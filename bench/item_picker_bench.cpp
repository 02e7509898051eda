// The item picker's code search typed key by key: a six-character code over
// 200,000 items of one company (beside 10,000 of another).  After each
// keystroke the picker's first screenful (read along the code's tag; the
// bar-code pass when the code pass finds nothing) and the rows a grid draws.
// Baseline: the same statements on the same rows in a native SQLite table
// with an index on each tagged column, run in the same process, stepped to
// their end, and the same first rows read whole by row id; the first rows of
// each must be the same.  Prints the median keystroke of each, their ratio
// and the slowest keystroke (BENCH_VERBOSE=1 prints every keystroke); the
// goal is every keystroke within 50 ms (within 100 ms on a loaded machine).
// Then every search kind of the picker and of the counter's stock list (code,
// bar code, description, group, a supplier's items), each typed key by key
// once with text many items hold and once with text none holds (a slip), and
// the picker's alternate-code search and the simple counter list's
// description search in its other orders (description, alternate code): the
// median keystroke against 50 ms and the slowest against 100 ms, and the list
// of the last keystroke, scrolled to its end, the same as its statement's
// whole list; the description searches again with another lane, a process of
// its own, selling before each keystroke (the stock counts of three items
// changed, as a sale moves them), and again with that lane changing an item's
// description before each keystroke.  Measure it in a release build: the test
// build instruments our code but not SQLite.  With a third argument the bench
// runs beside a second process that keeps that many cores busy (one thread
// each, spinning on arithmetic), as a loaded shop machine would be.
// BENCH_BREAKDOWN=1 prints the three slowest keystrokes of each row with what
// their thread did meanwhile: its own processor time, the process's (the
// threads reading aside), the times it waited and the times it was put aside
// for another runnable thread.
//
//   item_picker_bench [items of company 1] [rounds] [cores to load]
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "bench_smoke.h"
#include "pos/StockPickers.h"
#include "stock/ItemPicker.h"
#include "stock/ListedRows.h"
#include "stock_bench_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace brindle;
using namespace stockbench;

namespace {

// Every 21st row belongs to company 2.
int companyOf(int row) { return row % 21 == 20 ? 2 : 1; }
QString codeOf(int row) { return QString("C%1").arg((qint64(row) * 7919) % 1000003, 7, 10, QChar('0')); }
QString descOf(int row) { return QString("Item number %1 of the shop").arg(row); }
QString barOf(int row) { return QString("94%1").arg(row, 11, 10, QChar('0')); }
QString altOf(int row) { return QString("ALT%1").arg(row % 1000); }
QString suppOf(int row) { return QString("SUP%1").arg(row % 397, 3, 10, QChar('0')); }
QString groupOf(int row) { return QString("GRP%1").arg(row % 89, 2, 10, QChar('0')); }

// A second process keeping `cores` cores busy until killed.
pid_t loadCores(int cores)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    std::vector<std::thread> spinning;
    for (int i = 0; i < cores; ++i)
        spinning.emplace_back([] {
            volatile double x = 1;
            for (;;)
                x = x * 1.0000001 + 1e-9;
        });
    for (std::thread& t : spinning)
        t.join();
    _exit(0);
}

// Another lane: a process of its own that, at each request, sells (the
// stock counts of three items changed, as a sale moves them) or changes an
// item's description, and answers when it is done.
class OtherLane {
public:
    explicit OtherLane(const QString& data)
    {
        if (::pipe(toLane_) != 0 || ::pipe(fromLane_) != 0)
            std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            ::close(toLane_[1]);
            ::close(fromLane_[0]);
            run(data, toLane_[0], fromLane_[1]);
            _exit(0);
        }
        ::close(toLane_[0]);
        ::close(fromLane_[1]);
    }
    ~OtherLane()
    {
        ::close(toLane_[1]);
        ::close(fromLane_[0]);
        waitpid(pid_, nullptr, 0);
    }
    void sell() { ask('s'); }
    void describe() { ask('d'); }

private:
    void ask(char what)
    {
        char done = 0;
        if (::write(toLane_[1], &what, 1) != 1 || ::read(fromLane_[0], &done, 1) != 1 || done != what)
            std::abort();
    }
    static void run(const QString& data, int in, int out)
    {
        data::Table t;
        t.open(data, "Materials.DBF");
        uint32_t n = 0;
        char what = 0;
        while (::read(in, &what, 1) == 1) {
            for (int i = 0; i < (what == 's' ? 3 : 1); ++i) {
                t.goTo(1 + (n++ * 7919) % t.recordCount());
                t.editRow([&](data::Table& r) {
                    if (what == 's') {
                        r.field("NOITEMS").setFloat(r.field("NOITEMS").asFloat() - 1);
                        r.field("TOTALSOLD").setFloat(r.field("TOTALSOLD").asFloat() + 1);
                    } else {
                        r.field("MATDESC").setString(r.field("MATDESC").asString() + " (renamed)");
                    }
                });
            }
            if (::write(out, &what, 1) != 1)
                break;
        }
    }

    int toLane_[2] = {-1, -1};
    int fromLane_[2] = {-1, -1};
    pid_t pid_ = 0;
};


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
                t.field("SUPPCODE").setString(suppOf(i));
                t.field("STKGROUP").setString(groupOf(i));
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

// One native pass of a statement over the company's items.
std::vector<sqlite3_int64> nativeList(sqlite3* db, const char* sql, const QString& pattern)
{
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, "prepare");
    sqlite3_bind_int(s, 1, 1);
    const QByteArray p = pattern.toUtf8();
    sqlite3_bind_text(s, 2, p.constData(), -1, SQLITE_TRANSIENT);
    return stepRowIds(db, s);
}

// The native keystroke: the code pass, the bar-code pass when the code
// pass found nothing, then the first rows read whole.
std::vector<sqlite3_int64> nativeKeystroke(sqlite3* db, const QString& typed, bool descending = true)
{
    const QString pattern = "%" + typed.trimmed().toUpper() + "%";
    const std::string order = descending ? " ORDER BY matcode DESC" : " ORDER BY matcode ASC";
    std::vector<sqlite3_int64> ids = nativeList(
        db,
        ("SELECT matcode, rowid FROM materials WHERE coycode = ?1 AND UPPER(matcode) LIKE UPPER(?2)" + order).c_str(),
        pattern);
    if (ids.empty())
        ids = nativeList(
            db,
            ("SELECT matcode, rowid FROM materials WHERE coycode = ?1 AND UPPER(barcode) LIKE UPPER(?2)" + order).c_str(),
            pattern);
    readRowsById(db, "materials", ids, kDrawnRows);
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows1 = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int loaded = argc > 3 ? std::atoi(argv[3]) : 0;
    std::signal(SIGPIPE, SIG_IGN);   // a lane that died is told by its pipe, not by a signal
    const auto start = Clock::now();
    ItemShop shop(rows1);
    std::printf("%d items made in %.1f s\n", shop.total, millisSince(start) / 1000);
    const pid_t load = loaded > 0 ? loadCores(loaded) : 0;
    if (load > 0)
        std::printf("beside a second process keeping %d cores busy\n", loaded);
    NoDialogs quiet;
    platform::setDialogs(&quiet);

    // Codes of company 1 to type, six characters each.
    const QString codes[] = {codeOf(rows1 / 3).left(6), codeOf(rows1 / 7).left(6), barOf(rows1 / 5).mid(4, 6)};
    bool allMet = true;
    // Loaded, a code keystroke has the goal of every other search: the
    // median within 50 ms (the ratio's line) and the slowest within 100 ms.
    const double slowestGoal = loaded > 0 ? 100 : 50;
    // Each keystroke of the codes on one list: ours lists and draws, the
    // native statement lists whole; the first rows must agree.
    const auto typeCodes = [&](const char* what, bool descending, const std::function<void(const QString&)>& search,
                               const std::function<const stock::RecordList&()>& listed, int drawn) {
        Keystrokes k;
        bool same = true;
        for (int round = 0; round < rounds; ++round)
            for (const QString& code : codes)
                for (int n = 1; n <= code.size(); ++n) {
                    const QString typed = code.left(n);
                    std::vector<sqlite3_int64> native;
                    k.time(
                        typed,
                        [&] {
                            search(typed);
                            return std::min(drawn, listed().count());
                        },
                        [&] {
                            native = nativeKeystroke(shop.db, typed, descending);
                            return std::min(drawn, int(native.size()));
                        });
                    // The screenful shown is the whole list's first rows.
                    for (int i = 0; i < std::min(drawn, int(native.size())); ++i)
                        same = same && i < listed().count()
                               && sqlite3_int64(listed().recNo(i)) == native[size_t(i)];
                }
        k.print(what, rows1, "items");
        std::printf("first rows the same as the whole list's: %s; slowest keystroke %.1f ms, goal %.0f ms: %s\n",
                    same ? "yes" : "NO", k.slowest, slowestGoal, k.slowest <= slowestGoal ? "met" : "not met");
        allMet = allMet && same && bench::benchGoal(k.slowest <= slowestGoal);
    };

    // The stock picker: a grid draws its first rows.
    stock::ItemPicker picker(shop.data, stock::PickerKind::ByLine);
    picker.iCoyCode = 1;
    picker.FormShow();
    typeCodes(
        "item picker code search", true,
        [&](const QString& typed) {
            picker.searchCode(typed);
            for (int i = 0; i < std::min(kDrawnRows, picker.rowCount()); ++i)
                (void)picker.row(i);
        },
        [&]() -> const stock::RecordList& { return picker.records(); }, kDrawnRows);

    // The counter's stock list: every row listed goes into its grid.
    pos::StockPicker counter(shop.data, 1);
    stock::ItemPages* counterRows = &counter.listing(pos::StockOrder::Code);
    typeCodes(
        "counter stock list code search", false,
        [&](const QString& typed) {
            counterRows = &counter.searchCode(typed);
            for (int i = 0; i < counterRows->count(); ++i)
                (void)counterRows->row(i);
        },
        [&]() -> const stock::RecordList& { return counterRows->records(); }, stock::ItemPages::kPageRows);

    // Every search kind, text many items hold and a slip none holds.
    const auto sameAsWhole = [&](const stock::ListStatement& s, const stock::RecordList& listed) {
        stock::ListQueries q(shop.data);
        stock::RecordList whole(shop.data, "Materials");
        q.run(s, whole);
        return whole.records() == listed.records();
    };
    const auto typeKind = [&](const char* what, const QString& text, const std::function<void(const QString&)>& search,
                              const std::function<void()>& scrollAll,
                              const std::function<const stock::RecordList&()>& listed,
                              const std::function<stock::ListStatement()>& statement,
                              const std::function<void()>& between = {}) {
        std::vector<double> times;
        Breakdown costs;
        for (int round = 0; round < rounds; ++round)
            for (int n = 1; n <= text.size(); ++n) {
                if (between)
                    between();
                const KeystrokeCost c0 = KeystrokeCost::now();
                const auto t0 = Clock::now();
                search(text.left(n));
                times.push_back(millisSince(t0));
                costs.add(text.left(n), KeystrokeCost::now().since(c0));
                if (std::getenv("BENCH_VERBOSE"))
                    std::printf("  %-16s %7d rows %7.1f ms\n", qPrintable(text.left(n)), listed().count(), times.back());
            }
        scrollAll();
        const bool same = sameAsWhole(statement(), listed());
        const double med = median(times), slowest = *std::max_element(times.begin(), times.end());
        const bool met = med <= 50 && slowest <= 100;
        std::printf("%-56s %-14s %4d rows: median %6.1f ms, slowest %6.1f ms (goal 50/100 ms): %s; rows as the"
                    " statement's: %s\n",
                    what, qPrintable("\"" + text + "\""), listed().count(), med, slowest, met ? "met" : "NOT met",
                    same ? "yes" : "NO");
        costs.print(what);
        allMet = allMet && same && bench::benchGoal(met);
    };
    const QString codeHeld = codeOf(rows1 / 3).left(6), barHeld = barOf(rows1 / 5).mid(4, 6);
    // Each kind on the picker and on the counter's stock list (a kind one
    // of them has not is left out there).
    struct Kind {
        const char* what;
        QString held, slip;
        std::function<void(const QString&)> picker, counter;
    };
    const auto byDescription = [&](pos::StockOrder order) {
        return [&, order](const QString& s) { counterRows = &counter.searchDescription(s, order); };
    };
    const Kind kinds[] = {
        {"code", codeHeld, "CQ9Z", [&](const QString& s) { picker.searchCode(s); },
         [&](const QString& s) { counterRows = &counter.searchCode(s); }},
        {"bar code", barHeld, "95X", [&](const QString& s) { picker.searchCode(s); },
         [&](const QString& s) { counterRows = &counter.searchCode(s); }},
        {"description", "number 19999", "numbr 5", [&](const QString& s) { picker.searchDescription(s); },
         byDescription(pos::StockOrder::Code)},
        {"description by description", "number 19999", "numbr 5", {}, byDescription(pos::StockOrder::Description)},
        {"description by alternate code", "number 19999", "numbr 5", {}, byDescription(pos::StockOrder::AltSearch)},
        {"group", groupOf(7), "GRQ", [&](const QString& s) { picker.searchGroup(s); },
         [&](const QString& s) { counterRows = &counter.searchGroup(s); }},
        {"alternate code", altOf(123), "ALTQ", [&](const QString& s) { picker.searchAltCode(s); }, {}},
    };
    for (const Kind& k : kinds)
        for (const QString& text : {k.held, k.slip}) {
            if (k.picker) {
                picker.FormShow();
                typeKind(qPrintable(QString("item picker %1 search").arg(k.what)), text, k.picker,
                         [&] { picker.fetchAll(); }, [&]() -> const stock::RecordList& { return picker.records(); },
                         [&] { return picker.statement(); });
            }
            if (k.counter) {
                counterRows = &counter.listing(pos::StockOrder::Code);
                typeKind(qPrintable(QString("counter stock list %1 search").arg(k.what)), text, k.counter,
                         [&] { counterRows->fetchAll(); },
                         [&]() -> const stock::RecordList& { return counterRows->records(); },
                         [&] { return counterRows->statement(); });
            }
        }
    // Another lane sells, or changes an item's description, between
    // keystrokes: the kept values of the description are no longer the
    // table's.
    {
        OtherLane lane(shop.data);
        const struct {
            const char* what;
            std::function<void()> step;
        } changes[] = {
            {"another lane sells between keystrokes", [&] { lane.sell(); }},
            {"another lane renames an item between keystrokes", [&] { lane.describe(); }},
        };
        for (const auto& change : changes)
            for (const QString& text : {QString("number 19999"), QString("numbr 5")}) {
                picker.FormShow();
                typeKind(qPrintable(QString("item picker description search, %1").arg(change.what)), text,
                         [&](const QString& s) { picker.searchDescription(s); }, [&] { picker.fetchAll(); },
                         [&]() -> const stock::RecordList& { return picker.records(); },
                         [&] { return picker.statement(); }, change.step);
                counterRows = &counter.listing(pos::StockOrder::Code);
                typeKind(qPrintable(QString("counter list by description, %1").arg(change.what)), text,
                         byDescription(pos::StockOrder::Description), [&] { counterRows->fetchAll(); },
                         [&]() -> const stock::RecordList& { return counterRows->records(); },
                         [&] { return counterRows->statement(); }, change.step);
            }
    }

    // A supplier's items: the picker opened for the supplier, a code typed.
    for (const QString& supplier : {suppOf(7), QString("SUP999")}) {
        stock::ItemPicker own(shop.data, stock::PickerKind::ByLine);
        own.iCoyCode = 1;
        own.sSuppCode = supplier;
        const auto t0 = Clock::now();
        own.FormShow();
        const double opened = millisSince(t0);
        own.fetchAll();
        const bool same = sameAsWhole(own.statement(), own.records());
        std::printf("%-56s %-14s %4d rows: %6.1f ms (goal 50 ms): %s; rows as the statement's: %s\n",
                    "item picker opened for a supplier", qPrintable(supplier), own.rowCount(), opened,
                    opened <= 50 ? "met" : "NOT met", same ? "yes" : "NO");
        allMet = allMet && same && bench::benchGoal(opened <= 50);
        own.FormShow();
        typeKind("item picker supplier's items, code search", "C00", [&](const QString& s) { own.searchCode(s); },
                 [&] { own.fetchAll(); }, [&]() -> const stock::RecordList& { return own.records(); },
                 [&] { return own.statement(); });
    }

    platform::setDialogs(nullptr);
    if (load > 0) {
        kill(load, SIGKILL);
        waitpid(load, nullptr, 0);
    }
    return allMet ? 0 : 1;
}
