// The lines of a read over a range of days, which come through the lines'
// date tag: those of the company's paid dockets dated in the range, below 0
// or paying out, in the order they were written (not in date order), the
// same whether or not the index has the tag yet.
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/DataError.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/DayTotals.h"
#include "pos/SaleRecords.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

using namespace brindle;
using namespace brindle::endofday;

namespace period_day_rows_test {

QDate march(int day) { return QDate(2024, 3, day); }

struct Docket {
    int coy;
    int slip;
    int day;
    const char* saleType;   // empty: not paid
};

const Docket kDockets[] = {
    {1, 11, 3, "CASH"}, {1, 12, 4, "REFUND"}, {1, 13, 4, ""}, {1, 14, 9, "CASH"}, {2, 11, 3, "CASH"},
};

struct Line {
    int coy;
    int slip;
    int day;
    const char* code;
    double net;
    bool deleted;
};

// In the order written: docket 12's first line is dated after its second.
const Line kLines[] = {
    {1, 12, 5, "R1", -4, false},     {1, 11, 3, "EXPENSE", 7.5, false}, {1, 12, 4, "R2", -6, false},
    {1, 11, 3, "ITEM", 5, false},    {1, 13, 4, "UNPAID", -1, false},   {2, 11, 3, "OTHERCOY", -2, false},
    {1, 14, 9, "LATE", -3, false},   {1, 11, 1, "EARLY", -1, false},    {1, 12, 4, "GONE", -9, true},
    {1, 11, 6, "LASTDAY", -0.5, false},
};

struct TableCase {
    const char* name;
    bool oldStructure;   // the lines' index without the SALEDATE tag
};

class PeriodDayRowsTest : public ::testing::TestWithParam<TableCase> {
protected:
    void SetUp() override
    {
        for (const char* file : {"CshSales.dbf", "Receipt.dbf", "JXFloat.dbf"})
            data::createCatalogueTable(dir.path(), *data::schema::findTable(file));
        data::createCatalogueTable(dir.path(), *data::schema::findTable("SalesDet.dbf"), GetParam().oldStructure);
        data::Table headers;
        headers.open(dir.path(), "CshSales.dbf");
        for (const Docket& k : kDockets)
            headers.appendRow([&](data::Table& t) {
                t.field("COYCODE").setInteger(k.coy);
                t.field("SLIPNO").setFloat(k.slip);
                t.field("SLIPCOY").setString(pos::docketKey(k.slip, k.coy));
                t.field("SLIPDATE").setDate(march(k.day));
                t.field("SALETYPE").setString(QString::fromLatin1(k.saleType));
            });
        data::Table lines;
        lines.open(dir.path(), "SalesDet.dbf");
        for (const Line& l : kLines) {
            lines.appendRow([&](data::Table& t) {
                t.field("COYCODE").setInteger(l.coy);
                t.field("SLIPNO").setInteger(l.slip);
                t.field("SLIPCOY").setString(pos::docketKey(l.slip, l.coy));
                t.field("SALEDATE").setDate(march(l.day));
                t.field("MATCODE").setString(QString::fromLatin1(l.code));
                t.field("NETPRICE").setFloat(l.net);
            });
            if (l.deleted)
                lines.deleteRecord();
        }
    }

    QTemporaryDir dir;
};

TEST_P(PeriodDayRowsTest, TheRangesLinesOfPaidDocketsInTheOrderWritten)
{
    {
        data::Table t;
        t.open(dir.path(), "SalesDet.dbf");
        bool tagged = true;
        try {
            t.setOrder("SALEDATE");
        } catch (const data::DataError&) {
            tagged = false;
        }
        ASSERT_EQ(tagged, !GetParam().oldStructure) << "the fixture does not read the path it names";
    }
    data::sql::Connection db(dir.path());
    const DayRows rows = readDayRows(db, 1, DayRange::everything(PaymentPeriod::between(march(2), march(6))));
    ASSERT_EQ(rows.dockets.size(), 2u);   // 11 and 12: 13 is not paid, 14 is after the range
    QStringList got;
    for (const DayLine& l : rows.lines)
        got << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(l.slipCoy)
                   .arg(l.slipNo)
                   .arg(l.saleDate.day())
                   .arg(l.matCode)
                   .arg(l.netPrice);
    EXPECT_EQ(got, QStringList({"11-1 11 3 EXPENSE 7.5", "11-1 11 6 LASTDAY -0.5", "12-1 12 5 R1 -4",
                                "12-1 12 4 R2 -6"}));
    // The lines statement of the read, run as it stands, gives the same
    // lines of those dockets.
    const QSet<QString> paid = {rows.dockets[0].slipCoy, rows.dockets[1].slipCoy};
    QStringList stated;
    data::sql::Query q(db);
    for (const DayStatement& s : dayStatements(1, rows.range))
        if (s.name == QLatin1String("lines")) {
            openStatement(q, s);
            for (q.first(); !q.eof(); q.next())
                if (paid.contains(q.field("SLIPCOY").asString().trimmed()))
                    stated << q.field("MATCODE").asString().trimmed();
            q.close();
        }
    QStringList codes;
    for (const DayLine& l : rows.lines)
        codes << l.matCode;
    stated.sort();
    codes.sort();
    EXPECT_EQ(codes, stated);
}

INSTANTIATE_TEST_SUITE_P(Tables, PeriodDayRowsTest,
                         ::testing::Values(TableCase{"WithTheDateTag", false}, TableCase{"BeforeTheUpgrade", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace period_day_rows_test
