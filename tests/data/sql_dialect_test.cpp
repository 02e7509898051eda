// The statement shapes the forms run, each against a small fixture with the
// rows it must give, and statements outside the dialect with their errors.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "support/DataFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace brindle::data;
using namespace brindle::data::sql;
using brindle::testing::DataFixture;

namespace {

QDate day(int d) { return QDate(2024, 3, d); }

class SqlDialectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixture_ = new DataFixture;
        DataFixture& f = *fixture_;
        f.create();
        auto header = [&](int coy, double slip, int date, double net, double tendered, double cashin,
                          const char* type, const char* cashier, int banked, const char* link) {
            return f.insert("CshSales.dbf", {{"COYCODE", coy}, {"SLIPNO", slip},
                                             {"SLIPCOY", QString("%1-%2").arg(slip).arg(coy)},
                                             {"SLIPDATE", day(date)}, {"NETAMT", net}, {"TENDERED", tendered},
                                             {"CASHIN", cashin}, {"SALETYPE", type}, {"CASHIER", cashier},
                                             {"BANKED", banked}, {"LINKCODE", link}});
        };
        header(1, 101, 1, 10.00, 10.00, 10.00, "Cash", "7", 0, "");
        header(1, 102, 2, 25.50, 20.00, 0.00, "EFTPOS", "8", 0, "HOLD");
        header(1, 103, 5, -5.00, -5.00, -5.00, "Refund", "7", 1, "");
        header(2, 104, 2, 99.00, 99.00, 99.00, "CASH", "9", 0, "");
        const uint32_t gone = header(1, 105, 2, 12.40, 12.40, 2.40, "Cash/EFTPOS", "7", 0, "");
        {
            Table t;
            t.open(f.path(), "CshSales");
            t.goTo(gone);
            t.deleteRecord();
        }
        auto line = [&](int coy, int slip, const char* code, const char* desc, double net, double qty, int date) {
            f.insert("SalesDet.dbf", {{"COYCODE", coy}, {"SLIPCOY", QString("%1-%2").arg(slip).arg(coy)},
                                      {"SLIPNO", slip}, {"MATCODE", code}, {"SALEDESC", desc}, {"NETPRICE", net},
                                      {"NOITEMS", qty}, {"SALEDATE", day(date)}});
        };
        line(1, 101, "ABC", "Apple", 4.00, 2, 1);
        line(1, 101, "XYZ", "Banana split", 6.00, 1, 1);
        line(1, 102, "ABC", "Apple", 25.50, 1, 2);
        line(1, 103, "ABC", "Apple", -5.00, 1, 5);
        line(2, 104, "PAYMENT", "Pay out", 99.00, 1, 2);
        line(1, 102, "PAYMENT", "Pay out", -3.25, 1, 2);
        f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPCOY", "106-1"}, {"SLIPNO", 106}, {"MATCODE", "CRB"},
                                  {"SALEDESC", QString::fromUtf8("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e")},
                                  {"fdesc", QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac dessert")},
                                  {"NETPRICE", 8.0}, {"SALEDATE", day(6)}});
        f.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "101"}, {"RECDATE", day(1)}, {"COUPON", 0.0},
                                 {"EFTPOS", 0.0}});
        f.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "102"}, {"RECDATE", day(2)}, {"COUPON", 2.5},
                                 {"EFTPOS", 20.0}});
        f.insert("Receipt.dbf", {{"COYCODE", "2"}, {"RECEIPTNO", "104"}, {"RECDATE", day(2)}, {"COUPON", 1.0}});
        auto item = [&](const char* code, const char* desc, double price, double onHand, double warn,
                        const char* line) {
            f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", code}, {"MATDESC", desc}, {"MATPRICE", price},
                                       {"NOITEMS", onHand}, {"ITEMWARN", warn}, {"STKLINE", line},
                                       {"MATCODECOY", QString("%1-1").arg(code)}});
        };
        item("ABC", "Apple pie", 2.00, 5, 10, "FRUIT");
        item("XYZ", "Banana split", 6.00, 20, 3, "DESSERT");
        item("abd", QString::fromUtf8("\xc3\xa9" "clair").toUtf8().constData(), 3.50, 0, 0, "FRUIT");
    }

    static void TearDownTestSuite()
    {
        delete fixture_;
        fixture_ = nullptr;
    }

    static DataFixture* fixture_;
};

DataFixture* SqlDialectTest::fixture_ = nullptr;

struct ShapeCase {
    const char* shape;
    const char* sql;
    std::vector<std::pair<const char*, QVariant>> params;
    QStringList columns;   // printed per row, "|" between them
    QStringList rows;
};

QStringList run(Connection& db, const ShapeCase& c)
{
    Query q(db);
    q.setSql(QString::fromUtf8(c.sql));
    for (const auto& [name, value] : c.params)
        q.setParam(name, value);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (const QString& col : c.columns) {
            bool isIndex = false;
            const int i = col.toInt(&isIndex);
            values << (isIndex ? q.field(i).asString() : q.field(col).asString());
        }
        out << values.join('|');
    }
    return out;
}

TEST_F(SqlDialectTest, StatementShapesGiveTheirRows)
{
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
        {"CAST to the other SQL_ types",
         "SELECT CAST(RECEIPTNO AS SQL_INTEGER) + 1, CAST(RECEIPTNO AS SQL_DOUBLE) / 2, CAST(RECEIPTNO AS SQL_NUMERIC), "
         "CAST(RECDATE AS SQL_DATE), CAST(RECDATE AS SQL_TIMESTAMP), CAST(BANKED AS SQL_BIT) FROM RECEIPT "
         "WHERE RECEIPTNO =:n",
         {{"n", 101}}, {"0", "1", "2", "3", "4", "5"}, {"102|50.5|101|2024-03-01|2024-03-01 00:00:00|0"}},
    };
    Connection db(fixture_->path());
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(run(db, c), c.rows);
    }
}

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
        Query q(db);
        q.setSql(QString::fromUtf8(sql));
        try {
            if (QString::fromUtf8(sql).startsWith("ALTER"))
                q.exec();
            else
                q.open();
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(words), Qt::CaseInsensitive)) << e.what();
        }
        EXPECT_FALSE(q.isOpen());
    }
}

TEST_F(SqlDialectTest, ParametersNeedValuesAndKnownNames)
{
    Connection db(fixture_->path());
    Query q(db);
    q.setSql("SELECT * FROM CSHSALES WHERE COYCODE =:iCoyCode AND SLIPNO =:dSlip");
    EXPECT_EQ(q.paramNames(), QStringList({"iCoyCode", "dSlip"}));
    EXPECT_THROW(q.setParam("iNoSuch", 1), DataError);
    q.setParam("ICOYCODE", 1);
    EXPECT_THROW(q.open(), DataError);   // :dSlip has no value
    q.setParam("dslip", "not a number");
    EXPECT_THROW(q.open(), DataError);
    q.setParam("dSlip", "102");
    q.open();
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.field("SALETYPE").asString(), "EFTPOS");
    EXPECT_EQ(q.field("SLIPDATE").asDate(), day(2));
    EXPECT_DOUBLE_EQ(q.field("NETAMT").asFloat(), 25.5);
}

} // namespace
