#pragma once
// A parameterised SQL statement on a Connection and, once open, its rows.
//
//   Query q(db);
//   q.setSql({"SELECT * FROM ORDDETAIL", "WHERE ORDNOCOY =:sOrdNoCoy"});
//   q.setParam("sOrdNoCoy", "12-1");
//   q.open();
//   for (q.first(); !q.eof(); q.next())
//       total += q.field("LINEAMT").asFloat();
//
// Parameters are named in the statement (:name) and matched without regard
// to letter case.  A value is converted to the type of the column it is
// compared with, as the database client did: a number given for a text
// column compares as its digits, text given for a number column as the
// number it reads as, and a date as a date.  Text values lose their
// trailing blanks.
//
// The result of a statement over one table with no SUM/COUNT/MIN/MAX/AVG is
// live: its rows are the table's records, and edit/append/delete/post write
// the record (and its index keys) as Table does.  Whatever the size of the
// result, a row shows the values the table holds when the result moves onto
// it (first, next, prior, last, locate): a small result keeps the values it
// read, and reads a row again when another lane (or another query) has
// changed any row of the table since (the table's change mark,
// Table::changeMark).  The fields of the row the result is on come from one
// reading of the whole row, so they belong together; a change made while
// the result stays on the row shows once it moves there again.  Other results (joins, sums) are read-only copies of the rows.
// An appended row stays at the end of the result, an edited row stays in
// place, until the query is opened again.
#include "data/Dataset.h"
#include "data/sql/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace brindle::data::sql {

class Query : public Dataset {
public:
    // The connection must outlive the query.
    explicit Query(Connection& connection);
    ~Query() override;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Replaces the statement (closing the query); parameter values whose
    // names the new statement also uses are kept.
    void setSql(const QString& sql);
    void setSql(const QStringList& lines);   // joined with line breaks
    QString sql() const;
    // The statement's parameter names as first written, each once.
    QStringList paramNames() const;
    // DataError when the statement has no such parameter.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    // Runs the statement and opens its rows (again, when already open).
    void open();
    // The same, keeping only the first limit rows the statement gives (all
    // of them when limit is 0): the statement stops there, for a caller
    // that needs only the first rows of a search.
    void open(int limit);
    // Runs a statement that gives no rows (ALTER TABLE ...).
    void exec();
    void close();

    bool isLive() const;
    int rowCount() const;
    int rowIndex() const;   // 0-based, -1 when on no row

    // Dataset
    bool isOpen() const override;
    void first() override;
    void last() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool bof() const override;
    int fieldCount() const override;
    QString fieldName(int index) const override;
    int fieldIndex(const QString& name) const override;
    QVariant fieldValue(int index) const override;
    QString fieldText(int index) const override;
    bool canModify() const override { return isLive(); }
    TableState state() const override;
    void append() override;
    void edit() override;
    void post() override;
    void cancel() override;
    void deleteRecord() override;
    void setFieldValue(int index, const QVariant& value) override;
    bool locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options = {}) override;

    // The record number of the current row of a live result (0 when none).
    uint32_t recNo() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace brindle::data::sql
