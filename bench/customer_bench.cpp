// The customer list and the customer delete, against the same statements and
// deletes in a native SQLite database with indexes on the tagged columns,
// measured in one run:
//   - opening the list: 100,000 customers of the company (and 10,000 of
//     another) joined with their details, in descending last-name order;
//   - each of the four searches on that list, as the user types, and the
//     same search when another lane has just added a customer (the new
//     records are read) or edited one (both tables are read again);
//   - deleting a customer with 10,000 rows in the three ledgers (among
//     60,000 rows of other customers), 500 journal rows to clear among
//     20,000, and a few contacts, payments and write-offs: the cascade with
//     its journal, and the cascade with the packs that follow it.
// Prints the median time of each and the ratio ours / SQLite.
#include "bench_smoke.h"
#include "customers/CustomerContext.h"
#include "customers/CustomerDelete.h"
#include "customers/CustomerList.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "sql_bench_common.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace brindle;
using namespace brindle::customers;
using sqlbench::Clock;

namespace {

const int kCustomers = bench::benchSize(100000, 300);
const int kOtherCompany = bench::benchSize(10000, 30);
constexpr int kDeleted = 3;            // customers deleted, each with kLedgerRows
// The rows of one deleted customer over all three ledgers together, not in each. A third of this
// must not exceed kOtherLedgerRows, because the rows are mixed in while those are written.
const int kLedgerRows = bench::benchSize(10000, 30);
const int kOtherLedgerRows = bench::benchSize(20000, 60);   // per ledger table
const int kJournalRows = bench::benchSize(20000, 60);
// kJournalRows divided by this must be greater than kDeleted, or some deleted customer gets no
// journal rows: 20,000 / 500 gives 40 turns, of which the deleted customers take three.
const int kJournalOfCustomer = bench::benchSize(500, 10);

using sqlbench::check;
using sqlbench::median;

double msSince(Clock::time_point t)
{
    return sqlbench::microsSince(t) / 1000;
}

// customerValues picks from these lists with the fixed moduli 16 and 10, so a change in the length
// of either list needs the same change there.
const char* kSurnames[] = {"Smith", "Brown", "Wilson", "Taylor", "Ngata", "Williams", "Jones", "Walker",
                           "Thompson", "Anderson", "Patel", "Tane", "Kumar", "Campbell", "Stewart", "Young"};
const char* kFirst[] = {"Ann", "Bob", "Mere", "Tom", "Aroha", "Sam", "Lee", "Kim", "Hemi", "Jo"};

struct CustomerValues {
    QString code, coy, key, fname, lname, full, addr, phone;
};

// Everything follows from i alone, so both databases get the same customer and a later call gives
// it again. For i = 1007: code C001007, company 1, first name Kim, last name "Ngata 10" (100 % 16
// = 4, 1007 % 997 = 10), address "207 Queen St", phone "09 7974433".
CustomerValues customerValues(int i)
{
    CustomerValues v;
    // The first kCustomers numbers belong to company 1, the ones after them to company 2.
    const int coy = i < kCustomers ? 1 : 2;
    v.code = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
    v.coy = QString::number(coy);
    v.key = clientKey(v.code, coy);
    v.fname = QLatin1String(kFirst[i % 10]);
    v.lname = QStringLiteral("%1 %2").arg(QLatin1String(kSurnames[(i / 10) % 16])).arg(i % 997);
    v.full = fullName(v.fname, {}, v.lname);
    v.addr = QStringLiteral("%1 Queen St").arg(i % 400);
    // The product is computed in int and fits up to i = 271181; larger tables would need a wider
    // type.
    v.phone = QStringLiteral("09 %1").arg((i * 7919) % 10000000, 7, 10, QLatin1Char('0'));
    return v;
}

// The order matters: buildTables uses the same index for the native insert statements and for the
// name of the billed column.
const char* kLedgers[] = {"Tsledger.DBF", "MatLedg.dbf", "PLTLedger.dbf"};

// The customer whose ledger rows are deleted in round r.
QString deletedCode(int r) { return customerValues(r * (kCustomers / 100) + 7).code; }

// Writes the same customers, ledgers and journal to our tables and to SQLite, side by side in one
// pass, so that both hold equal rows in equal order. The db must be open and empty and the folder
// not yet filled. main compares row counts later, so a row added to one side here must be added to
// the other too.
void buildTables(const QString& folder, sqlite3* db)
{
    QStringList leaveOut;
    const QStringList used = {"JXCntrl.DBF", "Timcode.DBF", "JXAccDet.DBF", "Clients.DBF", "Cliwip.DBF",
                              "Cliledg.DBF", "Contacts.DBF", "cliJobs.DBF", "JXActTr.DBF", "Tranjou.DBF",
                              "Writeoff.DBF", "Debtors.DBF", "JXInvoice.DBF", "InvDetail.DBF", "Tsledger.DBF",
                              "MatLedg.dbf", "PLTLedger.dbf"};
    // The catalogue's other tables are left out of the folder. A table that the list, the customer
    // edits or the delete comes to need must be added to the list above.
    for (const auto& t : data::schema::catalogue())
        if (!used.contains(QString::fromStdString(t.fileName), Qt::CaseInsensitive))
            leaveOut << QString::fromStdString(t.fileName);
    data::createDataFolder(folder, {.leaveOut = leaveOut, .newShopRow = false});

    auto exec = [db](const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); };
    // Uses SQLite's rollback journal, so each commit pays for writing and then deleting a journal
    // file.
    exec("PRAGMA journal_mode=DELETE");
    // readNative takes columns by number from SELECT * over clients and cliwip, so the order and
    // count of columns in these two tables must stay as they are.
    exec("CREATE TABLE clients(clicode TEXT, coycode TEXT, clientcoy TEXT, fname TEXT, lname TEXT, fullname TEXT,"
         " canbill INTEGER, photoloc TEXT)");
    exec("CREATE TABLE cliwip(clicode TEXT, coycode TEXT, clientcoy TEXT, postaddr1 TEXT, phonenum TEXT,"
         " emailid TEXT)");
    exec("CREATE TABLE cliledg(clicode TEXT, coycode TEXT, clientcoy TEXT)");
    exec("CREATE TABLE contacts(coycode INTEGER, clientcoy TEXT, contcode TEXT, lastname TEXT)");
    exec("CREATE TABLE jxacttr(coycode INTEGER, clientcode TEXT, clijobno TEXT, ref TEXT)");
    exec("CREATE TABLE clijobs(coycode TEXT, clientcoy TEXT, jobno TEXT)");
    // These seven tables share one shape, since the native delete looks only at clientcoy and, for
    // invoices, invclicoy. No rows are written to debtors, jxinvoice, invdetail or clijobs, so on
    // the SQLite side their deletes cost an index lookup and remove nothing.
    for (const char* t : {"tsledger", "matledg", "pltledger", "writeoff", "debtors", "tranjou", "jxinvoice"})
        exec(QStringLiteral("CREATE TABLE %1(coycode TEXT, clicode TEXT, clientcoy TEXT, billed INTEGER,"
                            " deposited INTEGER, invclicoy TEXT)").arg(QLatin1String(t)).toUtf8().constData());
    exec("CREATE TABLE invdetail(invclicoy TEXT, netamt REAL)");
    for (const char* t : {"clients", "cliwip", "cliledg", "contacts", "clijobs", "tsledger", "matledg", "pltledger",
                          "writeoff", "debtors", "tranjou", "jxinvoice"})
        exec(QStringLiteral("CREATE INDEX %1_key ON %1(clientcoy)").arg(QLatin1String(t)).toUtf8().constData());
    exec("CREATE INDEX clients_coy ON clients(coycode)");
    // The index is on the company only. As every journal row has company 1, clearing one
    // customer's rows has to look at the whole table.
    exec("CREATE INDEX jxacttr_coy ON jxacttr(coycode)");
    exec("CREATE INDEX invdetail_key ON invdetail(invclicoy)");
    exec("CREATE INDEX jxinvoice_inv ON jxinvoice(invclicoy)");
    // One transaction holds all the inserts up to the COMMIT at the end. Without it SQLite would
    // commit, and sync its file, after each row.
    exec("BEGIN");

    data::Table control;
    control.open(folder, "JXCntrl.DBF", data::OpenMode::Exclusive);
    control.append();
    control.field("COYCODE").setInteger(1);
    control.post();
    data::Table acc;
    acc.open(folder, "JXAccDet.DBF", data::OpenMode::Exclusive);
    acc.append();
    // The company is text in this table, as in the customer tables, but an integer in JXCntrl.DBF
    // and JXActTr.DBF.
    acc.field("COYCODE").setString("1");
    acc.post();

    sqlite3_stmt* insC = nullptr;
    sqlite3_stmt* insW = nullptr;
    sqlite3_stmt* insL = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO clients VALUES(?,?,?,?,?,?,?,'')", -1, &insC, nullptr), db, "prep");
    check(sqlite3_prepare_v2(db, "INSERT INTO cliwip VALUES(?,?,?,?,?,'')", -1, &insW, nullptr), db, "prep");
    check(sqlite3_prepare_v2(db, "INSERT INTO cliledg VALUES(?,?,?)", -1, &insL, nullptr), db, "prep");
    // Parameters count from 1. The bytes die when the lambda returns, so SQLITE_TRANSIENT is
    // needed to make SQLite take its own copy.
    auto bind = [](sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    {
        data::Table c, w, l;
        c.open(folder, "Clients.DBF", data::OpenMode::Exclusive);
        w.open(folder, "Cliwip.DBF", data::OpenMode::Exclusive);
        l.open(folder, "Cliledg.DBF", data::OpenMode::Exclusive);
        for (int i = 0; i < kCustomers + kOtherCompany; ++i) {
            const CustomerValues v = customerValues(i);
            c.append();
            c.field("CLICODE").setString(v.code);
            c.field("COYCODE").setString(v.coy);
            c.field("CLIENTCOY").setString(v.key);
            c.field("FNAME").setString(v.fname);
            c.field("LNAME").setString(v.lname);
            c.field("FULLNAME").setString(v.full);
            // Every 50th customer gets 0 here. The customers to be deleted (7, 1007 and 2007 at
            // full size) get 1.
            c.field("CANBILL").setInteger(i % 50 ? 1 : 0);
            c.post();
            w.append();
            w.field("CLICODE").setString(v.code);
            w.field("COYCODE").setString(v.coy);
            w.field("CLIENTCOY").setString(v.key);
            w.field("POSTADDR1").setString(v.addr);
            w.field("PHONENUM").setString(v.phone);
            w.post();
            l.append();
            l.field("CLICODE").setString(v.code);
            l.field("COYCODE").setString(v.coy);
            l.field("CLIENTCOY").setString(v.key);
            l.post();
            // k runs over the six text parameters in the order of the table's columns, which
            // leaves parameter 7 for the number bound after the loop.
            int k = 1;
            for (const QString& s : {v.code, v.coy, v.key, v.fname, v.lname, v.full})
                bind(insC, k++, s);
            sqlite3_bind_int(insC, 7, i % 50 ? 1 : 0);
            check(sqlite3_step(insC), db, "insert");
            // A statement that has been stepped must be reset before its parameters can be bound
            // again.
            sqlite3_reset(insC);
            k = 1;
            for (const QString& s : {v.code, v.coy, v.key, v.addr, v.phone})
                bind(insW, k++, s);
            check(sqlite3_step(insW), db, "insert");
            sqlite3_reset(insW);
            k = 1;
            for (const QString& s : {v.code, v.coy, v.key})
                bind(insL, k++, s);
            check(sqlite3_step(insL), db, "insert");
            sqlite3_reset(insL);
        }
    }
    sqlite3_finalize(insC);
    sqlite3_finalize(insW);
    sqlite3_finalize(insL);

    // Ledger rows: each deleted customer's 10,000 spread over the three
    // ledgers, among rows of other customers.
    sqlite3_stmt* insLedger[3] = {};
    // Both parameters are text: the client code, then the client key. The billed flag is the
    // constant 1, matching the field set in our table.
    const char* ledgerSql[3] = {"INSERT INTO tsledger VALUES('1',?,?,1,0,'')", "INSERT INTO matledg VALUES('1',?,?,1,0,'')",
                                "INSERT INTO pltledger VALUES('1',?,?,1,0,'')"};
    for (int t = 0; t < 3; ++t) {
        check(sqlite3_prepare_v2(db, ledgerSql[t], -1, &insLedger[t], nullptr), db, "prep");
        data::Table tb;
        tb.open(folder, kLedgers[t], data::OpenMode::Exclusive);
        const char* billed = t == 1 ? "MATBILLED" : "BILLED";
        // Writes one ledger row to both databases, so the two cannot get out of step. Every row
        // goes to company 1, whatever company customerValues gives for that number.
        auto row = [&](const QString& code) {
            tb.append();
            tb.field("COYCODE").setString("1");
            tb.field("CLICODE").setString(code);
            tb.field("CLIENTCOY").setString(clientKey(code, 1));
            tb.field(billed).setInteger(1);
            tb.post();
            bind(insLedger[t], 1, code);
            bind(insLedger[t], 2, clientKey(code, 1));
            check(sqlite3_step(insLedger[t]), db, "insert");
            sqlite3_reset(insLedger[t]);
        };
        // 3,334 + 3,333 + 3,333 rows of each deleted customer, between
        // rows of 30,000 other customers.
        const int mine = kLedgerRows / 3 + (t == 0 ? kLedgerRows % 3 : 0);
        // Each round writes one row of another customer and, while i < mine, one row of each
        // deleted customer. The first ledger so gets 20,000 + 3 * 3,334 = 30,002 rows, with the
        // deleted customers' rows scattered over its first 3,334 rounds and not in one block.
        for (int i = 0; i < kOtherLedgerRows; ++i) {
            // Only the code is used, so it does not matter whether such a customer was written.
            // Numbers from 50000 up lie far above those of the deleted customers.
            row(customerValues(50000 + i % 30000).code);
            if (i < mine)
                for (int r = 0; r < kDeleted; ++r)
                    row(deletedCode(r));
        }
        sqlite3_finalize(insLedger[t]);
    }
    {
        data::Table j;
        j.open(folder, "JXActTr.DBF", data::OpenMode::Exclusive);
        sqlite3_stmt* ins = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT INTO jxacttr VALUES(1,?,'J1','')", -1, &ins, nullptr), db, "prep");
        for (int i = 0; i < kJournalRows; ++i) {
            // Deals the rows out in turns of 40 at full size: r = 0, 1 and 2 go to the deleted
            // customers, 500 rows each, and the rest to others. Row 41 has r = 1 and goes to
            // C001007.
            const int r = i % (kJournalRows / kJournalOfCustomer);
            const QString code = r < kDeleted ? deletedCode(r) : customerValues(60000 + i).code;
            j.append();
            j.field("COYCODE").setInteger(1);
            j.field("CLIENTCODE").setString(code);
            // The job number is filled in so that the clearing has a value to blank besides the
            // client code.
            j.field("CLIJOBNO").setString("J1");
            j.post();
            bind(ins, 1, code);
            check(sqlite3_step(ins), db, "insert");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
    }
    for (const char* t : {"Contacts.DBF", "Tranjou.DBF", "Writeoff.DBF"}) {
        data::Table tb;
        tb.open(folder, t, data::OpenMode::Exclusive);
        for (int r = 0; r < kDeleted; ++r) {
            for (int n = 0; n < 10; ++n) {
                tb.append();
                tb.field("CLIENTCOY").setString(clientKey(deletedCode(r), 1));
                tb.post();
                // The native table has the file's name in lower case without its ending:
                // Tranjou.DBF becomes tranjou. Only the key is set, as the native deletes find
                // these rows by it alone.
                const QString sql = QStringLiteral("INSERT INTO %1(clientcoy) VALUES('%2')")
                                        .arg(QString::fromLatin1(t).section('.', 0, 0).toLower(),
                                             clientKey(deletedCode(r), 1));
                exec(sql.toUtf8().constData());
            }
        }
    }
    // Must come before main times its deletes: SQLite refuses a BEGIN inside an open transaction.
    exec("COMMIT");
}

// Reads the shown columns of every row of a native statement.
int readNative(sqlite3* db, sqlite3_stmt* s, std::vector<QString>& sink)
{
    int rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        // The eight columns of clients are 0 to 7 and those of cliwip start at 8, so 11 and 12 are
        // postaddr1 and phonenum. Turning them into kept strings makes SQLite's time include
        // handing the values over, not just finding the rows.
        for (int c : {0, 5, 4, 11, 12})   // code, full name, last name, postal address, phone
            sink.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
        ++rows;
    }
    // Makes the statement ready for the next pass; its bound parameters stay in place.
    sqlite3_reset(s);
    return rows;
}

// One figure beside SQLite's, with its goal: within limitMs and, when
// ratio is given, at most that ratio to SQLite's.
void line(const char* what, double ours, double theirs, double limitMs, double ratio = 0)
{
    // A ratio of 0 means that only the time limit counts. With a limit of 1000 ms and a ratio of
    // 2, 150 ms against SQLite's 60 ms misses the goal, since 150 > 120.
    const bool met = ours <= limitMs && (ratio <= 0 || ours <= ratio * theirs);
    // QString::number prints a ratio of 2 as "2", where std::to_string would give "2.000000".
    const std::string goal = ratio > 0 ? std::to_string(int(limitMs)) + " ms, ratio " + QString::number(ratio).toStdString()
                                       : std::to_string(int(limitMs)) + " ms";
    std::printf("%-44s ours %9.2f ms   sqlite %9.2f ms   ratio %5.2f   (goal: %s: %s)\n", what, ours, theirs,
                ours / theirs, goal.c_str(), bench::goal(met) ? "met" : "MISSED");
}

} // namespace

// The order of the parts matters. The list is counted first, while our tables hold just the built
// customers; the searches then add customers to our side only; the deletes come last because they
// remove rows for good.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + "/data";
    sqlite3* db = nullptr;
    // The native database is a real file beside our data folder, so both sides read and write the
    // same disk.
    check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
    std::printf("building %d customers, %d ledger rows per deleted customer...\n", kCustomers, kLedgerRows);
    const auto built = Clock::now();
    buildTables(folder, db);
    std::printf("built in %.1f s\n", msSince(built) / 1000);

    // ------------------------------------------------------------ the list
    const char* listSql = "SELECT * FROM CLIENTS C,CLIWIP W WHERE C.COYCODE =?1 AND W.CLIENTCOY = C.CLIENTCOY "
                          "ORDER BY C.LNAME DESC";
    sqlite3_stmt* list = nullptr;
    check(sqlite3_prepare_v2(db, listSql, -1, &list, nullptr), db, "prepare list");
    // The company is bound as text because clients.coycode is a text column. The statement is
    // prepared once and run again in every pass.
    sqlite3_bind_text(list, 1, "1", 1, SQLITE_STATIC);
    std::vector<double> oursOpen, theirsOpen;
    size_t shownOurs = 0, shownTheirs = 0;
    for (int pass = 0; pass < 6; ++pass) {
        std::vector<QString> sink;
        auto t = Clock::now();
        // A new list in each pass, so the time covers building it and its first read. It is
        // destroyed at the end of the pass, outside both timings, as are the strings in sink.
        CustomerList ours(folder, 1);
        ours.activate();
        const double a = msSince(t);
        shownOurs = ours.rows().size();
        t = Clock::now();
        shownTheirs = size_t(readNative(db, list, sink));
        const double b = msSince(t);
        if (pass > 0) {   // the first pass warms the caches
            oursOpen.push_back(a);
            theirsOpen.push_back(b);
        }
    }
    // Times are worth comparing only if both sides did the same work, so a different count ends
    // the run.
    if (shownOurs != shownTheirs || shownOurs != size_t(kCustomers)) {
        std::fprintf(stderr, "the lists differ: %zu / %zu\n", shownOurs, shownTheirs);
        return 1;
    }
    line("open the list (100,000 customers)", median(oursOpen), median(theirsOpen), 1000, 2);

    // ------------------------------------------------------------ searches
    struct Search {
        const char* name;
        ListSearch box;
        const char* text;
        // Must search and sort on the column that box stands for. ?1 is the pattern and ?2 the
        // company in all four statements.
        const char* sql;
    } searches[] = {
        {"search last name \"smith 1\"", ListSearch::LastName, "smith 1",
         "SELECT * FROM CLIENTS C, CLIWIP W WHERE UPPER(C.LNAME) LIKE UPPER(?1) AND C.COYCODE =?2 "
         "AND C.CLIENTCOY = W.CLIENTCOY ORDER BY C.LNAME DESC"},
        {"search first name \"aroha\"", ListSearch::FirstName, "aroha",
         "SELECT * FROM CLIENTS C, CLIWIP W WHERE UPPER(C.FNAME) LIKE UPPER(?1) AND C.COYCODE =?2 "
         "AND C.CLIENTCOY = W.CLIENTCOY ORDER BY C.FNAME DESC"},
        {"search postal address \"12 queen\"", ListSearch::PostalAddress, "12 queen",
         "SELECT * FROM CLIENTS C, CLIWIP W WHERE UPPER(W.POSTADDR1) LIKE UPPER(?1) AND C.COYCODE =?2 "
         "AND C.CLIENTCOY = W.CLIENTCOY ORDER BY W.POSTADDR1 DESC"},
        {"search phone \"555\"", ListSearch::Phone, "555",
         "SELECT * FROM CLIENTS C, CLIWIP W WHERE UPPER(W.PHONENUM) LIKE UPPER(?1) AND C.COYCODE =?2 "
         "AND C.CLIENTCOY = W.CLIENTCOY ORDER BY W.PHONENUM DESC"},
    };
    // One list stays open through all the searches, like a screen left open while the user types,
    // so opening it is not part of any search time.
    CustomerList typed(folder, 1);
    typed.activate();
    CustomerContext lane(folder, 1);   // "another lane": its writes move the tables' marks
    int added = 0;
    for (const Search& s : searches) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db, s.sql, -1, &st, nullptr), db, "prepare search");
        // The text may stand anywhere in the column: "555" becomes %555%.
        const QByteArray pattern = QByteArray("%") + s.text + "%";
        sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "1", 1, SQLITE_STATIC);
        std::vector<double> ours, afterAdd, afterEdit, theirs;
        size_t nOurs = 0, nTheirs = 0;
        for (int pass = 0; pass < 8; ++pass) {
            std::vector<QString> sink;
            auto t = Clock::now();
            // From the second pass on, the last search of the pass before has already taken in the
            // latest edit, so this one is timed with no new changes to read.
            typed.search(s.box, QString::fromLatin1(s.text));
            ours.push_back(msSince(t));
            nOurs = typed.rows().size();
            CustomerEntry e;
            // The counter runs on through all four searches, so each code is new, and the N keeps
            // it apart from the built codes, which begin with C.
            e.code = QStringLiteral("N%1").arg(++added);
            // Neither this name nor the one used for the edit may match a search text. The new
            // customers are not in SQLite, so a match would make the row counts differ.
            e.lName = QStringLiteral("New %1").arg(added);
            if (!lane.addCustomer(e).saved())
                return 1;
            t = Clock::now();
            typed.search(s.box, QString::fromLatin1(s.text));
            afterAdd.push_back(msSince(t));
            e.lName = QStringLiteral("Renamed %1").arg(added);
            if (!lane.updateCustomer(lane.keyOf(e.code), e).saved())
                return 1;
            t = Clock::now();
            typed.search(s.box, QString::fromLatin1(s.text));
            afterEdit.push_back(msSince(t));
            t = Clock::now();
            // One native time serves all three of our figures, as SQLite's rows do not change
            // between them.
            nTheirs = size_t(readNative(db, st, sink));
            theirs.push_back(msSince(t));
        }
        sqlite3_finalize(st);
        if (nOurs != nTheirs) {
            std::fprintf(stderr, "%s: %zu rows against %zu\n", s.name, nOurs, nTheirs);
            return 1;
        }
        char what[80];
        std::snprintf(what, sizeof what, "%s (%zu rows)", s.name, nOurs);
        // Only the plain search is held to a ratio. The two that follow have just the 100 ms
        // limit, since SQLite has no changed rows to take in.
        line(what, median(ours), median(theirs), 100, 2);
        line("  the same after another lane added one", median(afterAdd), median(theirs), 100);
        line("  the same after another lane edited one", median(afterEdit), median(theirs), 100);
    }
    sqlite3_finalize(list);

    // ------------------------------------------------------------ delete
    CustomerContext ctx(folder, 1);
    std::vector<double> oursDelete, oursWithPacks, theirsDelete;
    // A customer can be deleted only once, so each round takes another one, and the medians come
    // from kDeleted values with no pass to warm up.
    for (int r = 0; r < kDeleted; ++r) {
        const QString code = deletedCode(r);
        const QString key = clientKey(code, 1);
        const auto customer = readCustomer(folder, key);
        // Reading the customer and asking whether the delete is refused are done before the clock
        // starts, so neither counts in the times.
        if (!customer || deleteRefused(ctx, key)) {
            std::fprintf(stderr, "customer %s cannot be deleted\n", qPrintable(code));
            return 1;
        }
        auto t = Clock::now();
        // The order is fixed: the journal is acquired first, the plan is made from the customer's
        // header, and runDelete takes both. The same plan then tells packAfterDelete what to work
        // on.
        DeleteJournal journal(folder, key);
        journal.acquire();
        DeletePlan plan = planDelete(ctx, customer->header);
        const DeleteOutcome out = runDelete(folder, plan, journal);
        const double cascade = msSince(t);
        packAfterDelete(folder, plan);
        // Measured from the same start as cascade, so this is the delete and the packs together,
        // not the packs alone.
        const double withPacks = msSince(t);
        if (!out.complete) {
            std::fprintf(stderr, "delete failed at %s: %s\n", qPrintable(out.failedTable), qPrintable(out.error));
            return 1;
        }
        oursDelete.push_back(cascade);
        oursWithPacks.push_back(withPacks);

        const QByteArray k = key.toUtf8(), c = code.toUtf8();
        t = Clock::now();
        // Prepares, runs and finalizes in each call, so preparing counts in SQLite's time. A
        // single step carries out a whole UPDATE or DELETE, and v outlives the statement, so
        // SQLITE_STATIC is enough.
        auto run = [&](const char* sql, const QByteArray& v) {
            sqlite3_stmt* st = nullptr;
            check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
            sqlite3_bind_text(st, 1, v.constData(), int(v.size()), SQLITE_STATIC);
            check(sqlite3_step(st), db, sql);
            sqlite3_finalize(st);
        };
        // One transaction around all the statements means one commit for the customer, however
        // many tables are touched.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        // The journal holds the client code without the company, so c is bound here instead of the
        // key, and the company is tested separately. The rows stay; only their two fields are
        // blanked.
        run("UPDATE jxacttr SET clientcode='', clijobno='' WHERE coycode=1 AND clientcode=?1", c);
        run("DELETE FROM clijobs WHERE clientcoy=?1", k);
        for (const char* sql : {"DELETE FROM tsledger WHERE clientcoy=?1", "DELETE FROM matledg WHERE clientcoy=?1",
                                "DELETE FROM pltledger WHERE clientcoy=?1"})
            run(sql, k);
        // Must run before the invoices are deleted: the lines are found through jxinvoice, and
        // afterwards the subquery would return nothing.
        run("DELETE FROM invdetail WHERE invclicoy IN (SELECT invclicoy FROM jxinvoice WHERE clientcoy=?1)", k);
        for (const char* sql : {"DELETE FROM jxinvoice WHERE clientcoy=?1", "DELETE FROM writeoff WHERE clientcoy=?1",
                                "DELETE FROM debtors WHERE clientcoy=?1", "DELETE FROM tranjou WHERE clientcoy=?1",
                                "DELETE FROM contacts WHERE clientcoy=?1", "DELETE FROM cliledg WHERE clientcoy=?1",
                                "DELETE FROM cliwip WHERE clientcoy=?1", "DELETE FROM clients WHERE clientcoy=?1"})
            run(sql, k);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        theirsDelete.push_back(msSince(t));
    }
    line("delete a customer with 10,000 ledger rows", median(oursDelete), median(theirsDelete), 2000, 2);
    // Set against the same native deletes, which do no VACUUM, so the ratio is only for
    // information and the time limit is the goal.
    line("  the same with the packs after it", median(oursWithPacks), median(theirsDelete), 2000);
    // All statements, list included, are finalized by now; sqlite3_close refuses to close a
    // connection that still has one open.
    sqlite3_close(db);
    return bench::goalsExit();
}
