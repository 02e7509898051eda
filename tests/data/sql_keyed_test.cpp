// One docket's lines through SQL, as the docket screens ask for them: the
// lines a tag lists one after another are read together, and each statement
// reads them afresh.
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brindle::data;
using namespace brindle::data::sql;

namespace {

QStringList lineCodes(Query& q, const QString& key)
{
    q.setParam("s", key);
    q.open();
    QStringList codes;
    for (q.first(); !q.eof(); q.next())
        codes << q.field("MATCODE").asString() + "=" + QString::number(q.field("NETPRICE").asFloat());
    return codes;
}

} // namespace

TEST(SqlKeyedTest, OneDocketsLinesComeWholeAndAsTheTableNowHoldsThem)
{
    QTemporaryDir dir;
    createTable(dir.path(), "SalesDet", {ColumnDef::character("SLIPCOY", 20), ColumnDef::character("MATCODE", 25),
                                         ColumnDef::doubleValue("NETPRICE", 2)});
    {
        Table t;
        t.open(dir.path(), "SalesDet", OpenMode::Exclusive);
        // Dockets of 1 to 5 lines, appended together; docket 7's lines are
        // split by another docket's, and "12-1" is the start of "12-10".
        auto line = [&](const QString& key, int i) {
            t.append();
            t.field("SLIPCOY").setString(key);
            t.field("MATCODE").setString(QString("%1/%2").arg(key).arg(i));
            t.field("NETPRICE").setFloat(i);
            t.post();
        };
        for (int d = 1; d <= 40; ++d)
            for (int i = 0; i < 1 + d % 5; ++i)
                line(QString("%1-1").arg(d), i);
        line("7-1", 9);
        line("12-10", 0);
        line("7-1", 10);
    }
    cdx::reindexTable(dir.path(), "SalesDet", {"SLIPCOY"});

    Connection db(dir.path());
    Query q(db);
    q.setSql("SELECT * FROM SALESDET WHERE SLIPCOY = :s");
    EXPECT_EQ(lineCodes(q, "3-1"), (QStringList{"3-1/0=0", "3-1/1=1", "3-1/2=2", "3-1/3=3"}));
    db.resetRecordsRead();
    EXPECT_EQ(lineCodes(q, "7-1"), (QStringList{"7-1/0=0", "7-1/1=1", "7-1/2=2", "7-1/9=9", "7-1/10=10"}));
    EXPECT_EQ(db.recordsRead(), 5u) << "read through the SLIPCOY tag";
    EXPECT_EQ(lineCodes(q, "12-1"), (QStringList{"12-1/0=0", "12-1/1=1", "12-1/2=2"}));
    EXPECT_EQ(lineCodes(q, "41-1"), QStringList{});

    // Another lane changes one line and deletes another of docket 3; the
    // query, still open, reads them as they now are.
    {
        Table t;
        t.open(dir.path(), "SalesDet");
        ASSERT_TRUE(t.locate({"MATCODE"}, {"3-1/1"}));
        t.edit();
        t.field("NETPRICE").setFloat(99);
        t.post();
        ASSERT_TRUE(t.locate({"MATCODE"}, {"3-1/2"}));
        t.deleteRecord();
    }
    EXPECT_EQ(lineCodes(q, "3-1"), (QStringList{"3-1/0=0", "3-1/1=99", "3-1/3=3"}));
    EXPECT_EQ(lineCodes(q, "4-1").size(), 5);
}
