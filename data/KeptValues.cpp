#include "data/KeptValues.h"

#include "data/Bytes.h"
#include "data/DataError.h"
#include "data/RecordHashes.h"
#include "data/Table.h"

#include <algorithm>

namespace brindle::data {

namespace {

// Rows are read about a megabyte at a time: one lock and one read of the
// file per block, and the block is still in the processor's cache while
// the values are taken out of it.
constexpr size_t kBlockBytes = size_t(1) << 20;
// A pass over many blocks is read in runs side by side: the copying of the
// rows out of the file's pages is most of its cost.
constexpr int kRuns = 3;

} // namespace

KeptValues::KeptValues(QStringList fields) : fields_(std::move(fields)), columns_(size_t(fields_.size())) {}

bool KeptValues::current(const Table& t) const
{
    const std::optional<uint32_t> mark = t.changeMark();
    return mark && mark == mark_ && tableFileIdentity(t) == file_;
}

uint64_t KeptValues::update(Table& t)
{
    // The mark is read before the rows it covers.
    const std::optional<uint32_t> mark = t.changeMark();
    const std::pair<uint64_t, uint64_t> file = tableFileIdentity(t);
    std::vector<const FieldDesc*> fields;
    for (const QString& name : fields_) {
        const int i = t.fieldIndex(name);
        if (i < 0)
            throw DataError("The table " + t.tableName().toStdString() + " has no field " + name.toStdString() + ".");
        fields.push_back(&t.structure().fields[size_t(i)]);
    }
    // Kept values of the same file serve: the rows appended since are read
    // on; once the mark moved every row is read again and compared with
    // the values kept, to tell which records changed.
    const bool sameFile = mark_ && file == file_ && file != std::pair<uint64_t, uint64_t>{0, 0};
    const bool readOn = sameFile && mark == mark_;
    const bool compare = sameFile && mark && !readOn;
    const uint32_t keptBefore = sameFile ? count_ : 0;
    std::vector<Values> before;
    std::vector<uint8_t> deletedBefore;
    if (!readOn) {
        if (compare) {
            before = std::move(columns_);
            deletedBefore = std::move(deleted_);
        }
        mark_.reset();
        count_ = 0;
        deleted_.clear();
        columns_.assign(size_t(fields_.size()), Values{});
    }
    t.refresh();
    const uint32_t total = t.recordCount();
    const size_t length = t.structure().recordLength;
    uint64_t read = 0;
    if (count_ == 0) {
        deleted_.reserve(total);
        for (Values& c : columns_)
            c.ends.reserve(size_t(total) + 1);
    }
    try {
        // Each run's values apart (its ends from its own bytes' start),
        // then joined in record order.
        struct Run {
            std::vector<Values> columns;
            std::vector<uint8_t> deleted;
        };
        std::vector<Run> runs(kRuns, Run{std::vector<Values>(fields.size(), Values{{}, {}}), {}});
        const uint32_t from = count_ + 1;
        t.readRuns(from, total, kRuns, kBlockBytes, [&](int k, uint32_t, uint32_t n, const uint8_t* rows) {
            Run& run = runs[size_t(k)];
            for (size_t f = 0; f < fields.size(); ++f) {
                Values& c = run.columns[f];
                const size_t width = fields[f]->length;
                const uint8_t* value = rows + fields[f]->offset;
                const bool firstBlock = c.ends.empty();
                for (uint32_t i = 0; i < n; ++i, value += length) {
                    c.bytes.append(reinterpret_cast<const char*>(value), trimmedLength(value, width));
                    c.ends.push_back(uint32_t(c.bytes.size()));
                }
                // Room for the rest of the run at the length of its first
                // block's values (an eighth more): the bytes are copied once
                // or twice a pass, not at every doubling.
                if (firstBlock)
                    c.bytes.reserve(c.bytes.size() / n * ((total - count_) / kRuns + 1) * 9 / 8 + 64);
            }
            for (uint32_t i = 0; i < n; ++i)
                run.deleted.push_back(rows[size_t(i) * length] == '*');
        });
        for (Run& run : runs) {
            for (size_t f = 0; f < fields.size(); ++f) {
                Values& c = columns_[f];
                const uint32_t base = uint32_t(c.bytes.size());
                c.bytes += run.columns[f].bytes;
                for (const uint32_t end : run.columns[f].ends)
                    c.ends.push_back(base + end);
                run.columns[f] = Values{};
            }
            deleted_.insert(deleted_.end(), run.deleted.begin(), run.deleted.end());
            count_ += uint32_t(run.deleted.size());
            read += run.deleted.size();
            run.deleted = {};
        }
    } catch (...) {
        mark_.reset();
        file_ = {};
        changed_.reset();
        ++generation_;
        throw;
    }
    mark_ = mark;
    file_ = file;
    if (readOn && read == 0)
        return 0;
    ++generation_;
    if (!readOn && !compare) {
        changed_.reset();   // nothing kept to compare with: every record is new
        return read;
    }
    if (count_ < keptBefore) {
        changed_.reset();   // records gone (the table was cut back)
        return read;
    }
    // The records read again whose values differ from those kept, then
    // the records added.
    changed_.emplace();
    if (compare) {
        for (uint32_t r = 1; r <= keptBefore; ++r) {
            bool differs = deletedBefore[r - 1] != deleted_[r - 1];
            for (size_t f = 0; !differs && f < columns_.size(); ++f) {
                const Values& b = before[f];
                differs = std::string_view(b.bytes).substr(b.ends[r - 1], b.ends[r] - b.ends[r - 1]) != value(f, r);
            }
            if (differs)
                changed_->push_back(r);
        }
    }
    for (uint32_t r = keptBefore + 1; r <= count_; ++r)
        changed_->push_back(r);
    return read;
}

} // namespace brindle::data
