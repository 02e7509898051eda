#include "data/RecordHashes.h"

#include "data/RecordLayout.h"
#include "data/Table.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>

#include <sys/stat.h>

namespace brindle::data {

namespace {

constexpr uint32_t kHashBlock = 1024;   // records read at a time

} // namespace

template <class Visit>
void RecordHashes::readHashes(Table& table, uint32_t from, uint32_t to, Visit visit)
{
    const size_t len = table.structure().recordLength;
    std::vector<uint8_t> block(len * kHashBlock);
    for (uint32_t r = from; r <= to && r != 0;) {
        const uint32_t want = std::min(kHashBlock, to - r + 1);
        const uint32_t got = table.readRecords(r, want, block.data());
        if (got == 0)
            break;   // the table ends before to
        for (uint32_t i = 0; i < got; ++i)
            visit(r + i, uint64_t(qHashBits(block.data() + i * len, len, 0x5bd1e995u)));
        r += got;
    }
}

void RecordHashes::take(Table& table, uint32_t from, uint32_t to)
{
    from = std::min(from, size() + 1);
    if (to < from)
        return;
    hashes_.resize(std::max<size_t>(hashes_.size(), to), 0);
    readHashes(table, from, to, [&](uint32_t r, uint64_t h) { hashes_[r - 1] = h; });
}

std::vector<uint32_t> RecordHashes::changedSince(Table& table)
{
    std::vector<uint32_t> changed;
    readHashes(table, 1, size(), [&](uint32_t r, uint64_t h) {
        if (hashes_[r - 1] != h) {
            hashes_[r - 1] = h;
            changed.push_back(r);
        }
    });
    return changed;
}

std::pair<uint64_t, uint64_t> tableFileIdentity(const Table& table)
{
    struct stat st {};
    if (::stat(QFile::encodeName(table.filePath()).constData(), &st) != 0)
        return {0, 0};
    return {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

} // namespace brindle::data
