// Runs a report over a dataset: a query's result, or a table in its current
// order, filter and range.
#pragma once

#include "data/Dataset.h"
#include "report/ReportDataSource.h"

namespace brindle::report {

class DatasetSource : public ReportDataSource {
public:
    // The dataset must stay open while the report runs.
    explicit DatasetSource(data::Dataset& dataset) : dataset_(dataset) {}

    void first() override { dataset_.first(); }
    void next() override { dataset_.next(); }
    bool eof() const override;
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override;

private:
    data::Dataset& dataset_;
};

// A table seen through DatasetSource; the table stays owned by the caller.
class TableDataSource : public DatasetSource {
public:
    explicit TableDataSource(data::Table& table) : DatasetSource(view_), view_(table) {}

private:
    data::TableDataset view_;
};

}  // namespace brindle::report
