#pragma once
// For the .cpp files of purchasing and payables only: each record type lists its columns
// once, in a function that hands every column to a visitor, and reading and
// writing a row walk that one list.
//
//   const auto orderColumns = [](auto& o, auto&& v) { v("ORDERNO", o.orderNo); ... };
//   SupplierOrder order = readRow<SupplierOrder>(table, orderColumns);   // from the current row
//   orderColumns(order, ColumnWriter{table});    // into the row in edit or append
//
// Columns an older table lacks read as 0 or empty and are not written.  A
// qint64 member is an amount in cents: the column's floating value is
// rounded to cents when read (pos/Money.h) and written back as dollars.
#include "data/Table.h"
#include "pos/Money.h"

#include <QDate>
#include <QString>

#include <utility>

namespace brindle::purchasing::detail {

struct ColumnReader {
    const data::Table& t;
    int at(const char* name) const { return t.fieldIndex(QLatin1String(name)); }
    void operator()(const char* name, QString& v) const
    {
        const int i = at(name);
        v = i >= 0 ? t.field(i).asString() : QString();
    }
    void operator()(const char* name, double& v) const
    {
        const int i = at(name);
        v = i >= 0 ? t.field(i).asFloat() : 0.0;
    }
    void operator()(const char* name, int& v) const
    {
        const int i = at(name);
        v = i >= 0 ? int(t.field(i).asInteger()) : 0;
    }
    void operator()(const char* name, qint64& cents) const
    {
        const int i = at(name);
        cents = i >= 0 ? pos::Money::cents(t.field(i).asFloat()) : 0;
    }
    void operator()(const char* name, QDate& v) const
    {
        const int i = at(name);
        v = i >= 0 ? t.field(i).asDate() : QDate();
    }
};

struct ColumnWriter {
    data::Table& t;
    int at(const char* name) const { return t.fieldIndex(QLatin1String(name)); }
    void operator()(const char* name, const QString& v) const
    {
        if (const int i = at(name); i >= 0)
            t.field(i).setString(v);
    }
    void operator()(const char* name, double v) const
    {
        if (const int i = at(name); i >= 0)
            t.field(i).setFloat(v);
    }
    void operator()(const char* name, int v) const
    {
        if (const int i = at(name); i >= 0)
            t.field(i).setInteger(v);
    }
    void operator()(const char* name, qint64 cents) const
    {
        if (const int i = at(name); i >= 0)
            t.field(i).setFloat(pos::Money::dollars(cents));
    }
    void operator()(const char* name, const QDate& v) const
    {
        if (const int i = at(name); i >= 0)
            t.field(i).setDate(v);
    }
};

// A record read from the table's current row: its record number and the
// columns its list names (columns(record, visitor)).
template <class R, class Columns>
R readRow(const data::Table& t, Columns columns)
{
    R r;
    r.recNo = t.recNo();
    columns(r, ColumnReader{t});
    return r;
}

// One guarded write: append (or edit the current row, locked and read
// again), fill, post; whatever fails cancels the row and passes on.
template <class Fill>
void guardedWrite(data::Table& t, bool append, Fill fill)
{
    if (append)
        t.append();
    else
        t.edit();
    try {
        fill(t);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
}

template <class Fill>
void appendRow(data::Table& t, Fill fill)
{
    guardedWrite(t, true, std::move(fill));
}

template <class Fill>
void editRow(data::Table& t, Fill fill)
{
    guardedWrite(t, false, std::move(fill));
}

} // namespace brindle::purchasing::detail
