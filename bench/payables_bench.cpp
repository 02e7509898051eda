// The payables at shop scale: the all-suppliers report over 50,000
// invoices, 200,000 charge lines and 20,000 payments, and opening the
// charges screen on a supplier of 5,000 invoices (company GST, the
// supplier's GST state, its invoice list and the first invoice's lines).
// Baseline: the same statements in a native SQLite database in the same
// process, with indexes on the columns our tables carry tags on.
//
// Prints the times, their ratios (ours / SQLite; the report's ratio is of
// the rows read, as SQLite lays out no pages) and whether the report
// stays within 3 s and the screen within 300 ms (the screen: the median of
// several openings, 9 unless given; its reads against SQLite's, and the
// screen opened with its widgets, offscreen).  Run it pinned:
//
//   taskset -c 6,7 payables_bench [invoices] [lines per invoice] [payments] [screen openings]
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "payables/ChargeRules.h"
#include "payables/InvoiceLedger.h"
#include "payables/PayablesReports.h"
#include "payables/forms/SuppChargesForm.h"
#include "platform/Paths.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace brindle;
using PayablesClock = std::chrono::steady_clock;

namespace {

// Each call measures from the given start to now and leaves the start alone, so one start can
// serve several readings that run on from each other. main uses this for the report (read, then
// read plus layout) and for the parts of the screen. The clock is steady, so a change of the
// system time cannot bend a result.
double payablesSecondsSince(PayablesClock::time_point start)
{
    return std::chrono::duration<double>(PayablesClock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's order as it was. Nine times give index 4, the
// true middle; an even count gives the upper of the two middle ones (four times give index 2). The
// list must not be empty, which main ensures by running at least one opening.
double payablesMedian(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Takes the result of an open, exec or prepare (SQLITE_OK) as well as that of a step (SQLITE_ROW
// or SQLITE_DONE). Anything else ends the process with status 1, because times taken on a
// half-built database would mean nothing.
void payablesCheck(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// BIG is not counted here, so 101 supplier rows are made: BIG and S0 to S99. The remainder in
// supplierOf stays within 0 to 99, so each invoice names a supplier that has a row; invoice 5123,
// for one, goes to S23.
constexpr int kSuppliers = 100;
// Supplier 0 ("BIG") holds bigShare of the invoices; the rest share the others.
QString supplierOf(int invoice, int bigShare) { return invoice < bigShare ? QStringLiteral("BIG") : QStringLiteral("S%1").arg(invoice % kSuppliers); }
// One number per invoice index, so the keys built from it are unique. The payments call it again
// to name the invoice they pay.
QString invoiceNoOf(int invoice) { return QStringLiteral("I%1").arg(invoice); }
// The dates repeat after 700 days, from 2023-01-01 to 2024-11-30, so that ordering by date has
// real work to do. They must stay inside the period main asks for, or the report would list fewer
// invoices than were built.
QDate enteredOf(int invoice) { return QDate(2023, 1, 1).addDays(invoice % 700); }

// Holds the same shop twice, in our tables and in a native SQLite file, both inside one temporary
// folder. Each loop of the constructor writes a row to both sides from the same values; a change
// to one side needs its counterpart on the other, or the ratios compare different work.
struct PayablesShopData {
    QTemporaryDir dir;
    QString data;
    sqlite3* db = nullptr;

    // Goes from empty tables to rows to indexes, with the SQLite side in one transaction from the
    // create batch to the index batch. The number of invoices must be above zero when payments are
    // asked for, as each payment picks its invoice by a remainder of that number.
    PayablesShopData(int invoices, int linesPer, int payments)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        for (const char* t : {"JXCntrl.DBF", "JXCoy.DBF", "JXSupp.DBF", "JXAccDet.DBF", "Creditors.DBF",
                              "JXCrDet.DBF", "JXNotes.DBF", "JXChqDet.DBF"})
            data::createCatalogueTable(data, *data::schema::findTable(t), false);
        // With 50,000 invoices, numbers 0 to 4999 go to BIG and the other 45,000 give each S
        // supplier 450. With 5,000 invoices or fewer, all of them belong to BIG.
        const int big = 5000;
        payablesCheck(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
        // The batch ends in BEGIN, so the inserts that follow share one transaction. Without it
        // SQLite would commit each row by itself and the set-up would take far longer.
        payablesCheck(sqlite3_exec(db,
                                   "CREATE TABLE jxsupp(coyno INTEGER, suppcode TEXT, suppcoy TEXT, busname TEXT, gstreg INTEGER);"
                                   "CREATE TABLE creditors(coycode TEXT, invoiceno TEXT, suppcode TEXT, suppcoy TEXT,"
                                   " invsupcoy TEXT, desc TEXT, entrydate TEXT, duedate TEXT, amount REAL, amtpaid REAL,"
                                   " totcredit REAL, totdebit REAL, gstcalc INTEGER);"
                                   "CREATE TABLE jxcrdet(coycode INTEGER, suppcoy TEXT, invsupcoy TEXT, lineno INTEGER,"
                                   " narrative TEXT, acctno TEXT, char_amt REAL, gstamt REAL);"
                                   "CREATE TABLE jxchqdet(coycode INTEGER, suppcoy TEXT, invoiceno TEXT, chequeno TEXT,"
                                   " tot_amt REAL, chqdate TEXT);"
                                   "CREATE TABLE jxnotes(invcodecoy TEXT, crdramount REAL, crdr_date TEXT);"
                                   "BEGIN",
                                   nullptr, nullptr, nullptr),
                      db, "create");
        {
            data::Table c;
            c.open(data, "JXCntrl.DBF");
            c.appendRow([](data::Table& t) {
                t.field("COYCODE").setInteger(1);
                t.field("BUSNAME").setString("Big Shop");
                t.field("GSTENABLED").setInteger(1);
                t.field("GSTPERCENT").setFloat(15);
            });
            data::Table s;
            s.open(data, "JXSupp.DBF", data::OpenMode::Exclusive);
            sqlite3_stmt* ins = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO jxsupp VALUES(1, ?1, ?2, ?3, 1)", -1, &ins, nullptr);
            // Starting at -1 gives BIG its row in the same loop as the numbered suppliers.
            for (int i = -1; i < kSuppliers; ++i) {
                const QString code = i < 0 ? QStringLiteral("BIG") : QStringLiteral("S%1").arg(i);
                s.appendRow([&](data::Table& t) {
                    t.field("COYNO").setInteger(1);
                    t.field("SUPPCODE").setString(code);
                    // The supplier key puts the company first ("1-BIG"), while the invoice key
                    // further down puts it last ("I0-BIG-1"). The screen part of main looks up
                    // both forms, so they must not be mixed up.
                    t.field("SUPPCOY").setString("1-" + code);
                    t.field("BUSNAME").setString(code + " Wholesale");
                    t.field("GSTREG").setInteger(1);
                    t.field("SUPTRNO").setString("0");
                });
                const QByteArray c8 = code.toUtf8(), k8 = ("1-" + code).toUtf8(), n8 = (code + " Wholesale").toUtf8();
                sqlite3_bind_text(ins, 1, c8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 2, k8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 3, n8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(ins);
                // A statement must be reset before it can be bound and stepped again. Reset keeps
                // the old bindings, so each round binds every parameter anew.
                sqlite3_reset(ins);
            }
            sqlite3_finalize(ins);
        }
        {
            data::Table h, l;
            h.open(data, "Creditors.DBF", data::OpenMode::Exclusive);
            l.open(data, "JXCrDet.DBF", data::OpenMode::Exclusive);
            sqlite3_stmt* insH = nullptr;
            sqlite3_stmt* insL = nullptr;
            // Parameter ?5 stands twice and fills both entrydate and duedate, so seven bound
            // values and the constants make up the thirteen columns.
            sqlite3_prepare_v2(db, "INSERT INTO creditors VALUES('1', ?1, ?2, ?3, ?4, 'Goods', ?5, ?5, ?6, ?7, 0, 0, 0)",
                               -1, &insH, nullptr);
            sqlite3_prepare_v2(db, "INSERT INTO jxcrdet VALUES(1, ?1, ?2, ?3, 'Stock', 'STOCK', ?4, 0)", -1, &insL,
                               nullptr);
            for (int i = 0; i < invoices; ++i) {
                const QString supp = supplierOf(i, big);
                const QString no = invoiceNoOf(i);
                // Invoice 0 gets "I0-BIG-1". The charge lines carry the same key, and it is what
                // joins them to their invoice on both sides.
                const QString key = no + "-" + supp + "-1";
                // The invoice total equals the sum of its lines, each being 25: four lines make
                // 100.
                const double amount = linesPer * 25.0;
                // Invoices 0, 3, 6 and so on are paid in full, the others not at all, so the data
                // mixes settled and open invoices.
                const double paid = i % 3 == 0 ? amount : 0;
                h.appendRow([&](data::Table& t) {
                    t.field("COYCODE").setString("1");
                    t.field("INVOICENO").setString(no);
                    t.field("SUPPCODE").setString(supp);
                    t.field("SUPPCOY").setString("1-" + supp);
                    t.field("INVSUPCOY").setString(key);
                    t.field("DESC").setString("Goods");
                    t.field("ENTRYDATE").setDate(enteredOf(i));
                    t.field("DUEDATE").setDate(enteredOf(i).addDays(20));
                    t.field("AMOUNT").setFloat(amount);
                    t.field("BUSAMT").setFloat(amount);
                    t.field("AMTPAID").setFloat(paid);
                });
                // Dates go to SQLite as ISO text (2023-01-01), which sorts and compares as text in
                // date order. The BETWEEN and ORDER BY of the report statement rely on that.
                const QByteArray n8 = no.toUtf8(), s8 = supp.toUtf8(), sc8 = ("1-" + supp).toUtf8(), k8 = key.toUtf8(),
                                 d8 = enteredOf(i).toString(Qt::ISODate).toUtf8();
                sqlite3_bind_text(insH, 1, n8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insH, 2, s8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insH, 3, sc8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insH, 4, k8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insH, 5, d8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(insH, 6, amount);
                sqlite3_bind_double(insH, 7, paid);
                sqlite3_step(insH);
                sqlite3_reset(insH);
                // Line numbers start at 1 within each invoice and give the order in which the
                // SQLite statements return the lines.
                for (int n = 1; n <= linesPer; ++n) {
                    l.appendRow([&](data::Table& t) {
                        t.field("COYCODE").setFloat(1);
                        t.field("SUPPCODE").setString(supp);
                        t.field("SUPPCOY").setString("1-" + supp);
                        t.field("ACCTNO").setString("STOCK");
                        t.field("INVOICENO").setString(no);
                        t.field("INVSUPCOY").setString(key);
                        t.field("NARRATIVE").setString("Stock");
                        t.field("CHAR_AMT").setFloat(25);
                        t.field("TOT_AMT").setFloat(25);
                        t.field("BUS_AMT").setFloat(25);
                        t.field("LINENO").setFloat(n);
                        t.field("STATUS").setString("U");
                    });
                    // The supplier key and invoice key are the byte arrays made for the header
                    // above, so a line cannot drift from its invoice.
                    sqlite3_bind_text(insL, 1, sc8.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insL, 2, k8.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int(insL, 3, n);
                    sqlite3_bind_double(insL, 4, 25);
                    sqlite3_step(insL);
                    sqlite3_reset(insL);
                }
            }
            sqlite3_finalize(insH);
            sqlite3_finalize(insL);
        }
        {
            data::Table p;
            p.open(data, "JXChqDet.DBF", data::OpenMode::Exclusive);
            sqlite3_stmt* ins = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO jxchqdet VALUES(1, ?1, ?2, ?3, 25, ?4)", -1, &ins, nullptr);
            for (int i = 0; i < payments; ++i) {
                // Steps through the invoices by sevens and wraps round: payment 1 pays invoice 7,
                // and payment 7143 pays invoice 1 (50001 less 50000). As 7 and 50,000 share no
                // factor, the default 20,000 payments all fall on different invoices.
                const int inv = (i * 7) % invoices;
                const QString supp = supplierOf(inv, big);
                p.appendRow([&](data::Table& t) {
                    t.field("COYCODE").setFloat(1);
                    t.field("SUPPCODE").setString(supp);
                    t.field("SUPPCOY").setString("1-" + supp);
                    t.field("INVOICENO").setString(invoiceNoOf(inv));
                    t.field("CHEQUENO").setString(QStringLiteral("C%1").arg(i));
                    t.field("TOT_AMT").setFloat(25);
                    t.field("CHQDATE").setDate(enteredOf(inv).addDays(10));
                });
                const QByteArray s8 = ("1-" + supp).toUtf8(), n8 = invoiceNoOf(inv).toUtf8(),
                                 c8 = QStringLiteral("C%1").arg(i).toUtf8(),
                                 d8 = enteredOf(inv).addDays(10).toString(Qt::ISODate).toUtf8();
                sqlite3_bind_text(ins, 1, s8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 2, n8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 3, c8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 4, d8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(ins);
                sqlite3_reset(ins);
            }
            sqlite3_finalize(ins);
        }
        // The tags are built once the rows are in. These three tables get tags on the same columns
        // as the SQLite indexes c1 to c4, d1, d2 and q1; a tag added or dropped here needs the
        // same change there to keep the baseline fair.
        data::cdx::reindexTable(data, "Creditors", {"INVSUPCOY", "SUPPCOY", "SUPPCODE", "COYCODE"});
        data::cdx::reindexTable(data, "JXCrDet", {"INVSUPCOY", "SUPPCOY"});
        data::cdx::reindexTable(data, "JXChqDet", {"COYCODE"});
        // Building the indexes after the inserts spares SQLite their upkeep row by row. COMMIT
        // closes the transaction begun in the create batch, and ANALYZE then gathers the
        // statistics with which the planner chooses among these indexes.
        payablesCheck(sqlite3_exec(db,
                                   "CREATE INDEX c1 ON creditors(invsupcoy); CREATE INDEX c2 ON creditors(suppcoy);"
                                   "CREATE INDEX c3 ON creditors(suppcode); CREATE INDEX c4 ON creditors(coycode);"
                                   "CREATE INDEX d1 ON jxcrdet(invsupcoy); CREATE INDEX d2 ON jxcrdet(suppcoy);"
                                   "CREATE INDEX q1 ON jxchqdet(coycode); CREATE INDEX s1 ON jxsupp(suppcoy);"
                                   "CREATE INDEX n1 ON jxnotes(invcodecoy); COMMIT; ANALYZE",
                                   nullptr, nullptr, nullptr),
                      db, "index");
    }
    // The body runs before the members are destroyed, so the database is closed before the
    // temporary folder is removed.
    ~PayablesShopData() { sqlite3_close(db); }

    // Steps through every row of the statement, reading each column.
    double runSql(const char* sql, const char* bind = nullptr)
    {
        sqlite3_stmt* st = nullptr;
        payablesCheck(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
        // A null bind means that the statement has no parameter; otherwise the text goes to ?1,
        // the only one supported.
        if (bind)
            sqlite3_bind_text(st, 1, bind, -1, SQLITE_TRANSIENT);
        // Floating values add themselves and other types add their length as text, so each column
        // is really fetched: an amount of 100.0 adds 100, "I0" adds 2, a NULL adds 0. The sum has
        // no meaning beyond proving that the values were used.
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sum += sqlite3_column_type(st, c) == SQLITE_FLOAT ? sqlite3_column_double(st, c)
                                                                  : double(sqlite3_column_bytes(st, c));
        sqlite3_finalize(st);
        return sum;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, as that is when Qt picks its platform plugin.
    // A value already set is kept, so the screen can also be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int invoices = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int linesPer = argc > 2 ? std::atoi(argv[2]) : 4;
    const int payments = argc > 3 ? std::atoi(argv[3]) : 20000;
    // atoi gives 0 for text that is no number, and the lower bound of 1 then still leaves one time
    // for each median.
    const int screenRuns = std::max(1, argc > 4 ? std::atoi(argv[4]) : 9);
    std::printf("building %d invoices, %d lines, %d payments...\n", invoices, invoices * linesPer, payments);
    PayablesShopData shop(invoices, linesPer, payments);

    // The all-suppliers report: its rows read and laid out.
    payables::ReportChoice choice;
    // The closing date lies beyond the last entry date made (2024-11-30), so it shuts no invoice
    // out. The SQLite statement ends its period on the same day.
    choice.coyCode = 1;
    choice.to = QDate(2030, 1, 1);
    choice.details = true;
    auto start = PayablesClock::now();
    const payables::PayablesReportData d = payables::payablesReportData(shop.data, choice);
    const double readOurs = payablesSecondsSince(start);
    report::Report r = payables::allSuppliersReport(d, QDateTime::currentDateTime());
    // The layout time is read from the same start as the rows, so reportOurs includes readOurs.
    // The 3 s goal is set against this larger figure, the ratio against the smaller one.
    const report::PageList pages = report::layoutReport(r);
    const double reportOurs = payablesSecondsSince(start);
    // Printed with the times, so that a report which found too few invoices does not pass for a
    // fast one.
    size_t listed = 0;
    for (const auto& s : d.suppliers)
        listed += s.invoices.size();

    start = PayablesClock::now();
    // The join to the lines returns a row per charge line, 200,000 by default, with the invoice
    // and supplier columns repeated on each. The LEFT JOIN keeps invoices without lines, as when
    // the bench is run with 0 lines per invoice.
    double sink = shop.runSql("SELECT * FROM creditors c JOIN jxsupp s ON s.suppcoy = c.suppcoy"
                              " LEFT JOIN jxcrdet d ON d.invsupcoy = c.invsupcoy"
                              " WHERE c.coycode = '1' AND c.entrydate BETWEEN '1900-01-01' AND '2030-01-01'"
                              " ORDER BY c.suppcode, c.entrydate, d.invsupcoy, d.lineno");
    sink += shop.runSql("SELECT * FROM jxchqdet WHERE coycode = 1");
    // The notes table gets no rows in the set-up, so this costs just the statement itself.
    sink += shop.runSql("SELECT * FROM jxnotes");
    const double reportSql = payablesSecondsSince(start);

    // Opening the charges screen on the supplier of 5,000 invoices: the
    // median of several openings on each side, as one takes a few ms.
    double gstPart = 0, listPart = 0, screenOurs = 0, screenSql = 0;
    size_t listed5000 = 0, lines5000 = 0;
    {
        std::vector<double> gstTimes, listTimes, ours, sql;
        // Ours and SQLite take turns within each run, so a slow spell of the machine touches both
        // sides rather than one.
        for (int run = 0; run < screenRuns; ++run) {
            start = PayablesClock::now();
            payables::ChargesGst gst = payables::ChargesGst::load(shop.data, 1);
            gst.showSupplier(shop.data, "1-BIG");
            gstTimes.push_back(payablesSecondsSince(start));
            const auto list = payables::InvoiceLedger(shop.data, 1).supplierInvoices("BIG", false, false);
            // Both readings count from the same start, so the GST part is taken off to leave the
            // list alone: readings of 2 ms and 5 ms give 3 ms for the list. The reading after the
            // lines is kept whole, as the time of all three steps.
            listTimes.push_back(payablesSecondsSince(start) - gstTimes.back());
            // An empty list has no first invoice to take a key from; an empty key is passed
            // instead of calling front() on it.
            const auto lines =
                purchasing::SupplierInvoices(shop.data).lines(list.empty() ? QString() : list.front().invSupCoy);
            ours.push_back(payablesSecondsSince(start));
            listed5000 = list.size();
            lines5000 = lines.size();
            start = PayablesClock::now();
            sink += shop.runSql("SELECT * FROM jxsupp WHERE suppcoy = ?1", "1-BIG");
            sink += shop.runSql("SELECT * FROM creditors WHERE suppcoy = ?1 ORDER BY invoiceno", "1-BIG");
            // I0 sorts first among BIG's invoice numbers, so this fixed key names the first
            // invoice of the list just read.
            sink += shop.runSql("SELECT * FROM jxcrdet WHERE invsupcoy = ?1 ORDER BY lineno", "I0-BIG-1");
            sql.push_back(payablesSecondsSince(start));
        }
        // Each median is taken by itself and may come from a different run, so the parts need not
        // add up exactly to the whole.
        gstPart = payablesMedian(gstTimes);
        listPart = payablesMedian(listTimes);
        screenOurs = payablesMedian(ours);
        screenSql = payablesMedian(sql);
    }

    // The screen itself, widgets and all, opened on the same supplier: what
    // the user waits for after "Charges".
    double wholeScreen = 0;
    {
        // setPaths is handed the address of this local object, so it must outlive every screen
        // opened below, and the pointer is taken back before the block ends.
        platform::Paths paths(shop.dir.path(), shop.data);
        platform::setPaths(&paths);
        std::vector<double> opened;
        for (int run = 0; run < screenRuns; ++run) {
            start = PayablesClock::now();
            // A new form for each run, so that no opening profits from the state of the one
            // before. It is destroyed at the end of the round, after the time is taken, so closing
            // it is not counted.
            payables::TSuppChargesForm screen(shop.data);
            screen.iCoyCode = 1;
            screen.sSuppCode = QStringLiteral("BIG");
            screen.show();
            // show() leaves events queued, painting among them; handling them here brings that
            // work into the measured time.
            QCoreApplication::processEvents();
            opened.push_back(payablesSecondsSince(start));
        }
        wholeScreen = payablesMedian(opened);
        platform::setPaths(nullptr);
    }

    // The ratio compares the rows read: SQLite lays out no pages.
    std::printf("all-suppliers report: %zu invoices listed, %d pages; rows read %.3f s (SQLite %.3f s, ratio %.2f);"
                " with layout %.3f s; within 3 s: %s\n",
                listed, int(pages.pages.size()), readOurs, reportSql, readOurs / reportSql, reportOurs,
                bench::goal(reportOurs <= 3) ? "yes" : "no");
    // The limit is compared in seconds and the times are printed in milliseconds. The ratio is for
    // information: unlike the bench in order_receiving_bench.cpp, no goal is set on it here.
    std::printf("charges screen on 5,000 invoices: %zu invoices, %zu lines; %.1f ms; SQLite %.1f ms; ratio %.2f;"
                " within 300 ms: %s\n",
                listed5000, lines5000, screenOurs * 1000, screenSql * 1000, screenOurs / screenSql,
                bench::goal(screenOurs <= 0.3) ? "yes" : "no");
    std::printf("charges screen opened with its widgets: %.1f ms (median of %d); within 300 ms: %s\n",
                wholeScreen * 1000, screenRuns, bench::goal(wholeScreen <= 0.3) ? "yes" : "no");
    // Printing the checksum gives the values read from SQLite a visible use, so the reading cannot
    // be dropped as dead work.
    std::printf("(screen, median of %d: GST state %.1f ms, invoice list %.1f ms; checksum %.0f)\n", screenRuns,
                gstPart * 1000, listPart * 1000, sink);
    // Three limits were passed to bench::goal above: the report with its layout, the screen's
    // reads and the screen with its widgets. The exit status comes from the bench helper rather
    // than from a test here.
    return bench::goalsExit();
}
