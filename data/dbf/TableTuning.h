#pragma once
// The sizes and tries the pieces of Table (data/Table*.cpp) share: how much
// a walk reads ahead, how long a read waits on another lane's record lock,
// how much disk an append sets aside.  One home so the pieces agree.
#include <cstddef>
#include <cstdint>

namespace brindle::data::dbf {

inline constexpr size_t kReadAheadBytes = 128 * 1024;
inline constexpr uint32_t kMinReadAhead = 4;
// Rows a look-up of several keys reads along between two rows it wants,
// rather than reading those two apart.
inline constexpr size_t kReadAlongBytes = 32 * 1024;
// A record whose lock another lane holds is read until two reads agree; a
// writer's write lasts microseconds, so this many tries means something is
// wrong with the file rather than busy.
inline constexpr int kStableReadTries = 10000;
// How long a read waits for another lane's record lock before it reads
// the row under the write lock alone (Table::Impl::readRows).
inline constexpr int kForeignWriteWaitMs = 10;
// Disk space an appending lane sets aside ahead of the rows it adds.
inline constexpr size_t kReserveBytes = 256 * 1024;

} // namespace brindle::data::dbf
