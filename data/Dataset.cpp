#include "data/Dataset.h"

#include "data/TextValues.h"

#include <cmath>

namespace brindle::data {

QString Dataset::fieldText(int index) const
{
    const QVariant v = fieldValue(index);
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return doubleText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QLatin1String("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QLatin1String("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

DatasetField Dataset::field(const QString& name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        noSuchField(name);
    return DatasetField(this, i);
}

DatasetField Dataset::field(int index)
{
    if (index < 0 || index >= fieldCount())
        noSuchField(QString::number(index));
    return DatasetField(this, index);
}

void Dataset::noSuchField(const QString& name) const
{
    throw DataError("The dataset has no field " + name.toStdString() + ".");
}

bool Dataset::rowMatches(const std::vector<int>& fields, const QVariantList& values,
                         const LocateOptions& options) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant have = fieldValue(fields[i]);
        const QVariant& want = values[qsizetype(i)];
        if (want.isNull() || !want.isValid()) {
            if (!have.isNull())
                return false;
            continue;
        }
        switch (have.typeId()) {
        case QMetaType::Double:
        case QMetaType::LongLong:
        case QMetaType::Int: {
            bool ok = false;
            const double w = want.toDouble(&ok);
            if (!ok || have.toDouble() != w)
                return false;
            break;
        }
        case QMetaType::QDate:
            if (have.toDate() != want.toDate())
                return false;
            break;
        case QMetaType::QDateTime:
            if (have.toDateTime() != want.toDateTime())
                return false;
            break;
        case QMetaType::Bool:
            if (have.toBool() != want.toBool())
                return false;
            break;
        default: {
            // Text (a null one reads as empty) without the trailing blanks of the value sought.
            const QString h = have.toString();
            QString w = want.toString();
            while (!w.isEmpty() && w.back() == QLatin1Char(' '))
                w.chop(1);
            const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (options.partialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
        }
        }
    }
    return true;
}

QString DatasetField::name() const { return dataset_->fieldName(index_); }
QVariant DatasetField::value() const { return dataset_->fieldValue(index_); }
bool DatasetField::isNull() const { return dataset_->fieldValue(index_).isNull(); }
QString DatasetField::asString() const { return dataset_->fieldText(index_); }
void DatasetField::setValue(const QVariant& value) { dataset_->setFieldValue(index_, value); }

double DatasetField::asFloat() const
{
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        return 0;
    default:
        return v.toDouble();
    }
}

qint64 DatasetField::asInteger() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    const double d = asFloat();
    if (!(d == d) || d > 9.2e18 || d < -9.2e18)
        return 0;
    return std::llround(d);
}

QDate DatasetField::asDate() const
{
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QString:
        return dateFromText(v.toString());
    default:
        return QDate();
    }
}

QDateTime DatasetField::asDateTime() const
{
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        QDateTime when = QDateTime::fromString(t, QLatin1String("dd/MM/yyyy hh:mm:ss"));
        if (!when.isValid())
            when = QDateTime::fromString(t, Qt::ISODate);
        if (!when.isValid())
            when = QDateTime::fromString(t, QLatin1String("yyyy-MM-dd hh:mm:ss"));
        if (!when.isValid()) {
            const QDate d = dateFromText(t);
            if (d.isValid())
                when = d.startOfDay();
        }
        return when;
    }
    default:
        return QDateTime();
    }
}

bool DatasetField::asBoolean() const
{
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return false;
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        return boolFromText(v.toString());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        return false;
    default:
        return v.toDouble() != 0;
    }
}

QByteArray DatasetField::asBytes() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return asString().toUtf8();
}

// ---------------------------------------------------------------- TableDataset

int TableDataset::tableIndex(int index) const
{
    const auto& fields = table_.structure().fields;
    int seen = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].type == FieldType::NullFlags)
            continue;
        if (seen++ == index)
            return int(i);
    }
    throw DataError("The table " + table_.tableName().toStdString() + " has no field number "
        + std::to_string(index) + ".");
}

int TableDataset::fieldCount() const
{
    const RecordLayout& l = table_.structure();
    return int(l.fields.size()) - (l.nullFlagsIndex >= 0 ? 1 : 0);
}

QString TableDataset::fieldName(int index) const
{
    return QString::fromStdString(table_.structure().fields[size_t(tableIndex(index))].name);
}

int TableDataset::fieldIndex(const QString& name) const
{
    const int t = table_.fieldIndex(name);
    if (t < 0)
        return -1;
    const RecordLayout& l = table_.structure();
    return (l.nullFlagsIndex >= 0 && l.nullFlagsIndex < t) ? t - 1 : t;
}

QVariant TableDataset::fieldValue(int index) const
{
    return table_.field(tableIndex(index)).value();
}

QString TableDataset::fieldText(int index) const
{
    return table_.field(tableIndex(index)).asString();
}

void TableDataset::setFieldValue(int index, const QVariant& value)
{
    table_.field(tableIndex(index)).setValue(value);
}

} // namespace brindle::data
