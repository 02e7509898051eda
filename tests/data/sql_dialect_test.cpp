// The statement shapes the forms run, each against a small fixture with the
// rows it must give, and statements outside the dialect with their errors.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "support/DataFixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace sql_dialect_test {

using namespace brindle::data;
using namespace brindle::data::sql;
using brindle::testing::DataFixture;

namespace {

// Fixture dates all fall in March 2024, so a test need give only the day. Field text puts the day
// first: day(2) reads back as "02/03/2024".
QDate day(int d) { return QDate(2024, 3, d); }

// One data folder serves the whole suite. The expected rows and sums below are worked out from the
// records inserted here, so a new record can change the result of several cases, and a test that
// wrote to the folder would change what later tests see.
class SqlDialectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // GoogleTest calls this once before the first test of the suite. The reference f is just a
        // short name for the shared object; the static pointer keeps it alive until
        // TearDownTestSuite.
        fixture_ = new DataFixture;
        DataFixture& f = *fixture_;
        f.create();
        // Adds one sale header and hands back the number insert gives, which the deletion below
        // uses as the record number.
        auto header = [&](int coy, double slip, int date, double net, double tendered, double cashin,
                          const char* type, const char* cashier, int banked, const char* link) {
            // SLIPCOY joins slip and company into one key: slip 101 of company 1 gives "101-1".
            // The slip is a double here and an int in the line helper below, but both print as
            // "101", which the joins on SLIPCOY depend on.
            return f.insert("CshSales.dbf", {{"COYCODE", coy}, {"SLIPNO", slip},
                                             {"SLIPCOY", QString("%1-%2").arg(slip).arg(coy)},
                                             {"SLIPDATE", day(date)}, {"NETAMT", net}, {"TENDERED", tendered},
                                             {"CASHIN", cashin}, {"SALETYPE", type}, {"CASHIER", cashier},
                                             {"BANKED", banked}, {"LINKCODE", link}});
        };
        // The one sale that passes the case with two SUMs (company 1, not banked, 1 March, CASHIN
        // other than 0), so that case gives 10|10. Its type is spelled "Cash", against "CASH" on
        // slip 104.
        header(1, 101, 1, 10.00, 10.00, 10.00, "Cash", "7", 0, "");
        // NETAMT and TENDERED differ on this sale alone, so it is the single answer both to NETAMT
        // <> TENDERED and to the comparison of the rounded amounts. It is also the one sale linked
        // as HOLD: LINKCODE <> HOLD must leave 101 and 103, whose link is empty, which would fail
        // if an empty column counted as null.
        header(1, 102, 2, 25.50, 20.00, 0.00, "EFTPOS", "8", 0, "HOLD");
        // Dated on the upper end of the BETWEEN cases, as slip 102 is on the lower end: a range
        // from 2 to 5 March must give both, so both ends count as inside.
        header(1, 103, 5, -5.00, -5.00, -5.00, "Refund", "7", 1, "");
        // Company 2's only sale. Its upper-case type shows that a plain "=" tells letter case:
        // asking for "Cash" finds slip 101 and not this one, while UPPER(SALETYPE) = CASH finds
        // it.
        header(2, 104, 2, 99.00, 99.00, 99.00, "CASH", "9", 0, "");
        // Company 1 on 2 March, so it would turn up in several results if deleted records were not
        // hidden: SLIPDATE up to 2 March would give 105 beside 101 and 102.
        const uint32_t gone = header(1, 105, 2, 12.40, 12.40, 2.40, "Cash/EFTPOS", "7", 0, "");
        {
            // The table is opened in a block of its own, so this Table object is gone before the
            // inserts that follow.
            Table t;
            t.open(f.path(), "CshSales");
            t.goTo(gone);
            t.deleteRecord();
        }
        // Adds one sale line. Its SLIPCOY is built like the header's, so a line for slip 102 of
        // company 1 carries "102-1" and meets that header in the joins.
        auto line = [&](int coy, int slip, const char* code, const char* desc, double net, double qty, int date) {
            f.insert("SalesDet.dbf", {{"COYCODE", coy}, {"SLIPCOY", QString("%1-%2").arg(slip).arg(coy)},
                                      {"SLIPNO", slip}, {"MATCODE", code}, {"SALEDESC", desc}, {"NETPRICE", net},
                                      {"NOITEMS", qty}, {"SALEDATE", day(date)}});
        };
        // Slip 101 has two lines, so a join of headers with lines gives it twice, as ABC and XYZ;
        // the second column of the ORDER BY settles which comes first.
        line(1, 101, "ABC", "Apple", 4.00, 2, 1);
        line(1, 101, "XYZ", "Banana split", 6.00, 1, 1);
        // With the PAYMENT line of -3.25 below, this makes company 1's total for 2 March: 25.50 -
        // 3.25 = 22.25. The same sum is expected from the lines alone and from the lines joined to
        // their headers.
        line(1, 102, "ABC", "Apple", 25.50, 1, 2);
        // One of company 1's two negative lines. The SUM over NETPRICE below 0 adds it to the
        // PAYMENT line: -5.00 - 3.25 = -8.25.
        line(1, 103, "ABC", "Apple", -5.00, 1, 5);
        // Same day as company 1's lines of slip 102 but another company: if the company condition
        // were lost, the total for 2 March would be 121.25 instead of 22.25.
        line(2, 104, "PAYMENT", "Pay out", 99.00, 1, 2);
        line(1, 102, "PAYMENT", "Pay out", -3.25, 1, 2);
        // Slip 106 has no header, so this line drops out of the joins with CSHSALES and is looked
        // up by its key "106-1". The literal is split before the last "e" because a hex escape in
        // C++ takes in every hex digit that follows; unsplit, the "e" would become part of the
        // escape.
        f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPCOY", "106-1"}, {"SLIPNO", 106}, {"MATCODE", "CRB"},
                                  {"SALEDESC", QString::fromUtf8("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e")},
                                  {"fdesc", QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac dessert")},
                                  {"NETPRICE", 8.0}, {"SALEDATE", day(6)}});
        // In this table COYCODE and RECEIPTNO are text, unlike the sale headers, so the cases that
        // give a number for them test the conversion. BANKED is not set here, and the last CAST
        // case expects it to read as 0.
        f.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "101"}, {"RECDATE", day(1)}, {"COUPON", 0.0},
                                 {"EFTPOS", 0.0}});
        // The coupon of 2.5 is the whole of company 1's SUM(COUPON), since receipt 101 has 0. In
        // the three-table join the receipts supply the EFTPOS column, 20 for slip 102 and 0 for
        // slip 101; slip 103 has no receipt and falls out.
        f.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "102"}, {"RECDATE", day(2)}, {"COUPON", 2.5},
                                 {"EFTPOS", 20.0}});
        // Receipt of company 2 on the same day as receipt 102. The join by date must leave it out
        // through R.COYCODE, and its coupon must not enter company 1's sum.
        f.insert("Receipt.dbf", {{"COYCODE", "2"}, {"RECEIPTNO", "104"}, {"RECDATE", day(2)}, {"COUPON", 1.0}});
        // Adds one item, always for company 1, which is why the "-1" at the end of MATCODECOY is
        // fixed.
        auto item = [&](const char* code, const char* desc, double price, double onHand, double warn,
                        const char* line) {
            // The file is named with its ending in capitals, and the statements write the table as
            // MATERIALS or materials; the cases need the name to be found whatever its letter
            // case.
            f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", code}, {"MATDESC", desc}, {"MATPRICE", price},
                                       {"NOITEMS", onHand}, {"ITEMWARN", warn}, {"STKLINE", line},
                                       {"MATCODECOY", QString("%1-1").arg(code)}});
        };
        // Five on hand against a warning level of 10, so NOITEMS <= ITEMWARN keeps this item.
        // "Apple pie" is the one description that contains PIE once upper-cased.
        item("ABC", "Apple pie", 2.00, 5, 10, "FRUIT");
        // Twenty on hand against a warning level of 3, so this item fails NOITEMS <= ITEMWARN. Its
        // DESSERT line sorts before FRUIT although it was inserted second, so the two-column ORDER
        // BY cannot pass on record order alone.
        item("XYZ", "Banana split", 6.00, 20, 3, "DESSERT");
        // The lower-case code sorts after the upper-case ones, so MATCODE DESC gives abd, XYZ,
        // ABC, and LIKE 'ab%' finds it without ABC. On hand and warning level are both 0, the
        // equal case of <=. The bytes from toUtf8() live until the end of this statement, long
        // enough for the call that uses the pointer.
        item("abd", QString::fromUtf8("\xc3\xa9" "clair").toUtf8().constData(), 3.50, 0, 0, "FRUIT");
    }

    static void TearDownTestSuite()
    {
        // The tests keep their Connection as a local variable, so each connection is gone before
        // the fixture is deleted here.
        delete fixture_;
        fixture_ = nullptr;
    }

    static DataFixture* fixture_;
};

DataFixture* SqlDialectTest::fixture_ = nullptr;

// One statement with its parameters and the rows it must give. The shape text is not compared with
// anything; it names the case in a failure message.
struct ShapeCase {
    const char* shape;
    const char* sql;
    // Parameter names without the colon. Their letter case may differ from the statement's:
    // iCoyCode fills :ICOYCODE in one of the cases.
    std::vector<std::pair<const char*, QVariant>> params;
    // An entry is a column name or, written as a number, a position counted from 0. Positions
    // serve results that have no plain column name, such as SUM(NETPRICE) as "0".
    QStringList columns;   // printed per row, "|" between them
    // One text per row in the order the query gives them, so "102|2.5|102" is a row of three
    // columns.
    QStringList rows;
};

// Runs a case and turns its result into texts that can be compared in one step. It catches
// nothing, so a DataError from a statement that should work ends the test as a failure.
QStringList run(Connection& db, const ShapeCase& c)
{
    Query q(db);
    // The statement must come before the parameters, since setParam refuses a name the statement
    // does not have.
    q.setSql(QString::fromUtf8(c.sql));
    for (const auto& [name, value] : c.params)
        q.setParam(name, value);
    q.open();
    QStringList out;
    // Rows are taken in the order the query gives them and are not sorted. Cases with several rows
    // and no ORDER BY therefore also check that rows come in record order.
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (const QString& col : c.columns) {
            bool isIndex = false;
            // toInt sets isIndex only if the whole text is a number: "0" is read as a position,
            // "SLIPNO" as a name. A column whose name was all digits could not be asked for by
            // name.
            const int i = col.toInt(&isIndex);
            // asString gives the text a reader would see, so the expected rows hold 25.5 for
            // 25.50, dates with the day first, and an empty text for a SUM over no rows.
            values << (isIndex ? q.field(i).asString() : q.field(col).asString());
        }
        out << values.join('|');
    }
    return out;
}

// Checks what each statement means, not just that it runs. Most cases pair the row wanted with one
// that differs in a single point, such as company, letter case or date, so a dropped or misread
// condition shows up as an extra or a missing row.
TEST_F(SqlDialectTest, StatementShapesGiveTheirRows)
{
    // For a new case, work the rows out from the fixture. In the case of AND before OR, company 2
    // with CASH gives slip 104, and EFTPOS on 2 March gives slip 102 of company 1; if OR bound
    // first, the company condition would cover both types and leave 104 alone.
    const std::vector<ShapeCase> cases = {
        {"select * by company, deleted row hidden, record order", "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode",
         {{"iCoyCode", 1}}, {"SLIPNO"}, {"101", "102", "103"}},
        {"parameter name in another letter case", "SELECT * FROM CSHSALES WHERE COYCODE =:ICOYCODE",
         {{"iCoyCode", 2}}, {"SLIPNO"}, {"104"}},
        {"number given for a text column", "SELECT * FROM RECEIPT WHERE COYCODE =:iCoyCode", {{"iCoyCode", 1}},
         {"RECEIPTNO"}, {"101", "102"}},
        {"text given for a number column", "SELECT * FROM CSHSALES WHERE COYCODE =:sCoyCode", {{"sCoyCode", "2"}},
         {"SLIPNO"}, {"104"}},
        {"table name in lower case, no condition", "select matcode, matdesc from materials", {},
         {"MATCODE", "MATDESC"}, {"ABC|Apple pie", "XYZ|Banana split", QString::fromUtf8("abd|\xc3\xa9" "clair")}},
        {"SUM with a date", "SELECT SUM(NETPRICE) FROM SALESDET\nWHERE COYCODE =:iCoyCode\nAND SALEDATE =:BegDate",
         {{"iCoyCode", 1}, {"BegDate", day(2)}}, {"0"}, {"22.25"}},
        {"two SUMs, <> and = on numbers",
         "SELECT SUM(TENDERED), SUM(CASHIN) FROM CSHSALES WHERE COYCODE =:iCoyCode AND CASHIN <>:dCash "
         "AND BANKED =:iBanked AND SLIPDATE =:BegDate",
         {{"iCoyCode", 1}, {"dCash", 0.0}, {"iBanked", 0}, {"BegDate", day(1)}}, {"0", "1"}, {"10|10"}},
        {"SUM over no rows is empty", "SELECT SUM(COUPON) FROM RECEIPT WHERE COYCODE =:sCoyCode AND RECDATE =:BegDate",
         {{"sCoyCode", "1"}, {"BegDate", day(9)}}, {"0"}, {""}},
        {"SUM with < on a number", "SELECT SUM(NETPRICE) FROM SALESDET WHERE COYCODE =:iCoyCode AND NETPRICE <:dAmt",
         {{"iCoyCode", 1}, {"dAmt", 0.0}}, {"0"}, {"-8.25"}},
        {"BETWEEN on dates with ORDER BY",
         "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND (SLIPDATE BETWEEN :BegDate AND :EndDate) "
         "ORDER BY SLIPDATE",
         {{"iCoyCode", 1}, {"BegDate", day(2)}, {"EndDate", day(5)}}, {"SLIPNO", "SLIPDATE"},
         {"102|02/03/2024", "103|05/03/2024"}},
        {"date given as text", "SELECT * FROM CSHSALES WHERE SLIPDATE =:BegDate", {{"BegDate", "02/03/2024"}},
         {"SLIPNO"}, {"102", "104"}},
        {"<= on a date", "SELECT SLIPNO FROM CSHSALES WHERE COYCODE =:iCoyCode AND SLIPDATE <=:EndDate",
         {{"iCoyCode", 1}, {"EndDate", day(2)}}, {"SLIPNO"}, {"101", "102"}},
        {"<> on text; an empty column is blank, not null",
         "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND LINKCODE <>:sHold", {{"iCoyCode", 1}, {"sHold", "HOLD"}},
         {"SLIPNO"}, {"101", "103"}},
        {"= with an empty text", "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND LINKCODE =:sNull",
         {{"iCoyCode", 1}, {"sNull", ""}}, {"SLIPNO"}, {"101", "103"}},
        {"text compares without trailing blanks", "SELECT * FROM CSHSALES WHERE SALETYPE =:sType",
         {{"sType", "Cash      "}}, {"SLIPNO", "SALETYPE"}, {"101|Cash"}},
        {"UPPER(col) = param", "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND UPPER(SALETYPE) =:sCash",
         {{"iCoyCode", 2}, {"sCash", "CASH"}}, {"SLIPNO"}, {"104"}},
        {"UPPER both sides with =",
         "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND UPPER(MATCODE) = UPPER(:sMatCode)",
         {{"iCoyCode", 1}, {"sMatCode", "abc"}}, {"MATCODE"}, {"ABC"}},
        {"UPPER LIKE %x%",
         "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND UPPER(MATDESC) LIKE UPPER(:sMatDesc) "
         "ORDER BY MATCODE ASC",
         {{"iCoyCode", 1}, {"sMatDesc", "%PIE%"}}, {"MATCODE"}, {"ABC"}},
        {"UPPER of letters beyond a to z",
         "SELECT MATCODE FROM MATERIALS WHERE UPPER(MATDESC) LIKE UPPER(:s)", {{"s", QString::fromUtf8("%\xc3\x89" "CL%")}},
         {"MATCODE"}, {"abd"}},
        {"LIKE tells letter case", "SELECT MATCODE FROM MATERIALS WHERE MATCODE LIKE :s", {{"s", "ab%"}},
         {"MATCODE"}, {"abd"}},
        {"ORDER BY DESC", "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode ORDER BY MATCODE DESC", {{"iCoyCode", 1}},
         {"MATCODE"}, {"abd", "XYZ", "ABC"}},
        {"ORDER BY two columns", "SELECT * FROM MATERIALS ORDER BY STKLINE, MATCODE", {}, {"STKLINE", "MATCODE"},
         {"DESSERT|XYZ", "FRUIT|ABC", "FRUIT|abd"}},
        {"column compared with column", "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND NOITEMS <= ITEMWARN",
         {{"iCoyCode", 1}}, {"MATCODE"}, {"ABC", "abd"}},
        {"ROUND on both sides",
         "SELECT COYCODE,LINKCODE,SALETYPE,NETAMT, TENDERED FROM CSHSALES WHERE COYCODE =:iCoyCode "
         "AND ROUND(NETAMT,0) > ROUND(TENDERED,0)",
         {{"iCoyCode", 1}}, {"SALETYPE", "NETAMT"}, {"EFTPOS|25.5"}},
        {"OR in parentheses",
         "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND (SALETYPE =:sEFTPOS OR SALETYPE =:sRefund)",
         {{"iCoyCode", 1}, {"sEFTPOS", "EFTPOS"}, {"sRefund", "Refund"}}, {"SLIPNO"}, {"102", "103"}},
        {"comma join of two tables with aliases and CAST AS SQL_CHAR",
         "SELECT R.recdate, R.receiptno, R.COUPON, C.SLIPNO FROM RECEIPT R, CSHSALES C WHERE R.COYCODE =:iCoyCode "
         "AND CAST(C.SLIPNO as SQL_char)= R.RECEIPTNO AND R.RECDATE =:BegDate ORDER BY R.RECDATE",
         {{"iCoyCode", 1}, {"BegDate", day(2)}}, {"RECEIPTNO", "COUPON", "SLIPNO"}, {"102|2.5|102"}},
        {"join with m.col, s.* and a date range",
         "select m.matcode, m.matdesc, s.* from materials m, salesdet s where m.stkline =:sStkLine "
         "and s.matcode = m.matcode and m.COYCODE =:iCoyCode AND (s.SALEDATE BETWEEN :BegDate AND :EndDate) "
         "ORDER BY s.SALEDATE",
         {{"sStkLine", "FRUIT"}, {"iCoyCode", 1}, {"BegDate", day(2)}, {"EndDate", day(5)}},
         {"MATDESC", "SLIPNO", "NETPRICE"}, {"Apple pie|102|25.5", "Apple pie|103|-5"}},
        {"comma join of three tables",
         "SELECT C.SLIPNO, D.MATCODE, R.EFTPOS FROM CSHSALES C, SALESDET D, RECEIPT R WHERE C.COYCODE =:iCoyCode "
         "AND D.SLIPCOY = C.SLIPCOY AND CAST(C.SLIPNO AS SQL_CHAR) = R.RECEIPTNO ORDER BY C.SLIPNO DESC, D.MATCODE",
         {{"iCoyCode", 1}}, {"0", "1", "2"}, {"102|ABC|20", "102|PAYMENT|20", "101|ABC|0", "101|XYZ|0"}},
        {"docket lines by their key, with code-page and Unicode text",
         "SELECT * FROM SALESDET WHERE SLIPCOY =:sSlipCoy", {{"sSlipCoy", "106-1"}}, {"SALEDESC", "FDESC"},
         {QString::fromUtf8("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e|\xe6\x97\xa5\xe6\x9c\xac dessert")}},
        {"AND binds before an OR written without parentheses",
         "SELECT SLIPNO FROM CSHSALES WHERE COYCODE =:iCoyCode AND SALETYPE =:sCash OR SALETYPE =:sEft "
         "AND SLIPDATE =:BegDate",
         {{"iCoyCode", 2}, {"sCash", "CASH"}, {"sEft", "EFTPOS"}, {"BegDate", day(2)}}, {"SLIPNO"}, {"102", "104"}},
        {"LIKE with no blank before the parameter", "SELECT MATCODE FROM SALESDET WHERE SALEDESC LIKE:s",
         {{"s", "%split%"}}, {"MATCODE"}, {"XYZ"}},
        {"SUM with no blank before FROM", "SELECT SUM(COUPON)FROM RECEIPT WHERE COYCODE =:sCoyCode",
         {{"sCoyCode", "1"}}, {"0"}, {"2.5"}},
        {"a fraction given for a text column", "SELECT RECEIPTNO FROM RECEIPT WHERE RECEIPTNO =:dSlip",
         {{"dSlip", 102.0}}, {"RECEIPTNO"}, {"102"}},
        {"SUM of a qualified column over a comma join",
         "SELECT SUM(D.NETPRICE) FROM SALESDET D, CSHSALES C WHERE C.COYCODE =:iCoyCode AND D.SLIPCOY = C.SLIPCOY "
         "AND C.SLIPDATE =:BegDate",
         {{"iCoyCode", 1}, {"BegDate", day(2)}}, {"0"}, {"22.25"}},
        {"select * over two tables: a name both have gives the first table's column",
         "SELECT * FROM SALESDET D, CSHSALES S WHERE D.COYCODE =:iCoyCode AND D.MATCODE =:sMatCode "
         "AND S.SLIPNO = D.SLIPNO ORDER BY S.SLIPDATE",
         {{"iCoyCode", 1}, {"sMatCode", "ABC"}}, {"SLIPNO", "SALEDESC", "SALETYPE", "SLIPDATE", "COYCODE"},
         {"101|Apple|Cash|01/03/2024|1", "102|Apple|EFTPOS|02/03/2024|1", "103|Apple|Refund|05/03/2024|1"}},
        {"lower-case keywords, between and desc on an alias",
         "select c.slipno from cshsales c where c.coycode =:iCoyCode and (c.slipdate between :startdate and :enddate) "
         "order by c.slipdate desc",
         {{"iCoyCode", 1}, {"StartDate", day(2)}, {"EndDate", day(5)}}, {"SLIPNO"}, {"103", "102"}},
        {"column compared with column on one alias, <> ",
         "SELECT C.SLIPNO FROM CSHSALES C WHERE C.COYCODE =:iCoyCode AND C.NETAMT <> C.TENDERED", {{"iCoyCode", 1}},
         {"SLIPNO"}, {"102"}},
        {"CAST to the other SQL_ types",
         "SELECT CAST(RECEIPTNO AS SQL_INTEGER) + 1, CAST(RECEIPTNO AS SQL_DOUBLE) / 2, CAST(RECEIPTNO AS SQL_NUMERIC), "
         "CAST(RECDATE AS SQL_DATE), CAST(RECDATE AS SQL_TIMESTAMP), CAST(BANKED AS SQL_BIT) FROM RECEIPT "
         "WHERE RECEIPTNO =:n",
         {{"n", 101}}, {"0", "1", "2", "3", "4", "5"}, {"102|50.5|101|2024-03-01|2024-03-01 00:00:00|0"}},
    };
    // The cases share one connection and run one after another, so a statement also has to work
    // after the ones before it. Each gets a Query of its own in run().
    Connection db(fixture_->path());
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.shape);
        // Compares the whole list, order and number of rows included. EXPECT lets the remaining
        // cases run after one fails, and the trace above says which it was.
        EXPECT_EQ(run(db, c), c.rows);
    }
}

// A refused statement must raise DataError with a message that points at the cause, and must leave
// the query closed. This covers syntax the dialect leaves out, unknown names and unfinished text.
TEST_F(SqlDialectTest, StatementsOutsideTheDialectFailWithAMessage)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"SELECT * FROM CSHSALES C JOIN SALESDET D ON D.SLIPCOY = C.SLIPCOY", "JOIN"},
        {"SELECT COYCODE, SUM(NETPRICE) FROM SALESDET GROUP BY COYCODE", "GROUP"},
        {"SELECT COYCODE, SUM(NETPRICE) FROM SALESDET", "every column"},
        {"SELECT * FROM SALESDET WHERE SLIPNO IN (SELECT SLIPNO FROM CSHSALES)", "not supported"},
        {"DELETE FROM SALESDET", "DELETE"},
        {"UPDATE SALESDET SET NETPRICE = 0", "UPDATE"},
        {"SELECT * FROM SALESDET; DELETE FROM SALESDET", "one statement"},
        {"SELECT * FROM NOSUCHTABLE", "no such table"},
        {"SELECT * FROM sqlite_master", "no such table"},
        {"SELECT * FROM pragma_database_list", "no such table"},
        {"SELECT NOSUCHCOL FROM SALESDET", "no such column"},
        {"SELECT * FROM SALESDET WHERE COYCODE = 'abc", "not closed"},
        {"SELECT HEX(MATCODE) FROM SALESDET", "HEX"},
        {"SELECT CAST(SLIPNO AS TEXT) FROM SALESDET", "SQL_"},
        {"SELECT * FROM SALESDET WHERE", "condition"},
        {"ALTER TABLE SALESDET DROP NETPRICE", "ADD"},
        {"ALTER TABLE SALESDET ADD X BLOBBY", "BLOBBY"},
        {"", "empty"},
    };
    Connection db(fixture_->path());
    for (const auto& [sql, words] : cases) {
        SCOPED_TRACE(sql);
        // A new Query for each statement, so the isOpen() check at the end speaks of this
        // statement alone.
        Query q(db);
        q.setSql(QString::fromUtf8(sql));
        try {
            // ALTER gives no rows and goes through exec(). The rest go through open(), DELETE and
            // UPDATE too, so for those two it is the refusal by open() that is tested.
            if (QString::fromUtf8(sql).startsWith("ALTER"))
                q.exec();
            else
                q.open();
            // Reached only when the call above did not throw. It records the failure and goes on,
            // so the remaining statements are still tried.
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            // Only DataError is caught. An exception of another type leaves the loop and fails the
            // test, so a raw error from a lower layer does not pass as a proper refusal.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(words), Qt::CaseInsensitive)) << e.what();
        }
        // Checked after the error as well: a failed open or exec must not leave the query looking
        // as if it had rows.
        EXPECT_FALSE(q.isOpen());
    }
}

// Follows one Query through its mistakes: an unknown name, a missing value, a value of the wrong
// kind, then a good one. The same object must still open at the end, so a failed open may not
// spoil the statement or the values already set.
TEST_F(SqlDialectTest, ParametersNeedValuesAndKnownNames)
{
    Connection db(fixture_->path());
    Query q(db);
    q.setSql("SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND SLIPNO =:dSlip");
    // Names come without the colon, in the order they stand in the statement and with the
    // statement's own letter case.
    EXPECT_EQ(q.paramNames(), QStringList({"iCoyCode", "dSlip"}));
    EXPECT_THROW(q.setParam("iNoSuch", 1), DataError);
    // Set in another letter case than the statement's. The value has to last through both failed
    // opens below, as it is not set again.
    q.setParam("ICOYCODE", 1);
    EXPECT_THROW(q.open(), DataError);   // :dSlip has no value
    // setParam takes any value for a known name. The misfit with the number column SLIPNO is
    // reported when the query opens, so the error is expected there.
    q.setParam("dslip", "not a number");
    EXPECT_THROW(q.open(), DataError);
    // Replaces the earlier value although the name is spelled in another letter case. The text
    // "102" can be read as a number, which is enough for a number column.
    q.setParam("dSlip", "102");
    q.open();
    // Company 1 has a single slip 102. This is an ASSERT because the field checks below need a row
    // to read.
    ASSERT_EQ(q.rowCount(), 1);
    // Read straight after open() without a call to first(): an opened query already stands on its
    // first row.
    EXPECT_EQ(q.field("SALETYPE").asString(), "EFTPOS");
    EXPECT_EQ(q.field("SLIPDATE").asDate(), day(2));
    EXPECT_DOUBLE_EQ(q.field("NETAMT").asFloat(), 25.5);
}

} // namespace

// Every statement the forms and reports run, as they write it, against a new
// data folder made from the table catalogue: each one is in the dialect and
// names only tables and columns the folder has (no refusal, no unknown or
// ambiguous column).  Parameters get a value of the kind their name tells:
// i... a number, d.../f... a fraction, dates a date, anything else text.
// (The customer group discount query is declared by the sale screen but never
// opened, and its table is not part of a data folder.)
TEST(SqlDialectStatements, EveryStatementOfTheFormsRunsOnANewDataFolder)
{
    // The spelling is part of the test, so the statements should not be tidied: LIKE:sSlipDate and
    // SUM(CC3)FROM have no blank, TRANJOU mixes AND and OR without parentheses, some repeat a
    // parameter (:dNetAmt, :iCoyCode), and table names come in several letter cases. A statement
    // added to a form belongs here as well.
    const char* const statements[] = {
        "select * from stkline where coycode =:iCoyCode",
        "SELECT * FROM SECLOG",
        "SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:sSlipNo",
        "SELECT * FROM JXFLOAT WHERE COYCODE =:iCoyCode AND FLOATDATE =:dtToday AND DEPOSITED <>:iDeposited",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode",
        "SELECT * FROM STKITEMS WHERE COYCODE =:iCoyCode AND STKCODE =:sMatCode AND ITEMCOY =:sItemCoy",
        "select * from hospbtn where coycode =:iCoyCode and menuid =:iMenuId",
        "SELECT COYCODE,LINKCODE,SALETYPE,NETAMT, TENDERED FROM CSHSALES WHERE COYCODE =:iCoyCode AND LINKCODE <>:sHold AND SALETYPE =:sNoSale AND NETAMT <>:dNetAmt AND TENDERED =:dNetAmt",
        "SELECT COYCODE,LINKCODE,SALETYPE,NETAMT,TENDERED FROM CSHSALES WHERE COYCODE =:iCoyCode AND LINKCODE <>:sHold AND SALETYPE =:sNoSale AND NETAMT <>:dNetAmt AND TENDERED <>:dNetAmt AND ROUND(NETAMT,0) > ROUND(TENDERED,0)",
        "SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:iCurrSlipNo",
        "SELECT * FROM HOSPBTNLNK WHERE COYCODE =:iCoyCode AND STKLINE =:sStkLine",
        "SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:iSlipNo",
        "SELECT * FROM MATERIALS WHERE MATCODECOY =:sMatCodeCoy",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND BARCODE =:S",
        "SELECT * FROM STKITEMS WHERE COYCODE =:iCoyCode AND STKCODE =:sMatCode AND EDITION =:sClSh",
        "SELECT TRANCOUNT, MATCODE, NETPRICE, PACKID, PACKITEMS FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:dCurrSlipNo AND PACKID =:sCode",
        "SELECT TRANCOUNT, MATCODE, NETPRICE, PACKID FROM SALESDET",
        "select stkdesc from stkline where coycode =:iCoyCode and cntrlcode =:sMatCode",
        "SELECT * FROM MATERIALS WHERE COYCODE=:iCoyCode AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)",
        "SELECT * FROM MATERIALS WHERE UPPER(MATCODECOY) =:sMatCodeCoy",
        "SELECT * FROM STKITEMS WHERE COYCODE =:iCoyCode AND ITEMCODE =:sMatCode AND ITEMCOY =:sCombo",
        "SELECT * FROM STKITEMS WHERE COYCODE =:iCoyCode AND STKCODE =:sMatCode AND ITEMCOY =:sCombo",
        "SELECT TRANCOUNT, MATCODE, NETPRICE FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:dCurrSlipNo AND MATCODE =:sCode",
        "SELECT TRANCOUNT, MATCODE, NETPRICE, PACKID FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:dCurrSlipNo AND PACKID =:sCode",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND STKLINE =:sStkLine",
        "SELECT MATCODE,MATDESC FROM MATERIALS WHERE COYCODE =:iCoyCode AND STKLINE =:sStkLine AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)",
        "SELECT * FROM STKITEMS WHERE COYCODE =:iCoyCode AND STKCODE =:sMatCode AND ITEMCOY =:sPackage",
        "SELECT MATCODE, MATPRICE, SUBGROUP, LINKCODE FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode",
        "SELECT MATCODE, MATPRICE, SUBGROUP, MATDESC, LINKCODE FROM MATERIALS",
        "select stkdesc from stkline where coycode =:iCoyCode and cntrlcode =:sStkLine",
        "select stkline from materials where coycode =:iCoyCode and matcode =:sMatCode",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode",
        "SELECT * FROM STKITEMS WHERE COYCODE =:iCoyCode AND STKCODE =:sMatCode AND EDITION =:sCLSH",
        "select fullname, clicode from clients where coycode =:sCoyCode",
        "SELECT * FROM CSHSALES",
        "SELECT SLIPNO FROM CSHSALES WHERE COYCODE =:iCoyCode AND SLIPNO =:fSlipno",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND NETAMT <>:dNetAmt AND LINKCODE <>:sNull AND DATESTR LIKE:sSlipDate",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND clicode =:sCliCode",
        "select clicode, fname, lname, coycode from clients where coycode =:sCoyCode and upper(fname) =:sfname",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND LINKCODE =:sNull ORDER BY SLIPNO DESC",
        "SELECT * FROM SALESDET WHERE SLIPCOY =:sSlipCoy",
        "select coycode, clicode,fullname from clients where coycode =:sCoyCode and clicode =:sCliCode",
        "SELECT * FROM CSHSALES C WHERE C.COYCODE =:iCoyCode AND C.SLIPNO =:dSlipNo",
        "SELECT * FROM RECEIPT WHERE COYCODE =:sCoyCode AND RECEIPTNO =:sReceiptNo",
        "SELECT FNAME FROM VUXPWORD WHERE USERNO =:sUserno",
        "SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:fSaleSlip",
        "SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:fSaleSlip AND LINKCODE <>:sNoPrint",
        "SELECT * FROM JXFLOAT WHERE COYCODE =:iCoyCode",
        "SELECT SUM(CASHIN) FROM CSHSALES WHERE COYCODE =:iCoyCode AND SALETYPE =:sRefund",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND CASHIN <>:dCashIn",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND SALETYPE =:sType",
        "SELECT * FROM RECEIPT WHERE COYCODE =:sCoyCode",
        "SELECT CASHIER FROM CSHSALES WHERE COYCODE =:iCoyCode AND SLIPNO =:dReceiptNo",
        "SELECT CASHIER FROM CSHSALES WHERE COYCODE =:iCoycode",
        "SELECT * FROM JXCNTRL WHERE COYCODE =:iCoyCode",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoycode",
        "SELECT FNAME, LNAME FROM VUXPWORD WHERE USERNO =:sUserNo",
        "SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:iSlipNo ORDER BY MATCODE",
        "SELECT SUPPCODE FROM JXSUPP",
        "SELECT BUSNAME FROM JXSUPP WHERE COYNO =:iCoyCode AND SUPPCODE =:sSuppCode",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND SUPPCODE =:sSuppcode ORDER BY MATCODE",
        "SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode",
        "SELECT CLICODE FROM CLIENTS WHERE COYCODE=:sCoyCode",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND SALETYPE =:sSaleType",
        "SELECT * FROM RECEIPT WHERE COYCODE =:iCoyCode",
        "SELECT FULLNAME FROM CLIENTS WHERE COYCODE =:iCoyCode AND CLICODE =:sCliCode",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND SLIPNO =:iSlipNo",
        "SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode AND SLIPNO =:iReceiptNo",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND (SLIPDATE BETWEEN :BegDate AND :EndDate) ORDER BY SLIPDATE",
        "SELECT SALEDATE, NOITEMS FROM SALESDET WHERE COYCODE =:iCoyCode AND (SALEDATE BETWEEN :BegDate AND :EndDate) AND MATCODE =:sMatCode order by saledate",
        "SELECT SLIPDATE, NETAMT, CASHIER  FROM CSHSALES WHERE COYCODE =:iCoyCode AND (SLIPDATE BETWEEN :BegDate AND :EndDate) AND CASHIER =:sCashier ORDER BY SLIPDATE",
        "select m.matcode, m.matdesc, s.* from materials m, salesdet s where m.stkline =:sStkLine and s.matcode = m.matcode and m.COYCODE =:iCoyCode AND (s.SALEDATE BETWEEN :BegDate AND :EndDate) ORDER BY s.SALEDATE",
        "SELECT * FROM SALESDET S",
        "SELECT MATDESC, SUPPCODE, MATACTIVE FROM MATERIALS WHERE COYCODE =:iCoyCode",
        "SELECT MATCODE, NETPRICE, NOITEMS FROM SALESDET WHERE COYCODE =:iCoyCode AND UPPER(MATCODE) = UPPER(:sMatCode) AND (SALEDATE BETWEEN :BegDate AND :EndDate)",
        "SELECT SUM(NETPRICE) FROM SALESDET",
        "SELECT * FROM SALESDET S WHERE S.COYCODE =:iCoyCode AND S.MATCODE =:sMatCode",
        "SELECT * FROM RSALESDET S",
        "SELECT MATCODE, MATDESC, SUPPCODE FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode",
        "SELECT MATCODE, MATDESC, SUPPCODE, MATACTIVE FROM MATERIALS",
        "SELECT MATCODE, NETPRICE, NOITEMS FROM RSALESDET WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode AND (SALEDATE BETWEEN :BegDate AND :EndDate)",
        "SELECT MATDESC, SUPPCODE, MATACTIVE, MATBUY FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode",
        "SELECT MATCODE, NETPRICE, NOITEMS FROM SALESDET WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode AND (SALEDATE BETWEEN :BegDate AND :EndDate)",
        "SELECT MATCODE, MATDESC, SUPPCODE, MATACTIVE FROM MATERIALS WHERE COYCODE =:iCoyCode AND SRCHNAME =:sAltCode",
        "SELECT * FROM SALESDET S WHERE S.COYCODE =:iCoyCode AND S.MATCODE =:sMatCode AND (S.SALEDATE BETWEEN :StartDate AND :EndDate) ORDER BY S.MATCODE, S.SALEDATE",
        "SELECT ORDCOYNO FROM STKORDER WHERE COYCODE =:sCoyCode AND (ORDDATE BETWEEN :BegDate AND :EndDate)",
        "SELECT * FROM STKORDER O, ORDDETAIL D WHERE O.COYCODE =:sCoyCode AND D.COYCODE =:iCoyCode AND D.ORDNUM = O.ORDERNO AND (O.ORDDATE BETWEEN :BegDate AND :EndDate)",
        "SELECT NOITEMS FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode",
        "SELECT SUM(NOITEMS) FROM SALESDET WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode AND SALEDATE >=:BegDate",
        "SELECT NOITEMS, SALEDATE FROM SALESDET",
        "SELECT BUSNAME, COYCODE FROM JXCNTRL WHERE COYCODE =:iCoyCode",
        "SELECT * FROM ORDDETAIL WHERE COYCODE =:iCoyCode AND STOCKNO =:sMatCode AND (EXPDATE BETWEEN :dtStart AND :dtStop) ORDER BY EXPDATE",
        "SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode AND MATCODE <>:sCashout AND MATCODE <>:sPayment AND CLICODE =:sCliCode AND (SALEDATE BETWEEN :BegDate AND :EndDate) ORDER BY MATCODE",
        "SELECT MATDESC, MATACTIVE FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode",
        "SELECT * FROM RSALESDET",
        "SELECT MATCODE, NETPRICE, NOITEMS FROM RSALESDET",
        "SELECT SUM(NETPRICE) FROM RSALESDET",
        "SELECT * FROM INVDETAIL D, JXINVOICE I WHERE D.COYCODE =:iCoyCode AND I.COYCODE =:sCoyCode AND I.INVOICENO = D.INVNUM AND D.STOCKNO <>:sStockNo AND (I.INVDATE BETWEEN :StartDate AND :Enddate)",
        "SELECT SUM(D.NETAMT) FROM INVDETAIL D, JXINVOICE I",
        "SELECT MATDESC FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode",
        "SELECT STOCKNO, NETAMT, LINEUNITS FROM INVDETAIL D, JXINVOICE I WHERE D.COYCODE =:iCoyCode AND D.STOCKNO =:sMatCode AND I.COYCODE =:sCoyCode AND I.INVOICENO = D.INVNUM AND (I.INVDATE BETWEEN :StartDate AND :Enddate)",
        "SELECT * FROM STKLINE WHERE COYCODE =:iCoyCode",
        "SELECT * FROM STCKGRP WHERE COYCODE =:iCoyCode AND CNTRLCODE =:sCntrlCode",
        "SELECT MATCODE FROM MATERIALS WHERE COYCODE =:iCoyCode AND UPPER(STKLINE) = UPPER(:sStkLine) AND UPPER(STKGROUP) = UPPER(:sStkGroup)",
        "SELECT SUM(NETPRICE), SUM(NOITEMS) FROM SALESDET WHERE COYCODE =:iCoyCode AND UPPER(MATCODE) = UPPER(:sMatCode) AND (SALEDATE BETWEEN :StartDate AND :EndDate)",
        "SELECT SUM(NETPRICE), SUM(NOITEMS) FROM RSALESDET",
        "SELECT MATCODE FROM MATERIALS WHERE COYCODE =:iCoyCode AND STKLINE =:sStkLine",
        "SELECT MATCODE, MATDESC FROM MATERIALS",
        "SELECT BARCODE FROM MATERIALS WHERE COYCODE =:iCoyCode",
        "SELECT * FROM JXSupp WHERE COYNO =:iCoyCode",
        "SELECT * FROM JXSupp WHERE COYNO =:iCoyNo",
        "SELECT * FROM JXSupp WHERE UPPER(SUPPCODE) LIKE UPPER(:SuppCode) AND COYNO =:iCoyNo",
        "SELECT * FROM JXSupp WHERE UPPER(BUSNAME) LIKE UPPER(:busname) AND COYNO =:iCoyNo",
        "SELECT * FROM JXSupp WHERE COYNO =:iCoyCode ORDER BY SUPPCODE",
        "SELECT * FROM JXSupp WHERE UPPER(SUPPCODE) LIKE UPPER(:SuppCode) AND COYNO =:iCoyCode ORDER BY BUSNAME",
        "SELECT * FROM JXSUPP WHERE COYNO =:iCoyCode",
        "SELECT BARCODE FROM MATERIALS WHERE COYCODE =:iCoyCode AND BARCODE =:sBarCode",
        "SELECT SUM(COUPON) FROM RECEIPT WHERE COYCODE =:sCoyCode AND BANKED =:iBanked AND RECDATE =:BegDate",
        "SELECT SUM(CASHIN) FROM CSHSALES WHERE COYCODE =:iCoyCode AND SALETYPE =:sRefund AND BANKED =:iBanked AND SLIPDATE =:Begdate",
        "SELECT SUM(TENDERED), SUM(CASHIN) FROM CSHSALES WHERE COYCODE =:iCoyCode AND CASHIN <>:dCash AND BANKED =:iBanked AND SLIPDATE =:BegDate",
        "SELECT STOCKNO FROM ORDDETAIL WHERE COYCODE =:iCoyCode AND STOCKNO =:sStockNo",
        "SELECT SUM(TENDERED), SUM(CASHIN) FROM CSHSALES WHERE COYCODE =:iCoyCode",
        "SELECT SUM(NETPRICE) FROM SALESDET WHERE COYCODE =:iCoyCode AND NETPRICE <:dAmt AND SALEDATE =:BegDate",
        "SELECT SUM(TENDERED) FROM CSHSALES WHERE COYCODE =:iCoyCode AND SALETYPE =:sCheque AND BANKED =:iBanked AND SLIPDATE =:BegDate",
        "SELECT SUM(EFTPOS), SUM(CC1) FROM RECEIPT WHERE COYCODE =:sCoyCode AND BANKED =:iBanked AND RECDATE =:BegDate",
        "SELECT SUM(CC3)FROM RECEIPT WHERE COYCODE =:sCoyCode AND CC3NAME =:sManEFT AND BANKED =:iBanked AND RECDATE =:BegDate",
        "SELECT SUM(CC1)FROM RECEIPT WHERE COYCODE =:sCoyCode AND BANKED =:iBanked AND RECDATE =:BegDate",
        "SELECT SUM(CASHOUT) FROM CSHSALES WHERE COYCODE =:iCoyCode AND BANKED =:iBanked AND SLIPDATE =:BegDate",
        "SELECT SUM(NETPRICE) FROM SALESDET WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode AND SALEDATE =:BegDate",
        "SELECT SUM(CHANGE) FROM CSHSALES WHERE COYCODE =:iCoyCode AND BANKED =:iBanked AND SLIPDATE =:BegDate",
        "SELECT * FROM MATERIALS WHERE COYCODE=:iCoyCode",
        "SELECT * FROM MATERIALS WHERE COYCODE=:iCoyCode AND UPPER(MATCODE)=:sMatcode",
        "SELECT ORDNUM, BATCHID,EXPDATE,MANDATE FROM ORDDETAIL WHERE COYCODE =:iCoyCode AND STOCKNO =:sStockNo AND BATCHID <>:sId ORDER BY ORDNUM",
        "SELECT * FROM STKITEMS WHERE COYCODE =:iCoyCode AND STKCODE =:sMatCode AND ITEMCOY =:sPackage AND EDITION =:sPack",
        "SELECT INVOICENO, AMOUNT, GSTAMT, REF, ACCTCODE, BANKLINK, BNKTRNLNK, DEPOSITED, CLICODE, CLIJOBNO, LINKCODE FROM TRANJOU WHERE COYCODE =:sCoyCode AND BNKTRNLNK =:sBankLink AND PAYMETHOD =:sCSH OR PAYMETHOD =:sCHQ AND PAY_DATE =:BegDate",
        "SELECT COYCODE, MATCODE, BARCODE, MATDESC, MATPRICE FROM MATERIALS WHERE COYCODE =:iCoycode ORDER BY MATCODE",
        "SELECT * FROM STCKGRP",
        "SELECT * FROM STKLINE",
        "SELECT * FROM MATERIALS",
        "SELECT SUM(COUPON) FROM RECEIPT WHERE COYCODE =:iCoyCode AND BANKED =:iBanked AND RECDATE =:BegDate",
        "SELECT * FROM JXFLOAT WHERE COYCODE =:iCoyCode AND DEPOSITED =:iDeposited AND FLOATDATE =:Begdate ORDER BY FLOATDATE",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND CASHIN <>:dCashIn AND SLIPDATE =:BegDate ORDER BY SLIPDATE",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND SALETYPE =:sType AND SLIPDATE =:BegDate ORDER BY SLIPDATE",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND (SALETYPE =:sEFTPOS OR SALETYPE =:sCashEFTPOS OR SALETYPE =:sCoupEFTPOS) AND SLIPDATE =:BegDate ORDER BY SLIPDATE",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND (SALETYPE =:sMobEFTPOS OR SALETYPE =:sMobCash) AND SLIPDATE =:BegDate ORDER BY SLIPDATE",
        "SELECT SUM(COUPON) FROM RECEIPT WHERE COYCODE =:sCoyCode AND EFTPOS <>:dEFTPOS AND COUPON <>:dCoupon AND BANKED =:iBanked AND RECDATE =:BegDate",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND SALETYPE =:sManEFTPOS AND SLIPDATE =:BegDate AND BANKED =:iBanked ORDER BY SLIPDATE",
        "SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND SALETYPE =:sCCType AND SLIPDATE =:BegDate AND BANKED =:iBanked ORDER BY SLIPDATE",
        "SELECT R.recdate, R.receiptno, R.COUPON, C.SLIPNO FROM RECEIPT R, CSHSALES C WHERE R.COYCODE =:iCoyCode AND CAST(C.SLIPNO as SQL_char)= R.RECEIPTNO AND (C.SALETYPE =:sCoupon OR C.SALETYPE =:sCashCoupon OR C.SALETYPE =:sCoupEFTPOS) AND R.RECDATE =:BegDate ORDER BY R.RECDATE",
        "SELECT SUM(COUPON) FROM RECEIPT",
        "SELECT SUM(TENDERED) FROM CSHSALES",
        "SELECT SUM(TENDERED), SUM(CASHIN) FROM CSHSALES",
        "SELECT SUM(CASHOUT) FROM CSHSALES",
        "SELECT SUM(CHANGE) FROM CSHSALES",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND ITEMWARN <>:dWarnAmt AND ITEMWARN >= NOITEMS ORDER BY MATCODE",
        "SELECT * FROM STKLINE WHERE COYCODE =:iCoyCode ORDER BY CNTRLCODE",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATACTIVE <>:iStatus",
        "SELECT * FROM MATERIALS WHERE COYCODE=:iCoyCode AND UPPER(MATCODE) LIKE UPPER(:smatcode)",
        "SELECT * FROM ORDDETAIL O, STKORDER S WHERE O.COYCODE =:iCoyCode AND O.STOCKNO =:sStockno AND S.ORDERNO = O.ORDNUM AND (S.ORDDATE BETWEEN :StartDate AND :EndDate) ORDER BY S.ORDDATE",
        "SELECT * FROM SALESDET D, CSHSALES S WHERE D.COYCODE =:iCoyCode AND D.MATCODE =:sMatCode AND S.SLIPNO = D.SLIPNO AND (S.SLIPDATE BETWEEN :StartDate AND :EndDate) ORDER BY S.SLIPDATE",
        "SELECT * FROM INVDETAIL D, JXINVOICE I WHERE D.COYCODE =:iCoyCode AND D.STOCKNO =:sStockNo AND I.INVOICENO = D.INVNUM AND (I.INVDATE BETWEEN :StartDate AND :EndDate) ORDER BY I.INVDATE",
        "SELECT * FROM STCKGRP WHERE COYCODE =:iCoyCode AND CNTRLCODE =:sCntrlCode AND STKGRP =:sStkGrp",
        "SELECT * FROM STKLINE WHERE COYCODE =:iCoyCode AND CNTRLCODE =:sCntrlCode",
        "SELECT SUPPCODE FROM MATERIALS WHERE COYCODE =:iCoyCode AND SUPPCODE =:sSuppCode",
        "SELECT * FROM JXSUPP WHERE COYNO =:iCoyCode AND SUPPCODE =:sSuppCode",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND SUPPCODE =:sSuppCode",
        "SELECT * FROM ORDDETAIL WHERE COYCODE =:iCoyCode AND (EXPDATE BETWEEN :dtStart AND :dtStop) ORDER BY EXPDATE",
        "SELECT ORDNUM, BATCHID,EXPDATE,MANDATE FROM ORDDETAIL",
        "SELECT * FROM BARCODES WHERE COYCODE =:iCoyCode ORDER BY BARCODE",
        "SELECT * FROM barcodes WHERE COYCODE =:iCoyCode and barcode =:sMatCode",
        "SELECT * FROM STKTAKE WHERE COYCODE =:iCoyCode ORDER BY MATCODE ASC",
        "SELECT * FROM STKTAKE WHERE COYCODE =:iCoyCode AND UPPER(BARCODE) LIKE UPPER(:sMatCode)",
        "SELECT * FROM STKTAKE WHERE COYCODE  =:iCoyCode",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND NOITEMS >:dNoItems ORDER BY MATCODE",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND NONSTOCK =:iNonStock",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND STKLINE =:sStckLine AND NONSTOCK =:iNonStock AND SUBGROUP =:sSubGroup",
        "SELECT * FROM STKORDER WHERE COYCODE =:sCoyCode",
        "SELECT * FROM ORDDETAIL WHERE ORDNOCOY =:sOrdNoCoy",
        "SELECT * FROM ORDDETAIL WHERE COYCODE =:iCoyCode AND ORDNUM =:sOrdNo",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode ORDER BY MATCODE",
        "SELECT * FROM STKORDER WHERE COYCODE =:sCoyCode ORDER BY SUPPCODE,ORDDATE",
        "SELECT * FROM STKORDER WHERE COYCODE =:sCoyCode ORDER BY ORDDATE",
        "SELECT * FROM STKORDER WHERE COYCODE=:sCoyCode AND UPPER(CLICODE) LIKE UPPER(:sCliCode)",
        "SELECT * FROM SALESDET S, MATERIALS M WHERE S.COYCODE =:iCoyCode AND M.COYCODE =:iCoyCode AND M.SUPPCODE =:sSuppCode AND M.MATCODE = S.MATCODE ORDER BY S.MATCODE",
        "SELECT * FROM STKORDER O, ORDDETAIL D WHERE O.COYCODE =:sCoyCode AND O.ORDERNO =:sOrderNo AND D.ORDNOCOY =:sOrdNoCoy",
        "SELECT * FROM JXSUPP WHERE SUPPCOY =:sSuppCoy",
        "SELECT N.CUSTNUM FROM STKCNTRL C, STKCUST N WHERE C.COYCODE =:iCoyCode AND N.SUPPCODE =:sSuppCode",
        "SELECT BUSCODE FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATCODE =:sMatCode",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND BARCODE =:sBarCode",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND MATCODE =:sBarCode",
        "SELECT * FROM STKITEMS WHERE COYCODE =:iCoyCode AND BARCODE =:sBarCode",
        "SELECT * FROM STKORDER WHERE COYCODE =:sCoyCode AND STATUS <>:iStatus AND SUPPCODE =:sSuppCode",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyNo AND SUPPCODE =:sSuppCode",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND AUTOLOAD =:iAutoload AND ITEMWARN >= NOITEMS AND SUPPCODE <>:sSuppCode AND ITEMWARN <>:dTotOrd AND MATACTIVE =:iActive ORDER BY SUPPCODE",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND SUPPCODE =:sSuppCode AND AUTOLOAD =:iAutoLoad AND NOITEMS <= ITEMWARN AND MATACTIVE =:iActive AND TOTAL_ORD <>:dTotOrd",
        "SELECT * FROM JXACCDET WHERE COYCODE =:sCoyCode",
        "SELECT * FROM JXACCDET WHERE COYCODE =:iCoyCode ORDER BY ACCTCODE DESC",
        "SELECT * FROM JXACCDET WHERE COYCODE =:iCoyCode AND TYPECODE =:sTypeCode",
        "SELECT * FROM JXSUPP S, CREDITORS C, JXNOTES N WHERE S.COYNO =:iCoyCode AND N.SUPPCOY = S.SUPPCOY AND N.INVCODECOY = C.INVSUPCOY ORDER BY S.SUPPCODE",
        "SELECT * FROM creditors c, jxsupp s, jxcrdet d WHERE c.coycode =:iCoyCode AND s.suppcoy = c.suppcoy AND d.invsupcoy = c.invsupcoy",
        "SELECT *  FROM CREDITORS C, JXSUPP S WHERE S.SUPPCOY = :sSuppCoy AND C.SUPPCOY = S.SUPPCOY",
        "SELECT * FROM JXCRDET D WHERE D.INVSUPCOY =:sInvSupCoy ORDER BY D.LINENO",
        "SELECT *  FROM JXCHQDET D, CREDITORS C WHERE C.SUPPCOY = :sSuppCoy AND C.INVOICENO =:sInvoiceNo AND D.INVOICENO = C.INVOICENO AND D.SUPPCOY = C.SUPPCOY ORDER BY D.CHEQUENO",
        "SELECT *  FROM JXNOTES N, CREDITORS C WHERE C.SUPPCOY = :sSuppCoy AND C.INVOICENO =:sInvoiceNo AND N.INVCODECOY = C.INVSUPCOY ORDER BY N.CRDR_DATE",
        "select * from Creditors where COYCODE =:iCoyCode and UPPER(SUPPCODE) LIKE UPPER(:sSuppCode) order by INVOICENO DESC",
        "SELECT * FROM JXREQUISITION WHERE COYCODE =:iCoyCode ORDER BY REQDATE",
        "SELECT * FROM JXREQUISITION WHERE COYCODE=:iCoyCode",
        "SELECT * FROM JXREQUISITION R, JXREQDET D WHERE R.COYCODE =:iCoyCode AND R.REQNO =:sReqNo AND D.REQNOCOY =:sReqNoCoy",
        "SELECT * FROM JXREQUISITION R, JXREQDET D WHERE R.COYCODE =:iCoyCode AND D.REQNOCOY = R.REQNOCOY AND (R.REQDATE BETWEEN :BegDate AND :EndDate)",
        "SELECT * FROM JXREQUISITION R WHERE R.COYCODE =:iCoyCode AND (R.REQDATE BETWEEN :BegDate AND :EndDate)",
        "SELECT * FROM JXREQDET D WHERE D.REQNOCOY =:sReqNoCoy",
        "SELECT * FROM CLIENTS C,CLIWIP W WHERE C.COYCODE =:iCoyCode AND W.CLIENTCOY = C.CLIENTCOY",
        "SELECT * FROM CLIENTS C, CLIWIP W",
        "SELECT * FROM CLIENTS WHERE COYCODE =:iCoyCode",
        "SELECT CLICODE FROM CLIENTS WHERE COYCODE =:iCoyCode AND UPPER(CLICODE) LIKE UPPER(:sCliCode)",
        "SELECT CLICODE, FULLNAME FROM CLIENTS WHERE COYCODE =:iCoyCode AND UPPER(FULLNAME) LIKE UPPER(:sLName)",
        "SELECT * FROM CONTACTS C WHERE C.CLIENTCOY =:sClientCoy ORDER BY C.LASTNAME",
        "SELECT * FROM CONTACTS C WHERE UPPER(C.LASTNAME) LIKE UPPER(:sLName) AND C.CLIENTCOY =:sClientCoy ORDER BY C.LASTNAME",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND matcode =:sBarCode",
        "SELECT * FROM CLIENTS C, CLIJOBS J WHERE C.COYCODE=:iCoyCode",
        "SELECT * FROM CLIENTS C, CLIJOBS J WHERE C.COYCODE=:iCoyCode AND UPPER(C.CLICODE) LIKE UPPER(:clicode) AND J.CLIENTCOY = C.CLIENTCOY",
        "SELECT * FROM CLIENTS C, CLIWIP W WHERE C.COYCODE =:SCoyCode AND C.CLICODE =:sCliCOde AND W.CLIENTCOY = C.CLIENTCOY",
        "SELECT * FROM CLIJOBS WHERE COYCODE =:sCoyCode AND JOBNO =:sJobNo",
        "SELECT EMPFULLNA FROM TIMCODE WHERE COYCODE =:iCoyCode AND EMPCODE =:sEmpCode",
        "SELECT * FROM WZMENU WHERE COYCODE =:iCoyCode AND SERVCODE =:sServCode",
        "SELECT * FROM INVNOTES WHERE COYCODE =:iCoyCode AND DEPTCODE =:sCode",
        "SELECT * FROM WZSERVICE WHERE COYCODE =:iCoyCode AND SERVTYPE =:sServType",
        "SELECT * FROM CLIJOBS WHERE COYCODE =:iCoyCode AND JOBNO =:sJobNo",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode ORDER BY MATDESC",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode ORDER BY SRCHNAME DESC",
        "SELECT * FROM SECLOG ORDER BY ENDATE DESC",
        "SELECT * FROM MATERIALS WHERE COYCODE =:iCoyCode AND STKLINE =:sStkLine AND UPPER(MATCODE) LIKE UPPER(:sMatCode) AND NONSTOCK =:iNonStock AND SUPPCODE =:sSuppCode ORDER BY MATCODE DESC",
    };
    // Picks a value from the parameter's name alone, since the statement does not say what kind it
    // wants. The tests run from special to general, and the first that fits decides.
    auto valueFor = [](const QString& name) -> QVariant {
        const QString lower = name.toLower();
        // Dates go first, as the word may stand anywhere in a name: BegDate, Enddate and sSlipDate
        // all get one. The second test is for names like dtStart and dtStop, which lack the word;
        // its length check comes before name[2] is read.
        if (lower.contains("date") || (name.startsWith("dt") && name.size() > 2 && name[2].isUpper()))
            return QDate(2024, 3, 2);
        // The capital after the i tells a prefix from a word that merely begins with that letter.
        // The length check is needed because one statement has a parameter named just S, where
        // name[1] does not exist.
        if (name.size() > 1 && name[1].isUpper() && name[0] == QLatin1Char('i'))
            return 1;
        // Same rule for fractions: dNetAmt and fSlipno get 0.0. dtStart would not fit here, as its
        // second letter is small; without the date rule above it would end up as text.
        if (name.size() > 1 && name[1].isUpper() && (name[0] == QLatin1Char('d') || name[0] == QLatin1Char('f')))
            return 0.0;
        // Text that can also be read as a number. Some statements compare a number column with an
        // s... parameter, such as SLIPNO =:sSlipNo, and a text like "abc" would make the open fail
        // for its value, not for the statement.
        return QStringLiteral("1");
    };
    // A fixture of its own, apart from the suite's shared one. The connection is declared after it
    // and so is destroyed first, before the fixture whose folder it was opened on.
    DataFixture f;
    f.create();
    Connection db(f.path());
    // Counts the statements that opened. Within this test the name hides the run() function above.
    int run = 0;
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        Query q(db);
        q.setSql(QString::fromUtf8(sql));
        // The names come from the parsed statement, so a parameter added to a statement in the
        // list gets its value with no other change, provided its name follows the prefixes
        // valueFor knows.
        for (const QString& name : q.paramNames())
            q.setParam(name, valueFor(name));
        try {
            // Opening is the whole test; no row is looked at. What the rows should be is the
            // business of the shape cases above.
            q.open();
            ++run;
        } catch (const DataError& e) {
            // Records the error, with the statement's text from the trace, and goes on, so one run
            // lists every statement refused with a DataError instead of stopping at the first.
            ADD_FAILURE() << e.what();
        }
    }
    // Compares the count with the length of the list itself, so no number has to be kept up when
    // statements are added or removed.
    EXPECT_EQ(run, int(std::size(statements)));
}

} // namespace sql_dialect_test
