#pragma once
// The forms' SQL dialect and its translation to SQLite.
//
// The forms write their statements in the database client's dialect for
// FoxPro tables.  Only the shapes the forms use are accepted:
//   SELECT <list> FROM <table> [alias] [, <table> [alias] ...]
//          [WHERE <condition>] [ORDER BY <column> [ASC|DESC], ...]
// where the list is *, alias.*, columns and expressions; conditions combine
// =, <>, <, <=, >, >=, LIKE, BETWEEN ... AND ..., AND, OR, NOT, IS [NOT] NULL
// and parentheses over columns, literals and named parameters (:name); the
// functions are SUM, COUNT, MIN, MAX, AVG, UPPER, LOWER, ROUND and
// CAST(expr AS SQL_type).  And
//   ALTER TABLE <table> ADD [COLUMN] <name> <type> [DEFAULT <literal>] [, ADD ...]
// with the types CHAR(n), VARCHAR(n), NVARCHAR(n), INTEGER, AUTOINC,
// DOUBLE[(p,s)], DATE, LOGICAL and MEMO.
// Anything else (joins written with JOIN, GROUP BY, sub-queries, UPDATE,
// INSERT, DELETE ...) is refused with a DataError that names what is not
// supported.
#include "data/Table.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace brindle::data::sql {

struct TableRef {
    QString name;    // as written
    QString alias;   // as written; empty when none
};

// Where a parameter is compared directly with a column: "COL = :p",
// ":p <> t.COL", "COL BETWEEN :a AND :b", "UPPER(COL) LIKE UPPER(:p)".
// Used to give the parameter the column's type when it is bound.
struct ParamColumn {
    QString qualifier;   // alias or table name; empty when unqualified
    QString column;
};

struct Translation {
    enum class Kind { Select, AlterTable };
    Kind kind = Kind::Select;

    // Select: the SQLite text, parameters written as ?1, ?2 ... in the
    // order of paramNames (lower case, each name once).
    std::string sqlite;
    QStringList paramNames;
    std::vector<ParamColumn> paramColumns;   // per parameter; empty column when unknown
    std::vector<TableRef> tables;            // the FROM list in order
    bool aggregate = false;                  // uses SUM/COUNT/MIN/MAX/AVG
    bool hasOrderBy = false;
    // One table and no aggregate: the last result column is the record
    // number of the row (not part of the statement's own columns).
    bool recnoColumn = false;

    // AlterTable
    QString alterTable;
    std::vector<ColumnDef> addColumns;
};

// The collation of the case-blind comparisons the translation adds: text
// compares as its UPPER compares.  "UPPER(col) = UPPER(:p)" standing as a
// condition of its own is translated as itself joined (AND) with
// "col = ?n COLLATE CASEBLIND", so that the table module, which sees
// conditions on columns only, can answer it through the column's tag
// (DbfModule.h); the connection registers the collation.
inline constexpr const char* caseBlindCollation = "CASEBLIND";

// Translates one statement; DataError with the reason when the statement is
// not one of the dialect's shapes.
Translation translate(const QString& statement);

// The parameter names of a statement as written, each once (letter case
// ignored); empty when the statement cannot be read.
QStringList parameterNames(const QString& statement);

// The SQLite declared type of a column of a table field: it decides how the
// column compares (its affinity) and how a result value is typed.
const char* declaredType(const FieldDesc& field);

} // namespace brindle::data::sql
