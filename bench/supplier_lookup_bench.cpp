// The supplier lookup's searches typed key by key over 20,000 suppliers of
// one company (beside 2,000 of another): after each keystroke the lookup's
// list (the statement run, its record numbers taken) and the rows a grid
// draws first.  Baseline: the same statement on the same rows in a native
// SQLite table with an index on each tagged column, run in the same
// process, stepped to its end, and the same first rows read whole by row
// id.  Prints the median keystroke of each, their ratio and the slowest
// keystroke (BENCH_VERBOSE=1 prints every keystroke).  Measure it in a
// release build: the test build instruments our code but not SQLite.
//
//   supplier_lookup_bench [suppliers of company 1] [rounds]
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "stock/SupplierLookups.h"
#include "stock_bench_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace brindle;
using namespace stockbench;

namespace {

// Times a supplier search as it is typed, one key at a time, in the lookup and in a SQLite table
// holding the same rows. The small functions below compute each supplier from its row number, and
// SupplierShop uses them to fill both stores alike. For each prefix of two search texts, main then
// runs the lookup and nativeKeystroke, and both hand back their row count to the Keystrokes object
// that times them. The shop has to be complete before the lookup is opened on its folder.
const char* const kWords[] = {"Hardware", "Timber", "Foods", "Fresh", "Traders", "Wholesale", "Paper", "Dairy",
                              "Meats", "Supplies", "Imports", "Garden", "Tools", "Bakery", "Office", "Farm"};
constexpr int kWordCount = int(std::size(kWords));

// Each eleventh row belongs to company 2, so the two companies are mixed throughout the table.
// With rows1 = 20000 there are 22,000 rows, and rows 10, 21, 32 and so on give company 2 its
// 2,000.
int companyOf(int row, int rows1) { return row % 11 == 10 && row / 11 < rows1 / 10 ? 2 : 1; }
// Multiplying by 7919, which shares no factor with 100000, scatters the codes and keeps them
// distinct for the first 100,000 rows: row 1 gives S07919 and row 13 gives S02947. The product is
// an int, so row must not exceed 271,181.
QString codeOf(int row) { return QString("S%1").arg((row * 7919) % 100000, 5, 10, QChar('0')); }
// Takes the first word from the remainder and the second from the quotient by 16, so all 256 pairs
// come round every 256 rows. Row 115 is 7 * 16 + 3 and becomes "Fresh Dairy 115 Ltd".
QString nameOf(int row)
{
    return QString("%1 %2 %3 Ltd").arg(kWords[row % kWordCount], kWords[(row / kWordCount) % kWordCount]).arg(row);
}
QString contactOf(int row) { return QString("Pat  Contact%1").arg(row % 500); }
QString phoneOf(int row) { return QString("09 %1").arg(1000000 + row); }


// Owns the temporary folder with both stores in it. The destructor body closes db before the
// members are destroyed, so SQLite has let go of its file by the time dir removes the folder.
struct SupplierShop {
    QTemporaryDir dir;
    QString data;
    sqlite3* db = nullptr;
    int total = 0;

    explicit SupplierShop(int rows1)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        for (const char* t : {"JXCntrl.DBF", "JXSupp.DBF"})
            data::createCatalogueTable(data, *data::schema::findTable(t), false);
        // Adds one supplier of company 2 for every ten of company 1, rounded down; companyOf
        // relies on this same proportion.
        total = rows1 + rows1 / 10;
        {
            // Kept in a block of its own so that the exclusive table is gone before the reindex
            // below.
            data::Table t;
            t.open(data, "JXSupp.DBF", data::OpenMode::Exclusive);
            for (int i = 0; i < total; ++i) {
                const int coy = companyOf(i, rows1);
                t.append();
                t.field("SUPPCODE").setString(codeOf(i));
                t.field("COYNO").setInteger(coy);
                // The company comes first in this key, as in 1-S07919; the native insert has to
                // build it in the same order.
                t.field("SUPPCOY").setString(QString::number(coy) + "-" + codeOf(i));
                t.field("BUSNAME").setString(nameOf(i));
                t.field("FULLNAME").setString(contactOf(i));
                t.field("PHONENO").setString(phoneOf(i));
                t.field("PHY_ADDR1").setString(QString("%1 Main Road").arg(i % 300));
                t.field("EMAIL").setString(QString("sales%1@example.co.nz").arg(i));
                t.field("SUPTRNO").setString("0");
                t.field("GSTREG").setInteger(1);
                t.post();
            }
        }
        data::cdx::reindexTable(data, "JXSupp", {"COYNO", "SUPPCODE", "SUPPCOY"});

        check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
        // Carries many columns that stay empty, so that reading a row whole costs something on the
        // native side too. The INSERT below fills the columns by position, so its VALUES list must
        // change together with this one.
        check(sqlite3_exec(db,
                           "CREATE TABLE jxsupp(suppcode TEXT, coyno INTEGER, suppcoy TEXT, confname TEXT,"
                           " coninitial TEXT, conlname TEXT, fullname TEXT, busname TEXT, descr TEXT, bankacct TEXT,"
                           " post_addr1 TEXT, post_addr2 TEXT, post_addr3 TEXT, phy_addr1 TEXT, phy_addr2 TEXT,"
                           " phy_addr3 TEXT, postcode TEXT, phoneno TEXT, mobno TEXT, email TEXT, faxno TEXT,"
                           " suptrno TEXT, gstreg INTEGER, country TEXT)",
                           nullptr, nullptr, nullptr),
              db, "create");
        // One transaction around all the inserts; otherwise SQLite would commit each row by itself
        // and the setup would take far longer.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt* ins = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO jxsupp VALUES(?1, ?2, ?3, '', '', '', ?4, ?5, '', '', '', '', '', ?6,"
                                 " '', '', '', ?7, '', ?8, '', '0', 1, '')",
                                 -1, &ins, nullptr),
              db, "prepare");
        for (int i = 0; i < total; ++i) {
            const int coy = companyOf(i, rows1);
            const QByteArray code = codeOf(i).toUtf8(), key = (QString::number(coy) + "-" + codeOf(i)).toUtf8(),
                             contact = contactOf(i).toUtf8(), name = nameOf(i).toUtf8(),
                             street = QString("%1 Main Road").arg(i % 300).toUtf8(), phone = phoneOf(i).toUtf8(),
                             email = QString("sales%1@example.co.nz").arg(i).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, so the byte arrays may go at the end of
            // each pass.
            sqlite3_bind_text(ins, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 2, coy);
            sqlite3_bind_text(ins, 3, key.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 4, contact.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 5, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 6, street.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 7, phone.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 8, email.constData(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(ins), db, "insert");
            // A stepped statement must be reset before it can take new bindings for the next row.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        // Indexes the same three columns as the reindex above, and only after the rows are in,
        // which is cheaper than updating the indexes on every insert.
        check(sqlite3_exec(db,
                           "CREATE INDEX s_coyno ON jxsupp(coyno); CREATE INDEX s_suppcode ON jxsupp(suppcode);"
                           " CREATE INDEX s_suppcoy ON jxsupp(suppcoy)",
                           nullptr, nullptr, nullptr),
              db, "index");
    }
    ~SupplierShop() { sqlite3_close(db); }
};

// Shared by both sides, so that each keystroke reads the same number of leading rows; raising it
// makes both dearer.
constexpr int kDrawnRows = 30;

// The native keystroke: the statement prepared and stepped to its end
// (the row ids kept, as the lookup keeps record numbers), then the rows a
// grid draws first read by row id.
int nativeKeystroke(sqlite3* db, const char* sql, const QString& pattern)
{
    // Prepares the statement anew on each call, so its compilation counts towards the keystroke.
    // Parameter 1 is the finished LIKE pattern and parameter 2 the company, fixed at 1 to match
    // iCoyNo in main.
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, "prepare");
    const QByteArray p = pattern.toUtf8();
    sqlite3_bind_text(s, 1, p.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, 1);
    const std::vector<sqlite3_int64> ids = stepRowIds(db, s);
    readRowsById(db, "jxsupp", ids, kDrawnRows);
    return int(ids.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows1 = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const auto start = Clock::now();
    SupplierShop shop(rows1);
    std::printf("%d suppliers made in %.1f s\n", shop.total, millisSince(start) / 1000);
    NoDialogs quiet;
    platform::setDialogs(&quiet);

    stock::SupplierLookup lookup(shop.data);
    lookup.iCoyNo = 1;
    lookup.FormActivate();

    struct Typing {
        const char* name;
        QString text;
        bool byName;
        const char* nativeSql;
    };
    // With 20,000 suppliers the code is that of row 6666, S88054, a supplier of company 1. The
    // name text narrows down to rows 4211, 4467, 4723 and 4979. The two texts make 6 and 13
    // keystrokes, 19 a round.
    const Typing typings[] = {
        {"code", codeOf(rows1 / 3), false,
         "SELECT suppcode, rowid FROM jxsupp WHERE UPPER(suppcode) LIKE UPPER(?1) AND coyno = ?2"
         " ORDER BY suppcode DESC"},
        {"company name", "fresh dairy 4", true,
         "SELECT suppcode, rowid FROM jxsupp WHERE UPPER(busname) LIKE UPPER(?1) AND coyno = ?2 ORDER BY busname DESC"},
    };
    Keystrokes k;
    for (int round = 0; round < rounds; ++round)
        for (const Typing& t : typings)
            for (int n = 1; n <= t.text.size(); ++n) {
                // Each step searches for the whole text typed so far, as a user would trigger it:
                // "f", "fr", "fre" and so on.
                const QString typed = t.text.left(n);
                k.time(
                    typed,
                    [&] {
                        if (t.byName)
                            lookup.searchByName(typed);
                        else
                            lookup.searchByCode(typed);
                        // Fetches the leading rows as a grid would when drawing, stopping early
                        // when fewer match; the values are dropped, since only the cost of reading
                        // them matters.
                        for (int i = 0; i < std::min(kDrawnRows, lookup.rowCount()); ++i)
                            (void)lookup.row(i);
                        return lookup.rowCount();
                    },
                    [&] { return nativeKeystroke(shop.db, t.nativeSql, "%" + typed.trimmed() + "%"); });
            }
    // Clears the registration before quiet, a local of main, goes out of scope.
    platform::setDialogs(nullptr);
    k.print("supplier lookup", rows1, "suppliers");
    return bench::goalsExit();
}
