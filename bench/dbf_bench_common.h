#pragma once
// Shared set-up of the table benchmarks: a docket-line table as the sale
// screen writes it, in our table format and in SQLite.
#include "data/Table.h"

#include <QDate>
#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline std::vector<brindle::data::ColumnDef> salesLineColumns()
{
    using brindle::data::ColumnDef;
    return {ColumnDef::integer("COYCODE"), ColumnDef::numeric("SLIPNO", 12, 0), ColumnDef::character("MATCODE", 20),
        ColumnDef::character("SALEDESC", 60), ColumnDef::numeric("NETPRICE", 12, 2), ColumnDef::numeric("NOITEMS", 10, 3),
        ColumnDef::numeric("UNITPRICE", 12, 2), ColumnDef::character("CLICODE", 25), ColumnDef::numeric("CASHOUT", 12, 2),
        ColumnDef::character("LINKCODE", 10), ColumnDef::date("SALEDATE"), ColumnDef::autoInc("TRANCOUNT")};
}

struct SalesLine {
    int coy;
    double slip;
    QString matcode;
    QString desc;
    double net;
    double qty;
    double unit;
    QString client;
    double cashout;
    QString link;
    QDate date;
};

inline SalesLine makeLine(int i)
{
    SalesLine l;
    l.coy = 1 + i % 3;
    l.slip = 100000 + i / 4;
    l.matcode = QString("ITEM%1").arg(i % 5000);
    l.desc = QString("Description of item %1 sold at the counter").arg(i % 5000);
    l.qty = 1 + i % 7;
    l.unit = 0.5 + (i % 1000) / 4.0;
    l.net = l.qty * l.unit;
    l.client = (i % 10 == 0) ? QString("CLIENT%1").arg(i % 300) : QString();
    l.cashout = (i % 50 == 0) ? 20.0 : 0.0;
    l.link = (i % 4 == 0) ? QString("KITCH") : QString();
    l.date = QDate(2024, 1, 1).addDays(i / 3000);
    return l;
}

inline void fill(brindle::data::Table& t, const SalesLine& l)
{
    t.field("COYCODE").setInteger(l.coy);
    t.field("SLIPNO").setFloat(l.slip);
    t.field("MATCODE").setString(l.matcode);
    t.field("SALEDESC").setString(l.desc);
    t.field("NETPRICE").setFloat(l.net);
    t.field("NOITEMS").setFloat(l.qty);
    t.field("UNITPRICE").setFloat(l.unit);
    t.field("CLICODE").setString(l.client);
    t.field("CASHOUT").setFloat(l.cashout);
    t.field("LINKCODE").setString(l.link);
    t.field("SALEDATE").setDate(l.date);
}

inline const char* kSqliteSchema =
    "CREATE TABLE salesdet (coycode INTEGER, slipno REAL, matcode TEXT, saledesc TEXT, netprice REAL,"
    " noitems REAL, unitprice REAL, clicode TEXT, cashout REAL, linkcode TEXT, saledate INTEGER,"
    " trancount INTEGER PRIMARY KEY AUTOINCREMENT)";
inline const char* kSqliteInsert =
    "INSERT INTO salesdet (coycode, slipno, matcode, saledesc, netprice, noitems, unitprice, clicode, cashout,"
    " linkcode, saledate) VALUES (?,?,?,?,?,?,?,?,?,?,?)";

inline void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

inline void bindLine(sqlite3_stmt* st, const SalesLine& l)
{
    const QByteArray m = l.matcode.toUtf8(), d = l.desc.toUtf8(), c = l.client.toUtf8(), k = l.link.toUtf8();
    sqlite3_bind_int(st, 1, l.coy);
    sqlite3_bind_double(st, 2, l.slip);
    sqlite3_bind_text(st, 3, m.constData(), int(m.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, d.constData(), int(d.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 5, l.net);
    sqlite3_bind_double(st, 6, l.qty);
    sqlite3_bind_double(st, 7, l.unit);
    sqlite3_bind_text(st, 8, c.constData(), int(c.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 9, l.cashout);
    sqlite3_bind_text(st, 10, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 11, l.date.toJulianDay());
}

} // namespace bench
