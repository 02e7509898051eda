#pragma once
// The benchmarks' smoke run: the test run starts every benchmark once on a
// tiny size (CTest tests labelled "bench-smoke", bench/CMakeLists.txt), with
// BRINDLE_BENCH_SMOKE set, so that a benchmark that stops working fails the
// tests.  A benchmark whose size is fixed takes its smoke size from
// benchSize; one whose size comes in its arguments is given tiny ones by
// its test.  A smoke run holds a benchmark to its checks, not to its goals
// on time: the test build is sanitized, and a tiny size measures nothing.
//
//   const int kDockets = bench::benchSize(50000, 200);
//   return bench::benchGoal(ms <= 2000) && sumsAgree ? 0 : 1;
#include <cstdlib>

namespace bench {

inline bool benchSmokeRun()
{
    return std::getenv("BRINDLE_BENCH_SMOKE") != nullptr;
}

// The size to run: full, or smoke in a smoke run.
inline int benchSize(int full, int smoke)
{
    return benchSmokeRun() ? smoke : full;
}

// A goal on time: met, or not held in a smoke run.
inline bool benchGoal(bool met)
{
    return met || benchSmokeRun();
}

} // namespace bench
