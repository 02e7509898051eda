// The job cards among 200,000 jobs of 20,000 customers, against the same
// statements in a native SQLite database with indexes on the tagged
// columns, measured in one run:
//   - the job list's bar-code search as the user types (the company's jobs
//     joined with their customers, the bar code holding the text), the
//     first search after the list opens again, and the first search of the
//     program's first list (each lists its first page, read as the job
//     table is walked; the rows counted against SQLite are the whole list,
//     read on after the timing);
//   - opening the job card screen on a customer (the company's customers
//     for the navigator, the customer's jobs, the first job's contact link)
//     and moving to another customer (its jobs and the first job's link).
//   - each search of the job list (customer code, last name, bar code)
//     typed key by key with text jobs hold, rare text (letters outside
//     ASCII among them) and slips none holds, over 50,000 jobs of 5,000
//     customers (a folder of their own) and over the 200,000: the median
//     keystroke against 50 ms and the slowest against 100 ms (held over the
//     50,000), the list of the last keystroke, scrolled to its end, as many
//     rows as the statement's.
// Prints the median time of each and the ratio ours / SQLite.
#include "bench_smoke.h"
#include "customers/CustomerTables.h"
#include "customers/jobs/JobBook.h"
#include "customers/jobs/JobCardScreen.h"
#include "customers/jobs/JobList.h"
#include "customers/jobs/JobNumbers.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "platform/Dialogs.h"
#include "sql_bench_common.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brindle;
using namespace brindle::customers;
using namespace brindle::customers::jobs;
using sqlbench::check;
using sqlbench::Clock;
using sqlbench::median;

namespace {

const int kJobCustomers = bench::benchSize(20000, 50);
constexpr int kJobsEach = 10;

double jobMsSince(Clock::time_point t)
{
    return sqlbench::microsSince(t) / 1000;
}

QString jobCustomerCode(int i)
{
    return QStringLiteral("J%1").arg(i, 5, 10, QLatin1Char('0'));
}

// A distinct EAN-13 per job.
QString jobBar(int n)
{
    return jobBarCodeOf(int32_t(n * 7919 + 11));
}

void buildJobTables(const QString& folder, sqlite3* db, int customerCount)
{
    QStringList leaveOut;
    const QStringList used = {"JXCntrl.DBF", "Clients.DBF", "Cliwip.DBF", "Contacts.DBF", "cliJobs.DBF",
                              "JXInvCon.DBF"};
    for (const auto& t : data::schema::catalogue())
        if (!used.contains(QString::fromStdString(t.fileName), Qt::CaseInsensitive))
            leaveOut << QString::fromStdString(t.fileName);
    data::createDataFolder(folder, {.leaveOut = leaveOut, .newShopRow = false});

    auto exec = [db](const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); };
    exec("PRAGMA journal_mode=DELETE");
    exec("CREATE TABLE clients(clicode TEXT, coycode TEXT, clientcoy TEXT, lname TEXT, fullname TEXT,"
         " canbill INTEGER, lastjobno TEXT)");
    exec("CREATE TABLE clijobs(clicode TEXT, jobno TEXT, clijoblink TEXT, clijobno TEXT, coycode TEXT,"
         " clientcoy TEXT, desc TEXT, startdate TEXT, enddate TEXT, jobopen INTEGER)");
    exec("CREATE TABLE jxinvcon(coycode INTEGER, clicode TEXT, concode TEXT, invnum TEXT, clientcoy TEXT)");
    exec("CREATE INDEX clients_key ON clients(clientcoy)");
    exec("CREATE INDEX clients_coy ON clients(coycode)");
    exec("CREATE INDEX clijobs_key ON clijobs(clientcoy)");
    exec("CREATE INDEX clijobs_jobno ON clijobs(jobno)");
    exec("CREATE INDEX clijobs_coy ON clijobs(coycode)");
    exec("CREATE INDEX clijobs_link ON clijobs(clijoblink)");
    exec("CREATE INDEX jxinvcon_key ON jxinvcon(clientcoy)");
    exec("BEGIN");

    data::Table control;
    control.open(folder, "JXCntrl.DBF", data::OpenMode::Exclusive);
    control.append();
    control.field("COYCODE").setInteger(1);
    control.field("BUSNAME").setString("Bench Garage");
    control.post();

    sqlite3_stmt* insC = nullptr;
    sqlite3_stmt* insJ = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO clients VALUES(?,'1',?,?,?,1,'10')", -1, &insC, nullptr), db, "prep");
    check(sqlite3_prepare_v2(db, "INSERT INTO clijobs VALUES(?,?,?,?,'1',?,?,'2026-12-01','2026-12-31',?)", -1, &insJ,
                             nullptr),
          db, "prep");
    auto bind = [](sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    data::Table c, w, j;
    c.open(folder, "Clients.DBF", data::OpenMode::Exclusive);
    w.open(folder, "Cliwip.DBF", data::OpenMode::Exclusive);
    j.open(folder, "cliJobs.DBF", data::OpenMode::Exclusive);
    for (int i = 0; i < customerCount; ++i) {
        const QString code = jobCustomerCode(i);
        const QString key = clientKey(code, 1);
        // A few names with letters outside ASCII.
        const QString lname = i % 997 == 5 ? QStringLiteral("Müller %1").arg(i) : QStringLiteral("Owner %1").arg(i % 3001);
        const QString full = fullName(QStringLiteral("Pat"), {}, lname);
        c.append();
        c.field("CLICODE").setString(code);
        c.field("COYCODE").setString("1");
        c.field("CLIENTCOY").setString(key);
        c.field("LNAME").setString(lname);
        c.field("FULLNAME").setString(full);
        c.field("CANBILL").setInteger(1);
        c.field("LASTJOBNO").setString(QString::number(kJobsEach));
        c.post();
        w.append();
        w.field("CLICODE").setString(code);
        w.field("COYCODE").setString("1");
        w.field("CLIENTCOY").setString(key);
        w.post();
        int k = 1;
        for (const QString& s : {code, key, lname, full})
            bind(insC, k++, s);
        check(sqlite3_step(insC), db, "insert");
        sqlite3_reset(insC);
        for (int n = 1; n <= kJobsEach; ++n) {
            const QString jobNo = jobCode(code, QString::number(n));
            const QString bar = jobBar(i * kJobsEach + n);
            const QString desc = QStringLiteral("Service %1 for %2").arg(n).arg(lname);
            j.append();
            j.field("CLICODE").setString(code);
            j.field("JOBNO").setString(jobNo);
            j.field("CLIJOBLINK").setString(jobLink(jobNo, 1));
            j.field("CLIJOBNO").setString(bar);
            j.field("COYCODE").setString("1");
            j.field("LINKCODE").setString(jobLinkCode(1));
            j.field("CLIENTCOY").setString(key);
            j.field("DESC").setString(desc);
            j.field("STARTDATE").setDate(QDate(2026, 12, 1));
            j.field("ENDDATE").setDate(QDate(2026, 12, 31));
            j.field("JOBOPEN").setInteger(n % 4 ? 1 : 0);
            j.post();
            k = 1;
            for (const QString& s : {code, jobNo, jobLink(jobNo, 1), bar, key, desc})
                bind(insJ, k++, s);
            sqlite3_bind_int(insJ, 7, n % 4 ? 1 : 0);
            check(sqlite3_step(insJ), db, "insert");
            sqlite3_reset(insJ);
        }
    }
    sqlite3_finalize(insC);
    sqlite3_finalize(insJ);
    exec("COMMIT");
}

// Steps a native statement through its rows, reading the shown columns.
int readJobRows(sqlite3_stmt* s, const std::vector<int>& columns)
{
    int rows = 0;
    std::vector<QString> sink;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c : columns)
            sink.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
        ++rows;
    }
    sqlite3_reset(s);
    return rows;
}

// One figure beside SQLite's, with its goal: within limitMs and, when
// ratio is given, at most that ratio to SQLite's.
void jobLine(const char* what, double ours, double theirs, double limitMs, double ratio = 0)
{
    const bool met = ours <= limitMs && (ratio <= 0 || ours <= ratio * theirs);
    const std::string goal = ratio > 0 ? std::to_string(int(limitMs)) + " ms, ratio " + QString::number(ratio).toStdString()
                                       : std::to_string(int(limitMs)) + " ms";
    std::printf("%-52s ours %9.2f ms   sqlite %9.2f ms   ratio %5.2f   (goal: %s: %s)\n", what, ours, theirs,
                ours / theirs, goal.c_str(), bench::goal(met) ? "met" : "MISSED");
}

// Messages would wait for a click: the benchmark prints them instead.
class PrintedDialogs : public platform::Dialogs {
public:
    platform::Answer message(const platform::Message& m) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return platform::Answer::Ok;
    }
    int runModal(QDialog&) override { return 0; }
    void beep() override {}
};

// Each search of the job list typed key by key three times over, from a
// list made for them all: the median and slowest keystroke of each, and
// its last list against the statement's rows.  Whether each kind met
// 50/100 ms (held: counted against the goal) and listed the statement's rows.
bool timeEveryKind(const QString& folder, sqlite3* db, int customerCount, bool held)
{
    const struct {
        const char* what;
        JobSearch box;
        const char* column;
        QString text;
    } kinds[] = {
        {"customer code", JobSearch::CustomerCode, "C.CLICODE", jobCustomerCode(customerCount / 2 + 7)},
        {"customer code", JobSearch::CustomerCode, "C.CLICODE", "JX1"},
        {"customer code", JobSearch::CustomerCode, "C.CLICODE", QStringLiteral("J1é")},
        {"last name", JobSearch::LastName, "C.LNAME", QStringLiteral("owner 2999")},
        {"last name", JobSearch::LastName, "C.LNAME", QStringLiteral("ownr")},
        {"last name", JobSearch::LastName, "C.LNAME", QStringLiteral("Müller 1")},
        {"last name", JobSearch::LastName, "C.LNAME", QStringLiteral("Mülx")},
        {"bar code", JobSearch::BarCode, "J.CLIJOBNO", jobBar(customerCount * kJobsEach / 3).left(10)},
        {"bar code", JobSearch::BarCode, "J.CLIJOBNO", QStringLiteral("4X")},
        {"bar code", JobSearch::BarCode, "J.CLIJOBNO", QStringLiteral("4é")},
    };
    std::printf("every search kind over %d jobs%s:\n", customerCount * kJobsEach,
                held ? "" : " (goals not held at this size)");
    JobRows rows(folder, 1);
    JobBook book(folder, 1);
    JobList list(rows, book, QString());
    bool allMet = true;
    for (const auto& k : kinds) {
        std::vector<double> times;
        for (int round = 0; round < 3; ++round)
            for (int n = 1; n <= k.text.size(); ++n) {
                const auto t = Clock::now();
                list.search(k.box, k.text.left(n));
                times.push_back(jobMsSince(t));
            }
        while (list.canFetchMore())
            list.fetchMore();
        const std::string sql = std::string("SELECT * FROM CLIENTS C, CLIJOBS J WHERE C.COYCODE=?1 AND UPPER(")
                                + k.column + ") LIKE UPPER(?2) AND J.CLIENTCOY = C.CLIENTCOY";
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db, "prepare kind");
        const QByteArray pattern = ("%" + k.text + "%").toUtf8();
        sqlite3_bind_text(s, 1, "1", 1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        const int theirRows = readJobRows(s, {0});
        sqlite3_finalize(s);
        const double med = median(times), slowest = *std::max_element(times.begin(), times.end());
        const bool met = med <= 50 && slowest <= 100;
        const bool same = int(list.rows().size()) == theirRows;
        std::printf("job list %-14s search %-16s %6zu rows: median %6.1f ms, slowest %6.1f ms (goal 50/100 ms):"
                    " %s; rows as the statement's: %s\n",
                    k.what, qPrintable("\"" + k.text + "\""), list.rows().size(), med, slowest,
                    met ? "met" : "NOT met", same ? "yes" : "NO");
        allMet = (!held || bench::benchGoal(met)) && same && allMet;
    }
    return allMet;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PrintedDialogs quiet;
    platform::setDialogs(&quiet);
    QTemporaryDir dir;
    const QString folder = dir.path() + "/data";
    sqlite3* db = nullptr;
    check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
    std::printf("building %d jobs of %d customers...\n", kJobCustomers * kJobsEach, kJobCustomers);
    const auto built = Clock::now();
    buildJobTables(folder, db, kJobCustomers);
    std::printf("built in %.1f s\n", jobMsSince(built) / 1000);

    // ------------------------------------------------------------ bar-code search
    const char* searchSql = "SELECT * FROM CLIENTS C, CLIJOBS J WHERE C.COYCODE=?1 "
                            "AND UPPER(J.CLIJOBNO) LIKE UPPER(?2) AND J.CLIENTCOY = C.CLIENTCOY";
    sqlite3_stmt* search = nullptr;
    check(sqlite3_prepare_v2(db, searchSql, -1, &search, nullptr), db, "prepare search");
    const std::vector<int> listColumns = {4, 8, 10, 13, 14, 15};   // name, job, bar code, description, dates
    // The rows a list read are kept for the next list of the program: the
    // first pass is the program's first list, the others a list opened again.
    std::vector<double> oursVeryFirst, oursFirst, oursTyped, theirs;
    const char* typed[] = {"4", "40", "401", "4012", "40123"};
    size_t nOurs = 0, nTheirs = 0;
    for (int pass = 0; pass < 5; ++pass) {
        JobRows rows(folder, 1);
        JobBook book(folder, 1);
        JobList list(rows, book, QString());
        auto t = Clock::now();
        list.search(JobSearch::BarCode, QString::fromLatin1(typed[0]));
        (pass == 0 ? oursVeryFirst : oursFirst).push_back(jobMsSince(t));
        if (list.rows().empty()) {
            std::fprintf(stderr, "the first search showed no rows\n");
            return 1;
        }
        for (const char* text : typed) {
            t = Clock::now();
            list.search(JobSearch::BarCode, QString::fromLatin1(text));
            oursTyped.push_back(jobMsSince(t));
            while (list.canFetchMore())
                list.fetchMore();
            nOurs = list.rows().size();
            const QByteArray pattern = QByteArray("%") + text + "%";
            sqlite3_bind_text(search, 1, "1", 1, SQLITE_STATIC);
            sqlite3_bind_text(search, 2, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
            t = Clock::now();
            nTheirs = size_t(readJobRows(search, listColumns));
            theirs.push_back(jobMsSince(t));
            if (nOurs != nTheirs) {
                std::fprintf(stderr, "search %s: %zu rows against %zu\n", text, nOurs, nTheirs);
                return 1;
            }
        }
    }
    sqlite3_finalize(search);
    jobLine("bar-code search as typed (200,000 jobs)", median(oursTyped), median(theirs), 100, 2);
    jobLine("  the first search after the list opens", median(oursFirst), median(theirs), 50);
    jobLine("  the same in the program's first list", median(oursVeryFirst), median(theirs), 50);
    std::printf("first search in the program's first list: %.0f ms (goal: 50 ms)\n", median(oursVeryFirst));
    bool allMet = bench::benchGoal(median(oursVeryFirst) <= 50);
    allMet = bench::benchGoal(median(oursFirst) <= 50) && allMet;
    allMet = bench::benchGoal(median(oursTyped) <= 100) && allMet;

    // ------------------------------------------------------------ every search kind
    {
        QTemporaryDir smaller;
        sqlite3* smallDb = nullptr;
        check(sqlite3_open((smaller.path() + "/native.db").toUtf8().constData(), &smallDb), smallDb, "open");
        const int customers = bench::benchSize(5000, 50);
        std::printf("building %d jobs of %d customers...\n", customers * kJobsEach, customers);
        buildJobTables(smaller.path() + "/data", smallDb, customers);
        allMet = timeEveryKind(smaller.path() + "/data", smallDb, customers, true) && allMet;
        sqlite3_close(smallDb);
    }
    allMet = timeEveryKind(folder, db, kJobCustomers, false) && allMet;

    // ------------------------------------------------------------ opening a job card
    sqlite3_stmt* customers = nullptr;
    sqlite3_stmt* customer = nullptr;
    sqlite3_stmt* jobsOf = nullptr;
    sqlite3_stmt* link = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM CLIENTS WHERE COYCODE=?1", -1, &customers, nullptr), db, "prep");
    check(sqlite3_prepare_v2(db, "SELECT * FROM CLIENTS WHERE CLIENTCOY=?1", -1, &customer, nullptr), db, "prep");
    check(sqlite3_prepare_v2(db, "SELECT * FROM CLIJOBS WHERE CLIENTCOY=?1", -1, &jobsOf, nullptr), db, "prep");
    check(sqlite3_prepare_v2(db, "SELECT * FROM JXINVCON WHERE CLIENTCOY=?1 AND INVNUM=?2", -1, &link, nullptr), db,
          "prep");
    auto nativeCustomer = [&](const QString& key, bool withList) {
        const QByteArray k = key.toUtf8();
        if (withList) {
            sqlite3_bind_text(customers, 1, "1", 1, SQLITE_STATIC);
            readJobRows(customers, {0, 2, 4, 5});
        } else {
            // The customer located by its key.
            sqlite3_bind_text(customer, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            readJobRows(customer, {0, 2, 4, 5});
        }
        sqlite3_bind_text(jobsOf, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        const int n = readJobRows(jobsOf, {1, 3, 6, 7, 8, 9});
        const QByteArray first = jobCode(key.section('-', 0, 0), "1").toUtf8();
        sqlite3_bind_text(link, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(link, 2, first.constData(), int(first.size()), SQLITE_TRANSIENT);
        readJobRows(link, {2});
        return n;
    };
    std::vector<double> oursOpen, theirsOpen, oursMove, theirsMove;
    for (int pass = 0; pass < 7; ++pass) {
        const int who = kJobCustomers / 20 + pass * (kJobCustomers * 2711 / 20000);
        const QString code = jobCustomerCode(who);
        auto t = Clock::now();
        JobCardScreen screen(folder, 1);
        screen.sCliCode = code;
        screen.bFromClient = true;
        screen.activate();
        const double open = jobMsSince(t);
        if (screen.jobs().size() != size_t(kJobsEach) || screen.boxes().jobNo != jobCode(code, "1")) {
            std::fprintf(stderr, "the job card of %s was not shown\n", qPrintable(code));
            return 1;
        }
        t = Clock::now();
        const int n = nativeCustomer(clientKey(code, 1), true);
        const double nativeOpen = jobMsSince(t);
        if (n != kJobsEach)
            return 1;
        const QString other = jobCustomerCode(who + kJobCustomers / 4);
        t = Clock::now();
        screen.setCustomerCode(other);
        const double move = jobMsSince(t);
        t = Clock::now();
        nativeCustomer(clientKey(other, 1), false);
        const double nativeMove = jobMsSince(t);
        if (pass > 0) {
            oursOpen.push_back(open);
            theirsOpen.push_back(nativeOpen);
            oursMove.push_back(move);
            theirsMove.push_back(nativeMove);
        }
    }
    sqlite3_finalize(customers);
    sqlite3_finalize(customer);
    sqlite3_finalize(jobsOf);
    sqlite3_finalize(link);
    jobLine("open the job card screen on a customer", median(oursOpen), median(theirsOpen), 100, 2);
    jobLine("  move to another customer's jobs", median(oursMove), median(theirsMove), 100, 2);
    sqlite3_close(db);
    platform::setDialogs(nullptr);
    return allMet && !bench::goalMissed() ? 0 : 1;
}
