#pragma once
// Some text fields' values of every record of a table, read in one pass in
// record order a block of rows at a time, and kept: a search over a field
// without a tag tests the values in memory, keystroke after keystroke,
// instead of reading each row again.
//
//   KeptValues v({"CLIJOBNO", "CLIENTCOY"});
//   v.update(jobs);                        // the pass, or the rows added since
//   for (uint32_t r = 1; r <= v.count(); ++r)
//       if (!v.deleted(r) && v.value(0, r).find("940") != std::string_view::npos) ...
//
// The values are kept while the table's change mark (Table::changeMark)
// stays: update() reads only the rows other lanes appended since, and
// reads every row again once the mark moved (another lane changed a row)
// or when the table cannot tell.  A value is the field's bytes in the
// table's code page without trailing blanks and zeros, as Field::asString
// takes them.  Failures of the reads throw DataError (the values are then
// read whole at the next update).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::data {

class Table;

class KeptValues {
public:
    explicit KeptValues(QStringList fields);

    // Brings the values up to the table's rows; the rows read.
    uint64_t update(Table& t);
    // Whether update() would only read rows appended since: the values kept
    // are the table's while its mark stays.
    bool current(const Table& t) const;
    // Records kept (1..count()).
    uint32_t count() const { return count_; }
    bool deleted(uint32_t recno) const { return deleted_[recno - 1] != 0; }
    std::string_view value(size_t field, uint32_t recno) const
    {
        const auto& c = columns_[field];
        return std::string_view(c.bytes).substr(c.ends[recno - 1], c.ends[recno] - c.ends[recno - 1]);
    }

private:
    struct Values {
        std::vector<uint32_t> ends{0};
        std::string bytes;
    };
    QStringList fields_;
    std::optional<uint32_t> mark_;
    QString table_;
    uint32_t count_ = 0;
    std::vector<uint8_t> deleted_;
    std::vector<Values> columns_;
};

} // namespace brindle::data
