// The rows a report runs over: a forward cursor with named fields.  Tables
// and queries get adapters onto this; MemoryDataSource holds rows in memory.
#pragma once

#include <QStringList>
#include <QVariant>
#include <vector>

namespace brindle::report {

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // Moves to the first row (again); eof() is true at once when there is none.
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Value of a field of the current row; field names are not case
    // sensitive.  An invalid QVariant when the field is unknown or at eof.
    virtual QVariant value(const QString& field) const = 0;
    virtual QStringList fieldNames() const = 0;
};

class MemoryDataSource : public ReportDataSource {
public:
    explicit MemoryDataSource(QStringList fields = {});

    // Appends a row; values are matched to the fields by position and a
    // short row is padded with invalid values.
    void addRow(const QVariantList& values);
    void clear();
    int rowCount() const { return int(rows_.size()); }

    void first() override { pos_ = 0; }
    void next() override
    {
        if (pos_ < rows_.size())
            ++pos_;
    }
    bool eof() const override { return pos_ >= rows_.size(); }
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override { return fields_; }

private:
    QStringList fields_;
    std::vector<QVariantList> rows_;
    size_t pos_ = 0;
};

}  // namespace brindle::report
