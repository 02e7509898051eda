#pragma once
// What Table::changeStamp reads (data/Table.h): a table's change mark and
// its file's stamps, compared whole.  Apart from Table.h so that a list
// keeping one (stock/ListedRows.h) need not take the whole table in.
#include <cstdint>

namespace brindle::data {

struct ChangeStamp {
    uint32_t mark = 0;          // the header's change mark
    int64_t modifiedNs = 0;     // the file's modification time
    int64_t changedNs = 0;      // its change time
    int64_t size = 0;           // its length in bytes
    bool operator==(const ChangeStamp&) const = default;
};

} // namespace brindle::data
