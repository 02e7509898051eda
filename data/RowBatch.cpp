#include "data/RowBatch.h"

#include "data/DataError.h"
#include "data/dbf/TableImpl.h"

namespace brindle::data {

std::vector<RowSpan> RowBatch::spans(const std::vector<uint32_t>& recNos, uint32_t most)
{
    std::vector<RowSpan> out;
    for (uint32_t r : recNos) {
        if (out.empty() || r < out.back().first || r - out.back().first >= most)
            out.push_back(RowSpan{r, r, {}});
        out.back().last = std::max(out.back().last, r);
        out.back().rows.push_back(r);
    }
    return out;
}

RowBatch::RowBatch(Table& table) : table_(&table) {}

RowBatch::~RowBatch()
{
    if (!holding_)
        return;
    Table::Impl& t = TableInternals::of(*table_);
    if (t.state == TableState::Edit || t.state == TableState::Append)
        table_->cancel();
    t.held.reset();
    t.invalidateCache();
    // The current row as the file holds it, not as the batch left it.
    try {
        if (t.recno && t.fd >= 0)
            t.loadRecord(t.recno, t.rec.data());
    } catch (...) {
        t.rec = t.blank;
    }
}

bool RowBatch::hold(const RowSpan& span)
{
    if (holding_)
        throw DataError("A batch of rows holds one span at a time.");
    if (span.first == 0 || span.last < span.first)
        throw DataError("A batch of rows needs a span of records.");
    holding_ = TableInternals::of(*table_).holdRows(span.first, span.last - span.first + 1);
    return holding_;
}

void RowBatch::commit()
{
    if (!holding_)
        return;
    holding_ = false;
    TableInternals::of(*table_).commitBatch();
}

AppendBatch::AppendBatch(Table& table) : table_(&table) {}

AppendBatch::~AppendBatch()
{
    if (!holding_)
        return;
    Table::Impl& t = TableInternals::of(*table_);
    if (t.state == TableState::Edit || t.state == TableState::Append)
        table_->cancel();
    const bool onDropped = t.isAppended(t.recno);
    t.appends.reset();
    t.invalidateCache();
    try {
        if (t.fd >= 0)
            t.readCount();
    } catch (...) {
    }
    if (onDropped)
        t.setEmpty();
}

bool AppendBatch::hold()
{
    if (holding_)
        throw DataError("A batch of appends is held already.");
    holding_ = TableInternals::of(*table_).holdAppends();
    return holding_;
}

void AppendBatch::commit()
{
    if (!holding_)
        return;
    holding_ = false;
    TableInternals::of(*table_).commitAppends();
}

uint32_t AppendBatch::rows() const
{
    if (!holding_)
        return 0;
    const Table::Impl& t = TableInternals::of(*table_);
    return t.appends ? t.appends->count : 0;
}

} // namespace brindle::data
