#include "report/DatasetSource.h"

namespace brindle::report {

bool DatasetSource::eof() const
{
    // Datasets keep eof() false on the last row until next() steps past it;
    // an empty result has eof() and bof() both set.
    return !dataset_.isOpen() || dataset_.eof();
}

QVariant DatasetSource::value(const QString& field) const
{
    if (eof())
        return {};
    const int i = dataset_.fieldIndex(field);
    if (i < 0)
        return {};
    return dataset_.fieldValue(i);
}

QStringList DatasetSource::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < dataset_.fieldCount(); ++i)
        names << dataset_.fieldName(i);
    return names;
}

}  // namespace brindle::report
