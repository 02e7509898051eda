#pragma once
// Shared set-up of the SQL benchmarks: the docket-line table SALESDET with
// its SLIPCOY and COYCODE tags in our table format, and the same rows in a
// native SQLite table with indexes on the same columns.
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"

#include <QDate>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sqlbench {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

constexpr int kLinesPerDocket = 4;

inline int companyOf(int row) { return 1 + row % 3; }
inline int slipOf(int row) { return 100000 + row / kLinesPerDocket; }
inline QString slipKey(int row) { return QString("%1-%2").arg(slipOf(row)).arg(companyOf(row / kLinesPerDocket * kLinesPerDocket)); }
inline double netOf(int row) { return (row % 1000) / 4.0; }
inline QString codeOf(int row) { return QString("ITEM%1").arg(row % 5000); }
inline QDate dateOf(int row) { return QDate(2024, 1, 1).addDays(row / 3000); }
// A long description on every tenth line, as the Unicode column holds it.
inline QString fdescOf(int row) { return row % 10 == 0 ? QString::fromUtf8("Caf\xc3\xa9 special %1").arg(row) : QString(); }

inline void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Writes `rows` docket lines into <folder>/SalesDet.dbf (with its index) and
// into the SQLite database file <folder>/native.db; returns the database.
inline sqlite3* build(const QString& folder, int rows)
{
    using namespace brindle::data;
    createTable(folder, "SalesDet",
                {ColumnDef::integer("COYCODE"), ColumnDef::character("LINKCODE", 10), ColumnDef::character("SLIPCOY", 20),
                 ColumnDef::integer("SLIPNO"), ColumnDef::character("MATCODE", 25),
                 ColumnDef::character("SALEDESC", 60), ColumnDef::doubleValue("NETPRICE", 2),
                 ColumnDef::doubleValue("NOITEMS", 2), ColumnDef::date("SALEDATE"), ColumnDef::nvarchar("FDESC", 250)});
    {
        Table t;
        t.open(folder, "SalesDet", OpenMode::Exclusive);
        for (int i = 0; i < rows; ++i) {
            t.append();
            t.field("COYCODE").setInteger(companyOf(i / kLinesPerDocket * kLinesPerDocket));
            t.field("SLIPCOY").setString(slipKey(i));
            t.field("SLIPNO").setInteger(slipOf(i));
            t.field("MATCODE").setString(codeOf(i));
            t.field("SALEDESC").setString(QString("Description of %1").arg(codeOf(i)));
            t.field("NETPRICE").setFloat(netOf(i));
            t.field("NOITEMS").setFloat(1 + i % 5);
            t.field("SALEDATE").setDate(dateOf(i));
            t.field("FDESC").setString(fdescOf(i));
            t.post();
        }
    }
    cdx::reindexTable(folder, "SalesDet", {"SLIPCOY", "COYCODE"});

    sqlite3* db = nullptr;
    check(sqlite3_open((folder + "/native.db").toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db,
                       "CREATE TABLE salesdet(coycode INTEGER, linkcode TEXT, slipcoy TEXT, slipno INTEGER,"
                       " matcode TEXT, saledesc TEXT, netprice REAL, noitems REAL, saledate TEXT, fdesc TEXT)",
                       nullptr, nullptr, nullptr),
          db, "create");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO salesdet VALUES(?, '', ?, ?, ?, ?, ?, ?, ?, ?)", -1, &ins, nullptr), db,
          "prepare");
    for (int i = 0; i < rows; ++i) {
        const QByteArray key = slipKey(i).toUtf8(), code = codeOf(i).toUtf8(),
                         desc = QString("Description of %1").arg(codeOf(i)).toUtf8(),
                         date = dateOf(i).toString(Qt::ISODate).toUtf8(), fdesc = fdescOf(i).toUtf8();
        sqlite3_bind_int(ins, 1, companyOf(i / kLinesPerDocket * kLinesPerDocket));
        sqlite3_bind_text(ins, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 3, slipOf(i));
        sqlite3_bind_text(ins, 4, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, desc.constData(), int(desc.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 6, netOf(i));
        sqlite3_bind_double(ins, 7, 1 + i % 5);
        sqlite3_bind_text(ins, 8, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 9, fdesc.constData(), int(fdesc.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(ins), db, "insert");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    check(sqlite3_exec(db, "CREATE INDEX sd_slipcoy ON salesdet(slipcoy); CREATE INDEX sd_coycode ON salesdet(coycode)",
                       nullptr, nullptr, nullptr),
          db, "index");
    return db;
}

} // namespace sqlbench
