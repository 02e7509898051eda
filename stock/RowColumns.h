#pragma once
// Reading the columns of a row by name for the record readers of the stock
// tables, from a data::Table or a data::Dataset (a query's current row).  A
// column an older table lacks reads as 0, an empty text or an unset date.
//
//   const RowColumns<const data::Table> c{table};
//   item.matCode = c.text("MATCODE");
#include <QDate>
#include <QLatin1String>
#include <QString>

namespace brindle::stock {

template <class Row>
struct RowColumns {
    Row& row;
    int at(const char* name) const { return row.fieldIndex(QLatin1String(name)); }
    QString text(const char* name) const
    {
        const int i = at(name);
        return i >= 0 ? row.field(i).asString() : QString();
    }
    double number(const char* name) const
    {
        const int i = at(name);
        return i >= 0 ? row.field(i).asFloat() : 0.0;
    }
    int integer(const char* name) const
    {
        const int i = at(name);
        return i >= 0 ? int(row.field(i).asInteger()) : 0;
    }
    QDate date(const char* name) const
    {
        const int i = at(name);
        return i >= 0 ? row.field(i).asDate() : QDate();
    }
};

} // namespace brindle::stock
