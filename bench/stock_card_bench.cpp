// The stock card's three summaries of one item over a year: 1,000,000
// docket lines, 50,000 supplier order lines and 100,000 customer invoice
// lines with their headers, two companies sharing the numbers.  Ours is
// stockreports::stockCardSummaries over the tables in our format; the
// baseline is the same three joined statements (company on both sides,
// dates in the year, ordered by header date) on a native SQLite twin of the
// six tables with an index on each column our tables tag, read row by row
// and totalled the same way.  Prints the median of each and the ratio
// ours / native.  Size: the docket lines on the command line (the others
// follow in the same proportion).
#include "bench_smoke.h"
#include "data/BulkAppend.h"
#include "data/RecordLayout.h"
#include "data/cdx/CdxTableIndex.h"
#include "stockreports/StockCard.h"

#include "stock_bench_common.h"

#include <QDir>
#include <QTemporaryDir>

using namespace brindle;
using namespace stockbench;

namespace {

// Codes repeat after this many rows, so row 5000 gives ITEM0 again; lowering it puts more lines on
// the one item that main measures.
constexpr int kCardItems = 5000;
constexpr int kCardLinesPerHeader = 4;
const QDate kCardYear(2024, 1, 1);

QString cardItemCode(int row) { return QString("ITEM%1").arg(row % kCardItems); }
// Even headers go to company 1 and odd ones to company 2, so the two companies' rows lie
// interleaved through the tables.
int cardCompany(int header) { return 1 + header % 2; }
// Spreads the headers evenly over the 366 days of the leap year 2024. Header 0 falls on 1 January,
// and the last one has an offset of at most 365, which is 31 December, so no header leaves the
// measured year. The product is taken in 64 bits because header * 366 passes the int range at
// about 5.9 million headers.
QDate cardDate(int header, int headers) { return kCardYear.addDays(int(qint64(header) * 366 / headers)); }

// One header table and its line table in our format and in the twin.
struct CardTables {
    const char* headerFile;   // "CshSales.dbf"
    const char* lineFile;     // "SalesDet.dbf"
    const char* headerKey;    // the header's joined key column (tagged)
    // Holds the same "number-company" text as the header's key, so a line and its header share one
    // value.
    const char* lineKey;
    const char* number;       // header number column
    const char* lineNumber;   // line number column
    const char* date;         // header date column
    const char* code;         // line item column
    const char* items;
    const char* amount;
    bool textCompany;         // the header's COYCODE is a text column
    // The tags built by reindexTable once the rows are in; fillCardTables passes them on
    // unchanged.
    QStringList headerTags, lineTags;
};

// The values follow the field order of CardTables. Dockets are the one pair whose header keeps the
// company as an integer, hence the false; the same two column names serve as key and number on
// both sides.
const CardTables kCardDockets{"CshSales.dbf", "SalesDet.dbf", "SLIPCOY", "SLIPCOY", "SLIPNO", "SLIPNO", "SLIPDATE",
                              "MATCODE", "NOITEMS", "NETPRICE", false, {"SLIPCOY", "COYCODE", "SLIPNO"},
                              {"SLIPCOY", "COYCODE"}};
const CardTables kCardOrders{"StkOrder.DBF", "OrdDetail.dbf", "ORDCOYNO", "ORDNOCOY", "ORDERNO", "ORDNUM", "ORDDATE",
                             "STOCKNO", "LINEUNITS", "LINEAMT", true, {"ORDCOYNO"}, {"ORDNOCOY"}};
const CardTables kCardInvoices{"JXInvoice.DBF", "InvDetail.DBF", "INVCLICOY", "INVCLICOY", "INVOICENO", "INVNUM",
                               "INVDATE", "STOCKNO", "LINEUNITS", "NETAMT", true, {"CLIENTCOY", "INVCLICOY"},
                               {"INVCLICOY"}};

// Makes an empty table with the full column list of the schema rather than just the columns filled
// here, so the record width is that of the schema's table. The file name has to be one the schema
// knows, because the columns are taken from its entry.
void createCardTable(const QString& folder, const char* file)
{
    std::vector<data::ColumnDef> columns;
    for (const auto& c : data::schema::findTable(file)->columns)
        columns.push_back(data::toTableColumn(c));
    data::createTable(folder, QString::fromLatin1(file), columns);
}

// The number column is text in some tables and numeric in others, so the setter is chosen from the
// column's own type at run time. The integer 1000 becomes the text "1000" in the first case and
// the value 1000 in the second.
void setCardNumber(data::Table& t, const char* field, int number)
{
    data::Field f = t.field(QString::fromLatin1(field));
    if (f.desc().type == data::FieldType::Character)
        f.setString(QString::number(number));
    else
        f.setFloat(number);
}

// Writes the headers and lines of one pair into our tables and the twin.
void fillCardTables(const QString& folder, sqlite3* db, const CardTables& c, int lines, const char* sqlHeader,
                    const char* sqlLine)
{
    const int headers = lines / kCardLinesPerHeader;
    createCardTable(folder, c.headerFile);
    createCardTable(folder, c.lineFile);
    const std::string createHeader = std::string("CREATE TABLE ") + sqlHeader +
                                     "(coycode INTEGER, number TEXT, hkey TEXT, hdate TEXT, clicode TEXT)";
    const std::string createLine = std::string("CREATE TABLE ") + sqlLine +
                                   "(coycode INTEGER, number TEXT, lkey TEXT, code TEXT, items REAL, amount REAL,"
                                   " ldate TEXT)";
    check(sqlite3_exec(db, createHeader.c_str(), nullptr, nullptr, nullptr), db, "create header");
    check(sqlite3_exec(db, createLine.c_str(), nullptr, nullptr, nullptr), db, "create line");
    // One transaction spans both insert loops; without it SQLite would commit after every insert,
    // and loading the twin would take far longer.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* insHeader = nullptr;
    sqlite3_stmt* insLine = nullptr;
    check(sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + sqlHeader + " VALUES(?,?,?,?,?)").c_str(), -1,
                             &insHeader, nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + sqlLine + " VALUES(?,?,?,?,?,?,?)").c_str(), -1,
                             &insLine, nullptr),
          db, "prepare");
    {
        // The block destroys the appender and then the table before reindexTable works on the same
        // file, which is opened here for exclusive use. The line table below is handled the same
        // way.
        data::Table h;
        h.open(folder, QString::fromLatin1(c.headerFile), data::OpenMode::Exclusive);
        data::BulkAppend bulk(h);
        for (int i = 0; i < headers; ++i) {
            const int coy = cardCompany(i);
            // Each company numbers its own headers, so both companies have
            // a header of every number.
            const int number = 1000 + i / 2;
            // The company is part of the key because the number alone is not unique: headers 0 and
            // 1 both get number 1000, and their keys are 1000-1 and 1000-2.
            const QString key = QString("%1-%2").arg(number).arg(coy);
            const QString client = QString("CLI%1").arg(i % 300);
            h.append();
            if (c.textCompany)
                h.field("COYCODE").setString(QString::number(coy));
            else
                h.field("COYCODE").setInteger(coy);
            setCardNumber(h, c.number, number);
            h.field(QString::fromLatin1(c.headerKey)).setString(key);
            h.field(QString::fromLatin1(c.date)).setDate(cardDate(i, headers));
            // Not every header table has a client column, so the field is set just where it
            // exists; the twin stores the client for all three pairs.
            if (h.hasField("CLICODE"))
                h.field("CLICODE").setString(client);
            h.post();
            const QByteArray n = QByteArray::number(number), k = key.toUtf8(),
                             d = cardDate(i, headers).toString(Qt::ISODate).toUtf8(), cl = client.toUtf8();
            sqlite3_bind_int(insHeader, 1, coy);
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the byte arrays may go out of
            // scope at the end of the pass.
            sqlite3_bind_text(insHeader, 2, n.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insHeader, 3, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insHeader, 4, d.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insHeader, 5, cl.constData(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(insHeader), db, "insert header");
            // A stepped statement must be reset before it can take new bindings. The old bindings
            // survive the reset, and the next pass overwrites all five.
            sqlite3_reset(insHeader);
        }
        bulk.finish();
    }
    {
        data::Table l;
        l.open(folder, QString::fromLatin1(c.lineFile), data::OpenMode::Exclusive);
        data::BulkAppend bulk(l);
        for (int i = 0; i < lines; ++i) {
            const int header = i / kCardLinesPerHeader;
            const int coy = cardCompany(header);
            const int number = 1000 + header / 2;
            const QString key = QString("%1-%2").arg(number).arg(coy);
            const QString code = cardItemCode(i * 7 + header);
            const double items = 1 + i % 5;
            const double amount = (i % 23 == 0 ? -1 : 1) * ((i % 1000) / 4.0);
            l.append();
            l.field("COYCODE").setInteger(coy);
            setCardNumber(l, c.lineNumber, number);
            l.field(QString::fromLatin1(c.lineKey)).setString(key);
            l.field(QString::fromLatin1(c.code)).setString(code);
            l.field(QString::fromLatin1(c.items)).setFloat(items);
            l.field(QString::fromLatin1(c.amount)).setFloat(amount);
            // Line tables with a date of their own get their header's date, so header and line
            // agree on the day.
            if (l.hasField("SALEDATE"))
                l.field("SALEDATE").setDate(cardDate(header, headers));
            l.post();
            const QByteArray n = QByteArray::number(number), k = key.toUtf8(), cd = code.toUtf8(),
                             d = cardDate(header, headers).toString(Qt::ISODate).toUtf8();
            sqlite3_bind_int(insLine, 1, coy);
            sqlite3_bind_text(insLine, 2, n.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insLine, 3, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insLine, 4, cd.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insLine, 5, items);
            sqlite3_bind_double(insLine, 6, amount);
            sqlite3_bind_text(insLine, 7, d.constData(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(insLine), db, "insert line");
            sqlite3_reset(insLine);
        }
        bulk.finish();
    }
    sqlite3_finalize(insHeader);
    sqlite3_finalize(insLine);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    // Our tags are built in one go from the finished files, after both appenders have ended.
    data::cdx::reindexTable(folder, QString::fromLatin1(c.headerFile), c.headerTags);
    data::cdx::reindexTable(folder, QString::fromLatin1(c.lineFile), c.lineTags);
    // The twin's indexes stand on the same columns as our tags.
    const std::string indexes = std::string("CREATE INDEX ") + sqlHeader + "_key ON " + sqlHeader + "(hkey);" +
                                "CREATE INDEX " + sqlHeader + "_coy ON " + sqlHeader + "(coycode);" +
                                "CREATE INDEX " + sqlHeader + "_num ON " + sqlHeader + "(number);" +
                                "CREATE INDEX " + sqlLine + "_key ON " + sqlLine + "(lkey);" + "CREATE INDEX " +
                                sqlLine + "_coy ON " + sqlLine + "(coycode);";
    // One call runs all five CREATE INDEX statements in turn. Building them after the commit
    // spares the inserts from updating indexes row by row.
    check(sqlite3_exec(db, indexes.c_str(), nullptr, nullptr, nullptr), db, "index");
}

struct NativeSummary {
    double items = 0;
    // Whole cents, so that the totals of both sides can be compared for exact equality.
    qint64 cents = 0;
    int lines = 0;
};

// Totals company 1's lines of one item for 2024 on the twin. The join needs the company on both
// sides because the companies share numbers: without it a line of number 1000 would pair with two
// headers and be counted twice. The dates are ISO text, whose alphabetical order is also date
// order, so BETWEEN and ORDER BY work on them as strings, with both end days included.
NativeSummary nativeCardSummary(sqlite3* db, const char* sqlHeader, const char* sqlLine, bool sales,
                                const QString& code)
{
    const std::string sql = std::string("SELECT * FROM ") + sqlLine + " d, " + sqlHeader +
                            " s WHERE d.coycode = ?1 AND d.code = ?2 AND s.number = d.number"
                            " AND s.coycode = d.coycode AND s.hdate BETWEEN ?3 AND ?4 ORDER BY s.hdate";
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db, "prepare");
    const QByteArray c = code.toUtf8();
    sqlite3_bind_int(s, 1, 1);
    sqlite3_bind_text(s, 2, c.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, "2024-01-01", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 4, "2024-12-31", -1, SQLITE_STATIC);
    NativeSummary out;
    int rc;
    const int cols = sqlite3_column_count(s);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // SQLite decodes a column when it is asked for, so reading every column as text makes the
        // baseline pay for whole joined rows and not just for the two values it adds up.
        for (int col = 0; col < cols; ++col)
            sqlite3_column_text(s, col);
        // The line table comes first in the FROM list, so its columns lead the row: index 4 is
        // items and index 5 is amount. Reordering the tables or their columns changes these
        // positions.
        const double items = sqlite3_column_double(s, 4);
        const double amount = sqlite3_column_double(s, 5);
        out.items += sales && amount < 0 ? -items : items;
        out.cents += qRound64(amount * 100);
        ++out.lines;
    }
    // The loop ends on any code other than SQLITE_ROW, so rc is SQLITE_DONE after a full read and
    // an error code otherwise.
    check(rc, db, "step");
    sqlite3_finalize(s);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    NoDialogs quiet;
    platform::setDialogs(&quiet);
    const int dockets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // With the default 1,000,000 dockets this gives 50,000 order lines and 100,000 invoice lines.
    const int orders = dockets / 20, invoices = dockets / 10;
    QTemporaryDir dir;
    const QString data = dir.path() + "/data";
    QDir().mkpath(data);
    sqlite3* db = nullptr;
    check(sqlite3_open((dir.path() + "/native.db").toUtf8().constData(), &db), db, "open");
    auto start = Clock::now();
    fillCardTables(data, db, kCardDockets, dockets, "cshsales", "salesdet");
    fillCardTables(data, db, kCardOrders, orders, "stkorder", "orddetail");
    fillCardTables(data, db, kCardInvoices, invoices, "jxinvoice", "invdetail");
    std::printf("tables written in %.0f ms: %d docket lines, %d order lines, %d invoice lines\n", millisSince(start),
                dockets, orders, invoices);

    const QString item = cardItemCode(0);   // on lines of all three kinds
    std::vector<double> ours, native;
    // Ours and the baseline take turns within a run, so a slow spell of the machine is likely to
    // touch both. The median of five keeps one slow first run from deciding the result.
    for (int run = 0; run < 5; ++run) {
        start = Clock::now();
        const stockreports::StockCardSummaries s =
            stockreports::stockCardSummaries(data, 1, item, QDate(2024, 1, 1), QDate(2024, 12, 31));
        ours.push_back(millisSince(start));
        start = Clock::now();
        const NativeSummary o = nativeCardSummary(db, "stkorder", "orddetail", false, item);
        const NativeSummary d = nativeCardSummary(db, "cshsales", "salesdet", true, item);
        const NativeSummary v = nativeCardSummary(db, "jxinvoice", "invdetail", false, item);
        native.push_back(millisSince(start));
        // The data does not change between runs, so the results are compared once, outside both
        // timed spans. The mismatch test looks at the three totals in cents.
        if (run == 0)
            std::printf("lines ours %zu/%zu/%zu, native %d/%d/%d; sales items %.0f (native %.0f), value %.2f"
                        " (native %.2f)%s\n",
                        s.orders.lines.size(), s.sales.lines.size(), s.invoiced.lines.size(), o.lines, d.lines,
                        v.lines, s.sales.totalItems, d.items, double(s.sales.totalCents) / 100,
                        double(d.cents) / 100,
                        s.sales.totalCents == d.cents && s.orders.totalCents == o.cents &&
                                s.invoiced.totalCents == v.cents
                            ? ""
                            : "  (MISMATCH)");
    }
    // Both limits have to hold: 40 ms against a native 15 ms is well within 300 ms but still
    // misses the goal, being over twice the baseline.
    std::printf("stock card summaries over a year: ours %.1f ms, native SQLite %.1f ms, ratio %.2f"
                " (goal: within 300 ms, ratio <= 2: %s)\n",
                median(ours), median(native), median(ours) / median(native),
                bench::goal(median(ours) <= 300 && median(ours) <= 2 * median(native)) ? "met" : "MISSED");
    // Closed before dir goes out of scope, as the temporary directory holding the database file is
    // removed then.
    sqlite3_close(db);
    // quiet is a local of main, so the global pointer to it is cleared before it is destroyed.
    platform::setDialogs(nullptr);
    return bench::goalsExit();
}
