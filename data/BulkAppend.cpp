#include "data/BulkAppend.h"

#include "data/DataError.h"
#include "data/dbf/TableImpl.h"

namespace brindle::data {

BulkAppend::BulkAppend(Table& table) : table_(&table)
{
    Table::Impl& t = TableInternals::of(table);
    if (t.fd < 0 || t.mode != OpenMode::Exclusive)
        throw DataError("Rows can be added in bulk only to a table held exclusively: " + t.tableText() + ".");
    t.deferHead = true;
}

BulkAppend::~BulkAppend()
{
    if (!table_)
        return;
    Table::Impl& t = TableInternals::of(*table_);
    t.deferHead = false;
    try {
        t.writeHead();
    } catch (...) {
        // Still pending: the table's close tries again and reports it.
    }
}

void BulkAppend::finish()
{
    if (!table_)
        return;
    Table::Impl& t = TableInternals::of(*table_);
    t.deferHead = false;
    table_ = nullptr;
    if (t.fd >= 0)
        t.writeHead();
}

} // namespace brindle::data
