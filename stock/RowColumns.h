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

// The typed reads of a column reader: Self gives at(name), the column's
// index (-1 where the row has none), and row, what is read.
template <class Self>
struct ColumnReads {
    QString text(const char* name) const
    {
        const int i = self().at(name);
        return i >= 0 ? self().row.field(i).asString() : QString();
    }
    double number(const char* name) const
    {
        const int i = self().at(name);
        return i >= 0 ? self().row.field(i).asFloat() : 0.0;
    }
    int integer(const char* name) const
    {
        const int i = self().at(name);
        return i >= 0 ? int(self().row.field(i).asInteger()) : 0;
    }
    QDate date(const char* name) const
    {
        const int i = self().at(name);
        return i >= 0 ? self().row.field(i).asDate() : QDate();
    }

private:
    const Self& self() const { return static_cast<const Self&>(*this); }
};

template <class Row>
struct RowColumns : ColumnReads<RowColumns<Row>> {
    explicit RowColumns(Row& r) : row(r) {}
    Row& row;
    int at(const char* name) const { return row.fieldIndex(QLatin1String(name)); }
};

} // namespace brindle::stock
