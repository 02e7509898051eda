#include "report/ReportDataSource.h"

namespace brindle::report {

MemoryDataSource::MemoryDataSource(QStringList fields) : fields_(std::move(fields)) {}

void MemoryDataSource::addRow(const QVariantList& values)
{
    QVariantList row = values.mid(0, fields_.size());
    while (row.size() < fields_.size())
        row.append(QVariant());
    rows_.push_back(std::move(row));
}

void MemoryDataSource::clear()
{
    rows_.clear();
    pos_ = 0;
}

QVariant MemoryDataSource::value(const QString& field) const
{
    if (eof())
        return {};
    const int column = fields_.indexOf(field, 0);
    if (column >= 0)
        return rows_[pos_].at(column);
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return rows_[pos_].at(i);
    return {};
}

}  // namespace brindle::report
