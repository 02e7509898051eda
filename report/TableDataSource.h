// Runs a report over an open table in its current order, filter and range.
#pragma once

#include "report/ReportDataSource.h"

namespace brindle::data {
class Table;
}

namespace brindle::report {

class TableDataSource : public ReportDataSource {
public:
    // The table must stay open while the report runs.
    explicit TableDataSource(data::Table& table) : table_(table) {}

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override;

private:
    data::Table& table_;
};

}  // namespace brindle::report
