#include "report/TableDataSource.h"

#include "data/Table.h"

namespace brindle::report {

void TableDataSource::first() { table_.first(); }

void TableDataSource::next() { table_.next(); }

bool TableDataSource::eof() const
{
    // An empty view has eof set after first(); otherwise the table's own
    // flag goes up when next() steps past the last row.
    return table_.eof() || table_.recNo() == 0;
}

QVariant TableDataSource::value(const QString& field) const
{
    if (eof())
        return {};
    const int i = table_.fieldIndex(field);
    if (i < 0)
        return {};
    return table_.field(i).value();
}

QStringList TableDataSource::fieldNames() const
{
    QStringList names;
    for (const auto& f : table_.structure().fields)
        if (f.type != data::FieldType::NullFlags)
            names << QString::fromStdString(f.name);
    return names;
}

}  // namespace brindle::report
