// Purchasing at shop scale: the e-mailed order and a replenishment run.
//
// 1. A 500-line supplier order laid out, exported to PDF, composed as a
//    message and submitted over implicit TLS to a simulated SMTP server on
//    loopback (tests/purchasing/smtp_sim.py, a test CA made with openssl).
//    Baseline: curl's own SMTP upload of the same message file to the same
//    server (the curl program, same CA, same account).
// 2. Replenishment of one supplier with 20,000 due items: each item's line
//    appended and its on order raised under the item's lock, then the order
//    value.  Baseline: the same reads and writes in a native SQLite database
//    (WAL, synchronous=NORMAL), one BEGIN IMMEDIATE ... COMMIT per item.
//
// Prints the times, the ratios (ours / baseline) and whether each ratio is
// within 2 and the mail within 2 s.  Run it pinned:
//
//   taskset -c 2,3 order_mail_bench [due items]
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"
#include "purchasing/OrderMail.h"
#include "purchasing/PurchasingPrintouts.h"
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "purchasing/Replenishment.h"
#include "purchasing/SupplierOrders.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "item_bench_common.h"

#include <chrono>
#include <cstdio>

using namespace brindle;
using Clock = std::chrono::steady_clock;

namespace {

using itembench::check;
using itembench::codeOf;
using itembench::descOf;

// Reads a steady clock, so a change of the system time during a run cannot bend a result.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Blocks until the program ends, for 60 seconds at most. True needs a normal exit with code 0, so
// a program that is not installed, crashes or runs out of time gives false. The child's output
// stays in the QProcess and is not shown. Relative file names in args are taken from dir, which
// the openssl calls in main rely on.
bool runQuiet(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A throwaway shop for one run. The tables, the SQLite file, the certificates and the composed
// message all go under dir, and QTemporaryDir removes them when this object ends, so it has to
// outlive every step in main.
struct MailBenchShop {
    QTemporaryDir dir;
    QString data;
    explicit MailBenchShop(int items)
    {
        data = dir.path() + "/data";
        QDir().mkpath(data);
        for (const char* t : {"JXCntrl.DBF", "Materials.DBF", "JXSupp.DBF", "StkOrder.DBF", "OrdDetail.dbf",
                              "StkCntrl.DBF", "StkCust.dbf"})
            data::createCatalogueTable(data, *data::schema::findTable(t), false);
        itembench::addCompanyRow(data, 1, "Big Shop");
        data::Table c;
        c.open(data, "StkCntrl.DBF");
        c.appendRow([](data::Table& r) {
            r.field("COYCODE").setInteger(1);
            // The SQLite baseline writes its order as 101, the number after this one.
            r.field("LASTSTKORD").setFloat(100);
        });
        data::Table t;
        t.open(data, "Materials.DBF", data::OpenMode::Exclusive);
        for (int i = 0; i < items; ++i) {
            t.append();
            t.field("COYCODE").setInteger(1);
            t.field("MATCODE").setString(codeOf(i));
            t.field("MATCODECOY").setString(codeOf(i) + "-1");
            t.field("MATDESC").setString(descOf(i));
            t.field("SUPPCODE").setString("ACME");
            // These values make each item due by the test the baseline's query spells out: 1 in
            // NOITEMS is not above the ITEMWARN of 5, TOTAL_ORD is not zero, and AUTOLOAD and
            // MATACTIVE are 1. Change one here and the literals of the SQLite insert must change
            // with it, or the two sides do different work.
            t.field("NOITEMS").setFloat(1);
            t.field("ITEMWARN").setFloat(5);
            t.field("TOTAL_ORD").setFloat(10);
            t.field("AUTOLOAD").setInteger(1);
            t.field("MATBUY").setFloat(2.0);
            t.field("MATPRICE").setFloat(4.0);
            t.field("MATACTIVE").setInteger(1);
            t.post();
        }
        // Ends the exclusive hold on Materials before reindexTable works on the same table.
        t.close();
        data::cdx::reindexTable(data, "Materials", {"BARCODE", "COYCODE", "MATCODE", "MATCODECOY", "SUPPCODE"});
    }
};

// Does the baseline's work and returns its seconds. Creating, filling and indexing the tables
// comes before the clock starts. Preparing the statements, finding the due items, the transaction
// for each item and the final order value are all timed.
double sqliteReplenish(const QString& path, int items)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    const auto exec = [&](const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); };
    // In WAL mode with synchronous at NORMAL, a commit appends to the log without waiting for a
    // disk sync each time. Another setting would change the cost of every per-item COMMIT below,
    // and the ratio with it.
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    exec("CREATE TABLE materials(coycode INTEGER, matcode TEXT, matcodecoy TEXT, matdesc TEXT, suppcode TEXT,"
         " noitems REAL, itemstock REAL, itemwarn REAL, total_ord REAL, autoload INTEGER, matbuy REAL,"
         " matprice REAL, matactive INTEGER);"
         "CREATE TABLE stkorder(coycode TEXT, orderno TEXT, ordcoyno TEXT, suppcode TEXT, ordamount REAL,"
         " status INTEGER);"
         "CREATE TABLE orddetail(coycode REAL, ordnum TEXT, ordnocoy TEXT, suppcode TEXT, stockno TEXT,"
         " linedesc TEXT, lineunits REAL, unitchar REAL, lineamt REAL, netamt REAL);");
    // One transaction round the whole fill, since otherwise each insert would be a commit of its
    // own.
    exec("BEGIN");
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO materials VALUES(1, ?1, ?2, ?3, 'ACME', 1, 0, 5, 10, 1, 2.0, 4.0, 1)",
                             -1, &ins, nullptr),
          db, "prepare");
    for (int i = 0; i < items; ++i) {
        const QByteArray code = codeOf(i).toUtf8(), key = (codeOf(i) + "-1").toUtf8(), desc = descOf(i).toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the bound value does not
        // depend on how long the QByteArray lives.
        sqlite3_bind_text(ins, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, desc.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(ins), db, "insert");
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec("COMMIT");
    // Built after the rows are in, which costs less than keeping the indexes up during the fill.
    // m_key serves the lookup and update of each item, and d_key the sum over the order's lines at
    // the end.
    exec("CREATE UNIQUE INDEX m_key ON materials(matcodecoy); CREATE INDEX m_supp ON materials(suppcode);"
         "CREATE INDEX d_key ON orddetail(ordnocoy); CREATE INDEX o_key ON stkorder(ordcoyno)");

    const auto start = Clock::now();
    sqlite3_stmt* due = nullptr;
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* line = nullptr;
    sqlite3_stmt* setItem = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT matcodecoy FROM materials WHERE coycode = 1 AND suppcode = 'ACME' AND autoload = 1"
                             " AND noitems <= itemwarn AND matactive = 1 AND total_ord <> 0",
                             -1, &due, nullptr),
          db, "due");
    check(sqlite3_prepare_v2(db, "SELECT matcode, matdesc, total_ord, matbuy, matprice, itemstock FROM materials"
                                 " WHERE matcodecoy = ?1", -1, &item, nullptr), db, "item");
    check(sqlite3_prepare_v2(db, "INSERT INTO orddetail VALUES(1, '101', '101-1', 'ACME', ?1, ?2, ?3, ?4, ?5, ?6)",
                             -1, &line, nullptr), db, "line");
    check(sqlite3_prepare_v2(db, "UPDATE materials SET itemstock = ?1 WHERE matcodecoy = ?2", -1, &setItem, nullptr),
          db, "set");
    exec("INSERT INTO stkorder VALUES('1', '101', '101-1', 'ACME', 0, 0)");
    // The keys are gathered and the query finalized before the first update, so no scan of
    // materials is open while its rows change. Each key is copied because SQLite's text pointer is
    // good only until the next step.
    std::vector<QByteArray> keys;
    while (sqlite3_step(due) == SQLITE_ROW)
        keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(due, 0)));
    sqlite3_finalize(due);
    for (const QByteArray& key : keys) {
        // IMMEDIATE takes the write lock at the start, so the quantity read from itemstock cannot
        // be changed by another connection before the update that adds to it.
        exec("BEGIN IMMEDIATE");
        sqlite3_bind_text(item, 1, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(item);
        // Copied out now, because the reset below ends the life of SQLite's column text.
        const QByteArray code(reinterpret_cast<const char*>(sqlite3_column_text(item, 0)));
        const QByteArray desc(reinterpret_cast<const char*>(sqlite3_column_text(item, 1)));
        const double total = sqlite3_column_double(item, 2), buy = sqlite3_column_double(item, 3),
                     price = sqlite3_column_double(item, 4), onOrder = sqlite3_column_double(item, 5);
        sqlite3_reset(item);
        sqlite3_bind_text(line, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 2, desc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(line, 3, total);
        sqlite3_bind_double(line, 4, buy);
        // With the filled values this is 2.0 * 10 = 20 for each line.
        sqlite3_bind_double(line, 5, buy * total);
        sqlite3_bind_double(line, 6, price);
        check(sqlite3_step(line), db, "line");
        sqlite3_reset(line);
        // itemstock starts at 0 and total is 10, so each item ends at 10.
        sqlite3_bind_double(setItem, 1, onOrder + total);
        sqlite3_bind_text(setItem, 2, key.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(setItem), db, "set");
        sqlite3_reset(setItem);
        exec("COMMIT");
    }
    // Summed once after the loop, not per item: 20,000 lines of 20 give 400,000.
    exec("UPDATE stkorder SET ordamount = (SELECT SUM(lineamt) FROM orddetail WHERE ordnocoy = '101-1')"
         " WHERE ordcoyno = '101-1'");
    const double seconds = secondsSince(start);
    // sqlite3_close refuses a connection that still has unfinalized statements, so these go first.
    // The time was taken above, so the clean-up is not counted.
    for (sqlite3_stmt* s : {item, line, setItem})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return seconds;
}

// A simulated server session; its port, or 0.
int startSim(QProcess& sim, const QString& certs, const QString& out)
{
    sim.start("python3", {QStringLiteral(BRINDLE_SOURCE_DIR) + "/tests/purchasing/smtp_sim.py", "implicit",
                          certs + "/srv.pem", certs + "/srv.key", out});
    // The first line the server prints is read as its port, and waiting for it, up to 20 seconds,
    // also holds the caller back until the server is running. Text that is not a number gives 0 as
    // well.
    return sim.waitForReadyRead(20000) ? sim.readLine().trimmed().toInt() : 0;
}

} // namespace

// The steps lean on each other: the replenishment run supplies the lines of the mailed order, and
// sending that order supplies the message file that curl uploads afterwards.
int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is built, so this must come first. It lets
    // the bench run without a display, and a value the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Line buffering lets each result appear as soon as it is printed, even when the output goes
    // to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int items = argc > 1 ? std::atoi(argv[1]) : 20000;
    MailBenchShop shop(items);

    // 2. Replenishment first: it also makes the order the mail sends.
    auto start = Clock::now();
    const purchasing::ReplenishOutcome run = purchasing::Replenishment(shop.data, 1).run("ACME", {}, QDate(2024, 3, 10));
    const double ours = secondsSince(start);
    // Every item was filled in as due, so any other count means the run did not do the work the
    // baseline is about to do, and the ratio would say nothing.
    if (!run.ok || run.linesWritten != items) {
        std::printf("replenishment failed: %s\n", qPrintable(run.failure));
        return 1;
    }
    const double native = sqliteReplenish(shop.dir.path() + "/native.db", items);
    std::printf("replenishment of %d items: ours %.3f s, SQLite %.3f s, ratio %.2f (%s)\n", items, ours, native,
                ours / native, ours / native <= 2 ? "within 2" : "ABOVE 2");

    // 1. A 500-line order: the first 500 lines of the run, as order 7.
    {
        purchasing::SupplierOrder o;
        o.coyCode = "1";
        o.orderNo = "7";
        o.ordCoyNo = "7-1";
        o.suppCode = "ACME";
        o.ordDate = QDate(2024, 3, 10);
        purchasing::SupplierOrders orders(shop.data, 1);
        orders.appendOrder(o);
        const std::vector<purchasing::OrderLine> lines = orders.lines(purchasing::orderKey(run.orderNo, 1));
        // With fewer than 500 items the order just gets as many lines as there are.
        for (size_t i = 0; i < 500 && i < lines.size(); ++i) {
            // A copy of the run's line moved to order 7. Both ordNoCoy and ordNum have to change
            // together, while the item, quantity and prices stay as the run wrote them.
            purchasing::OrderLine l = lines[i];
            l.ordNoCoy = "7-1";
            l.ordNum = "7";
            orders.appendLine(l);
        }
    }
    const QString certs = shop.dir.path();
    QFile ext(certs + "/ext.cnf");
    // The server certificate must carry the name the clients connect to, and both use localhost.
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n") <= 0)
        return 1;
    // Closing flushes the text to disk, where openssl reads it.
    ext.close();
    // The -nodes option leaves the private keys without a passphrase, so openssl does not stop to
    // ask for one.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The order counts: the CA first, then the server's key and request, then the signing, which
    // needs the files of both. The first failure skips the rest.
    if (!runQuiet("openssl", QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Bench CA"}, certs)
        || !runQuiet("openssl", QStringList{"req"} + ec + QStringList{"-keyout", "srv.key", "-out", "srv.csr", "-subj", "/CN=localhost"}, certs)
        || !runQuiet("openssl", {"x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                                 "-out", "srv.pem", "-days", "2", "-extfile", "ext.cnf"}, certs)) {
        std::printf("openssl could not make the certificates\n");
        return 1;
    }
    QTemporaryDir outOurs, outCurl;
    QProcess simOurs;
    const int portOurs = startSim(simOurs, certs, outOurs.path());
    purchasing::MailAccount account;
    account.userName = "shop";
    account.password = "s3cret";
    account.server = {"localhost", portOurs, purchasing::MailSecurity::ImplicitTls, false};
    // The CA was made moments ago and is in no system store, so the client has to be given it to
    // verify the server.
    account.caFile = certs + "/ca.pem";
    const QString eml = shop.dir.path() + "/email.eml";
    // The PDF's parts, timed apart: the report made (the order's rows and
    // each line's supplier code read), laid out, and written as PDF.
    double makeS = 0, layoutS = 0, exportS = 0;
    {
        // A separate pass whose PDF is thrown away. It ends before the mail clock starts, so it
        // adds nothing to the mail time.
        QTemporaryDir out;
        auto t = Clock::now();
        report::Report r = purchasing::stockOrderReport(shop.data, 1, "7");
        makeS = secondsSince(t);
        t = Clock::now();
        const report::PageList pages = report::layoutReport(r);
        layoutS = secondsSince(t);
        t = Clock::now();
        report::exportReport(pages, out.filePath("o.pdf"), report::ExportFormat::Pdf);
        exportS = secondsSince(t);
    }
    start = Clock::now();
    purchasing::MailResult sent;
    double pdfS = 0;
    double sendS = 0;
    {
        // The message refers to the PDF by path, so this object stays in scope until sendMail has
        // returned.
        purchasing::OrderPdf pdf(shop.data, 1, "7");
        pdfS = secondsSince(start);
        purchasing::MailMessage m;
        m.from = "shop@corner.nz";
        m.to = "sales@acme.nz";
        m.subject = purchasing::MailText::OrderSubject;
        m.body = "Please supply the attached order.";
        m.attachments = {{pdf.path(), "stockorder.pdf"}};
        const auto sendStart = Clock::now();
        // If the PDF could not be made nothing is sent, and its error takes the place of the
        // mail's, so one check below covers both.
        sent = pdf.ok() ? purchasing::sendMail(account, m, eml) : purchasing::MailResult{false, pdf.error()};
        sendS = secondsSince(sendStart);
    }
    // Covers making the PDF, composing and sending, while curl's time below covers only starting
    // curl and uploading a finished file.
    const double mailOurs = secondsSince(start);
    simOurs.waitForFinished(20000);
    if (!sent.ok) {
        std::printf("mail failed: %s\n", qPrintable(sent.error));
        return 1;
    }
    // A second server with the same certificates but its own output folder and port, so the two
    // sessions stay apart.
    QProcess simCurl;
    const int portCurl = startSim(simCurl, certs, outCurl.path());
    start = Clock::now();
    // The smtps scheme means TLS from the first byte, matching ImplicitTls above. The file is the
    // one sendMail was given as eml, so both uploads carry the same message.
    const bool curlOk = runQuiet("curl", {"-s", "--url", QString("smtps://localhost:%1").arg(portCurl), "--mail-from",
                                          "<shop@corner.nz>", "--mail-rcpt", "<sales@acme.nz>", "--upload-file", eml,
                                          "--user", "shop:s3cret", "--cacert", certs + "/ca.pem", "--login-options",
                                          "AUTH=LOGIN"}, certs);
    const double mailCurl = secondsSince(start);
    simCurl.waitForFinished(20000);
    if (!curlOk) {
        std::printf("curl's upload failed\n");
        return 1;
    }
    // For example, 0.6 s against curl's 0.4 s is a ratio of 1.50, within 2. The 2 s limit is
    // judged separately, on our time alone.
    std::printf("500-line order printed to PDF and mailed (%lld bytes): ours %.3f s, curl's upload %.3f s, ratio %.2f"
                " (%s, %s)\n",
                qint64(QFile(eml).size()), mailOurs, mailCurl, mailOurs / mailCurl,
                mailOurs / mailCurl <= 2 ? "within 2" : "ABOVE 2", mailOurs <= 2 ? "within 2 s" : "ABOVE 2 s");
    // The three parts in brackets come from the separate pass, so they need not add up to the PDF
    // time before them. The last ratio leaves the PDF out and so compares sending with sending.
    std::printf("  of which the PDF %.3f s (report made %.3f s, laid out %.3f s, written %.3f s) and the sending"
                " %.3f s, ratio of the sending alone %.2f\n",
                pdfS, makeS, layoutS, exportS, sendS, sendS / mailCurl);
    // The goals are only printed. A ratio above 2 still exits with 0, and 1 is kept for steps that
    // failed.
    return 0;
}
