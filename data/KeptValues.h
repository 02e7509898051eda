#pragma once
// Some text fields' values of every record of a table, read in one pass a
// large block of rows at a time (a long pass in a few runs side by side,
// Table::readRuns; each field's bytes taken out of the block at its
// offset, nothing made per row), and kept: a search over a field without
// a tag tests the values in memory, keystroke after keystroke, instead of
// reading each row again.
//
//   KeptValues v({"CLIJOBNO", "CLIENTCOY"});
//   v.update(jobs);                        // the pass, or the rows added since
//   for (uint32_t r = 1; r <= v.count(); ++r)
//       if (!v.deleted(r) && v.value(0, r).find("940") != std::string_view::npos) ...
//
// The values are kept while the table's change mark (Table::changeMark)
// stays and the table is the same file (tableFileIdentity: a table
// restored or rebuilt at the same path is another file): update() reads
// only the rows other lanes appended since, and reads every row again
// once the mark moved (another lane changed a row; which one the table
// cannot tell: the values read are compared with those kept, so that what
// is built on them need only change for the records that changed), when
// the file is another, or when the table cannot tell.  A value is the
// field's bytes in the table's code page without trailing blanks and
// zeros, as Field::asString takes them.  Failures of the reads throw
// DataError (the values are then read whole at the next update).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // Moves at every update() that found rows other than those kept.
    uint64_t generation() const { return generation_; }
    // The records the last such update() found changed (their values or
    // deleted mark) or added, in record order; none when it read every row
    // anew with nothing to compare them with (the first pass, another file,
    // or the table could not tell).
    const std::optional<std::vector<uint32_t>>& changed() const { return changed_; }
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
    std::pair<uint64_t, uint64_t> file_;   // the table file's device and inode
    uint32_t count_ = 0;
    std::vector<uint8_t> deleted_;
    std::vector<Values> columns_;
    uint64_t generation_ = 0;
    std::optional<std::vector<uint32_t>> changed_;
};

} // namespace brindle::data
