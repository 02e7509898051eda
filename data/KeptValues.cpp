#include "data/KeptValues.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <algorithm>

namespace brindle::data {

KeptValues::KeptValues(QStringList fields) : fields_(std::move(fields)), columns_(size_t(fields_.size())) {}

bool KeptValues::current(const Table& t) const
{
    const std::optional<uint32_t> mark = t.changeMark();
    return mark && mark == mark_ && t.filePath() == table_;
}

uint64_t KeptValues::update(Table& t)
{
    // The mark is read before the rows it covers.
    const std::optional<uint32_t> mark = t.changeMark();
    if (!mark || mark != mark_ || t.filePath() != table_) {
        mark_.reset();
        count_ = 0;
        deleted_.clear();
        columns_.assign(size_t(fields_.size()), Values{});
    }
    std::vector<const FieldDesc*> fields;
    for (const QString& name : fields_) {
        const int i = t.fieldIndex(name);
        if (i < 0)
            throw DataError("The table " + t.tableName().toStdString() + " has no field " + name.toStdString() + ".");
        fields.push_back(&t.structure().fields[size_t(i)]);
    }
    t.refresh();
    const size_t length = t.structure().recordLength;
    constexpr uint32_t kBlock = 256;
    std::vector<uint8_t> block(size_t(kBlock) * length);
    uint64_t read = 0;
    try {
        while (count_ < t.recordCount()) {
            const uint32_t got = t.readRecords(count_ + 1, std::min(kBlock, t.recordCount() - count_), block.data());
            if (got == 0)
                break;
            read += got;
            for (uint32_t i = 0; i < got; ++i) {
                const uint8_t* row = block.data() + size_t(i) * length;
                deleted_.push_back(row[0] == '*');
                for (size_t f = 0; f < fields.size(); ++f) {
                    const uint8_t* value = row + fields[f]->offset;
                    size_t n = fields[f]->length;
                    while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == 0))
                        --n;
                    columns_[f].bytes.append(reinterpret_cast<const char*>(value), n);
                    columns_[f].ends.push_back(uint32_t(columns_[f].bytes.size()));
                }
            }
            count_ += got;
        }
    } catch (...) {
        mark_.reset();
        table_.clear();
        throw;
    }
    mark_ = mark;
    table_ = t.filePath();
    return read;
}

} // namespace brindle::data
