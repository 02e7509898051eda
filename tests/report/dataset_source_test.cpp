#include "data/Table.h"
#include "report/ReportLayout.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "report/DatasetSource.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::report;

namespace {

// A small docket table with one deleted row, which a report must not print.
void makeDockets(const QString& folder)
{
    data::createTable(folder, "Dockets", {data::ColumnDef::character("CASHIER", 10),
                                          data::ColumnDef::doubleValue("NETAMT", 2)});
    data::Table t;
    t.open(folder, "Dockets");
    const std::vector<std::pair<QString, double>> rows = {{"Anna", 12.5}, {"Ben", 4.0}, {"Cleo", 7.25}};
    for (const auto& [who, amount] : rows) {
        t.append();
        t.field("CASHIER").setString(who);
        t.field("NETAMT").setFloat(amount);
        t.post();
    }
    t.first();
    t.next();
    t.deleteRecord();  // Ben
}

}  // namespace

TEST(TableDataSource, ReportPrintsTheVisibleRowsOfATable)
{
    QTemporaryDir dir;
    makeDockets(dir.path());
    data::Table t;
    t.open(dir.path(), "dockets");

    auto source = std::make_shared<TableDataSource>(t);
    EXPECT_EQ(source->fieldNames(), (QStringList{"CASHIER", "NETAMT"}));

    Report r;
    r.page = PageSetup::of(Paper::A4Portrait);
    r.detail.source = source;
    r.detail.band.heightMm = 6;
    r.detail.band.add(Item::dataField("who", {0, 0, 40, 5}, "cashier"));
    r.detail.band.add(Item::dataField("amt", {50, 0, 30, 5}, "NETAMT", "0.00"));
    const PageList pages = layoutReport(r);

    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.pages[0].texts("who"), (QStringList{"Anna", "Cleo"}));
    EXPECT_EQ(pages.pages[0].texts("amt"), (QStringList{"12.50", "7.25"}));
}

TEST(TableDataSource, EmptyTableIsAtEofAndUnknownFieldsAreInvalid)
{
    QTemporaryDir dir;
    data::createTable(dir.path(), "Empty", {data::ColumnDef::character("CODE", 5)});
    data::Table t;
    t.open(dir.path(), "Empty");
    TableDataSource source(t);
    source.first();
    EXPECT_TRUE(source.eof());
    EXPECT_FALSE(source.value("CODE").isValid());
    EXPECT_FALSE(source.value("NOSUCH").isValid());
}

TEST(DatasetSource, ReportPrintsTheRowsOfAParameterisedQuery)
{
    QTemporaryDir dir;
    makeDockets(dir.path());
    data::sql::Connection connection(dir.path());
    data::sql::Query q(connection);
    q.setSql("SELECT CASHIER, NETAMT FROM dockets WHERE NETAMT > :dMin ORDER BY NETAMT ASC");
    q.setParam("dmin", 3);
    q.open();

    Report r;
    r.page = PageSetup::of(Paper::A4Portrait);
    r.detail.source = std::make_shared<DatasetSource>(q);
    r.detail.band.heightMm = 6;
    r.detail.band.add(Item::dataField("who", {0, 0, 40, 5}, "CASHIER"));
    const PageList pages = layoutReport(r);

    ASSERT_EQ(pages.pageCount(), 1);
    // Ben's row would qualify but is deleted; the others come smallest first.
    EXPECT_EQ(pages.pages[0].texts("who"), (QStringList{"Cleo", "Anna"}));
}
