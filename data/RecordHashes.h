#pragma once
// Which records of a table changed since they were last looked at, for
// readers that keep rows in memory and would otherwise read a whole table
// again whenever its change mark moves (one edit on any lane).
//
//   RecordHashes seen;
//   seen.take(table, 1, table.recordCount());          // as the rows were read
//   ...                                                // the change mark moved
//   for (uint32_t r : seen.changedSince(table)) ...    // re-read only these
//
// Each record is kept as a 64-bit hash of its bytes, deletion flag
// included, and the records are read raw in blocks (Table::readRecords),
// so looking over a table costs a read of its file and no field decoding.
// Two different records with one hash would go unnoticed; at 64 bits that
// is not a concern for tables of this size.
//
// DataError when the table cannot be read.
#include <cstdint>
#include <utility>
#include <vector>

namespace brindle::data {

class Table;

class RecordHashes {
public:
    // Forgets every record.
    void clear() { hashes_.clear(); }
    // How many records are kept (1..size()).
    uint32_t size() const { return uint32_t(hashes_.size()); }
    // Takes records from..to as they are now, without comparing; records
    // between the last one kept and from are taken too.
    void take(Table& table, uint32_t from, uint32_t to);
    // The records among those kept whose bytes are no longer those taken,
    // in record order; their new hashes are kept.  Records past the ones
    // kept are not looked at (take() them).
    std::vector<uint32_t> changedSince(Table& table);

private:
    // Reads records from..to in blocks; visit(recno, hash).
    template <class Visit>
    static void readHashes(Table& table, uint32_t from, uint32_t to, Visit visit);

    std::vector<uint64_t> hashes_;
};

// The device and inode of the table's file, for rows kept while the table is
// closed: a table rewritten whole (a pack, a structure change) is another
// file, whatever its change mark and count say.  {0, 0} when it cannot be
// read.
std::pair<uint64_t, uint64_t> tableFileIdentity(const Table& table);

} // namespace brindle::data
