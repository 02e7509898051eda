// Fuzzes the SQL dialect: the input is one statement, translated and, when
// it is a SELECT, run through a connection on a folder with two small
// tables, every parameter bound to 1.  A DataError is an accepted outcome;
// crashes, sanitizer reports, hangs and a statement that changes a table
// are not.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace brindle::data;

namespace {

struct Folder {
    QTemporaryDir dir{QDir::tempPath() + "/sql-fuzz-XXXXXX"};
    std::unique_ptr<sql::Connection> db;

    Folder()
    {
        const QString path = dir.path();
        createTable(path, "Lines", {ColumnDef::integer("COYCODE"), ColumnDef::character("SLIPCOY", 20),
                                    ColumnDef::doubleValue("NETPRICE", 2), ColumnDef::date("SALEDATE"),
                                    ColumnDef::nvarchar("FDESC", 50)});
        createTable(path, "Heads", {ColumnDef::character("SLIPCOY", 20), ColumnDef::character("CASHIER", 10)});
        Table t;
        t.open(path, "Lines");
        for (int i = 0; i < 5; ++i) {
            t.append();
            t.field("COYCODE").setInteger(i % 2);
            t.field("SLIPCOY").setString(QString("%1-1").arg(i));
            t.field("NETPRICE").setFloat(i * 1.5);
            t.field("SALEDATE").setDate(QDate(2024, 1, 1 + i));
            t.post();
        }
        db = std::make_unique<sql::Connection>(path);
    }
};

Folder& folder()
{
    static Folder f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "sql_dialect_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    Folder& f = folder();
    const QString statement = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (statement.trimmed().startsWith("ALTER", Qt::CaseInsensitive))
        return 0;   // structure changes would change the fixture
    try {
        sql::Query q(*f.db);
        q.setSql(statement);
        for (const QString& p : q.paramNames())
            q.setParam(p, 1);
        q.open();
        for (q.first(); !q.eof(); q.next())
            for (int i = 0; i < q.fieldCount(); ++i)
                (void)q.field(i).asString();
    } catch (const DataError&) {
    }
    Table t;
    t.open(f.dir.path(), "Lines");
    if (t.recordCount() != 5)
        std::abort();   // a query must never add rows
    return 0;
}
