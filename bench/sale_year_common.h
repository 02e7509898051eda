#pragma once
// Shared pieces of the benchmarks over a year of sales (endofday_bench,
// housekeeping_bench, item_sales_bench, line_stats_bench): SQLite checks and
// statements, native tables with the columns of a sale record
// (pos/SaleColumns.h), and the index tags the catalogue gives a table.
#include "data/catalogue/Catalogue.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace saleyear {

inline void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

inline void exec(sqlite3* db, const QString& sql)
{
    check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db, "exec");
}

// Prepares a statement (its lines and named parameters, as the reports
// hold them) natively and binds its parameters; dates are bound as ISO text.
template <typename Statement>
sqlite3_stmt* prepareNativeStatement(sqlite3* db, const Statement& s)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, s.lines.join('\n').toUtf8().constData(), -1, &st, nullptr), db, "prepare");
    for (const auto& [name, value] : s.params) {
        const int i = sqlite3_bind_parameter_index(st, (":" + name).toUtf8().constData());
        if (i == 0)
            continue;
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QString) {
            const QByteArray b = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate).toUtf8()
                                                                   : value.toString().toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_double(st, i, value.toDouble());
        }
    }
    return st;
}

// Runs a statement natively (see prepareNativeStatement); calls row for each
// row.
template <typename Statement, typename Row>
void runNativeStatement(sqlite3* db, const Statement& s, Row&& row)
{
    sqlite3_stmt* st = prepareNativeStatement(db, s);
    while (sqlite3_step(st) == SQLITE_ROW)
        row(st);
    sqlite3_finalize(st);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The tags the catalogue gives a table.
inline QStringList tagsOf(const QString& file)
{
    QStringList tags;
    for (const auto& t : brindle::data::schema::findTable(file.toStdString())->tags)
        tags << QString::fromStdString(t.name);
    return tags;
}

// A native table and the file whose catalogue tags it copies.
struct NativeTable {
    const char* table;
    const char* file;
};

// Gives each native table an index on each column its file has a catalogue
// tag on (only on `columns` when given).
inline void indexLikeTags(sqlite3* db, std::initializer_list<NativeTable> natives, const QStringList& columns = {})
{
    for (const auto& [table, file] : natives)
        for (const QString& tag : tagsOf(QString::fromLatin1(file)))
            if (columns.isEmpty() || columns.contains(tag))
                exec(db, QStringLiteral("CREATE INDEX %1_%2 ON %1(%2)").arg(QLatin1String(table), tag));
}

// "COYCODE INTEGER, LINKCODE TEXT, ..." of a record's columns.
template <typename Visit>
QString nativeColumns(Visit&& columns)
{
    QStringList cols;
    columns([&](const char* name, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        const char* type = std::is_same_v<T, QString> || std::is_same_v<T, QDate> ? "TEXT"
                           : std::is_floating_point_v<T>                            ? "REAL"
                                                                                    : "INTEGER";
        cols << QStringLiteral("%1 %2").arg(QString::fromLatin1(name), QString::fromLatin1(type));
    });
    return cols.join(", ");
}

// How many columns a record has.
template <typename Visit>
int columnCount(Visit&& columns)
{
    int n = 0;
    columns([&](const char*, const auto&) { ++n; });
    return n;
}

// Binds a record's columns to the statement's parameters in their order.
template <typename Visit>
void bindRow(sqlite3_stmt* s, Visit&& columns)
{
    int i = 0;
    columns([&](const char*, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        ++i;
        if constexpr (std::is_same_v<T, QString>) {
            const QByteArray b = field.toUtf8();
            sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else if constexpr (std::is_same_v<T, QDate>) {
            const QByteArray b = field.toString(Qt::ISODate).toUtf8();
            sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else if constexpr (std::is_floating_point_v<T>) {
            sqlite3_bind_double(s, i, double(field));
        } else {
            sqlite3_bind_int64(s, i, sqlite3_int64(field));
        }
    });
}

inline sqlite3_stmt* prepareInsert(sqlite3* db, const char* table, int columns)
{
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES(%2)").arg(QLatin1String(table), marks.join(",")).toUtf8();
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr), db, "prepare insert");
    return s;
}

inline void step(sqlite3* db, sqlite3_stmt* s)
{
    check(sqlite3_step(s), db, "insert");
    sqlite3_reset(s);
}

} // namespace saleyear
