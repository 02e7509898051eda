// Every catalogued table of a new data folder through the SQL layer: its
// SQL name finds it, SELECT * gives its columns in file order, and a row put
// in through the dataset API is found again by a parameterised condition on
// each column its index tags name.
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "support/DataFixture.h"

#include <gtest/gtest.h>

using namespace brindle::data;
using brindle::testing::DataFixture;

namespace {

QVariant sample(const schema::ColumnDef& c)
{
    if (c.kind == schema::ColumnKind::WideText)
        return QString::fromUtf8("Ключ 鍵").left(c.width);
    switch (c.type) {
    case 'C': case 'V': return QString("K9-1xyz").left(c.width);
    case 'N': return c.decimals ? 3.25 : 3.0;
    case 'I': return 17;
    case 'B': return 2.5;
    case 'D': return QDate(2025, 12, 31);
    case 'L': return true;
    default: return {};
    }
}

} // namespace

TEST(DataFolderSql, EveryTableAnswersSelectByItsSqlName)
{
    DataFixture f;
    f.create();
    sql::Connection db(f.path());
    for (const auto& t : schema::catalogue()) {
        SCOPED_TRACE(t.fileName);
        {
            Table table;
            table.open(f.path(), QString::fromStdString(t.fileName), OpenMode::Shared);
            table.append();
            for (const auto& c : t.columns)
                if (!c.autoinc)
                    table.field(QString::fromStdString(c.name)).setValue(sample(c));
            table.post();
        }
        sql::Query q(db);
        q.setSql("SELECT * FROM " + QString::fromStdString(t.sqlName()).toLower());
        q.open();
        ASSERT_EQ(q.fieldCount(), int(t.columns.size()));
        for (int i = 0; i < q.fieldCount(); ++i)
            EXPECT_EQ(q.fieldName(i).toUpper().toStdString(), QString::fromStdString(t.columns[size_t(i)].name).toUpper().toStdString());
        EXPECT_EQ(q.rowCount(), 1);
        q.close();

        for (const auto& tag : t.tags) {
            const schema::ColumnDef* c = t.findColumn(tag.expression);
            ASSERT_NE(c, nullptr);
            sql::Query w(db);
            w.setSql({"SELECT * FROM " + QString::fromStdString(t.sqlName()),
                      "WHERE " + QString::fromStdString(tag.expression) + " =:v"});
            w.setParam("v", c->autoinc ? QVariant(1) : sample(*c));
            w.open();
            EXPECT_EQ(w.rowCount(), 1) << tag.name;
        }
    }
}
