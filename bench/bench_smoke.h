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
//
// A benchmark that prints several goals notes each as it prints it and
// exits with what they came to, so a missed goal shows in the exit status:
//
//   std::printf("within 2 s: %s\n", bench::goal(ms <= 2000) ? "yes" : "NO");
//   ...
//   return bench::goalsExit();   // 1 when any goal noted was missed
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

// Whether a goal noted by goal() was missed in this run.
inline bool& goalMissed()
{
    static bool missed = false;
    return missed;
}

// Notes a goal as met or missed (not held in a smoke run) and returns met,
// for the verdict printed beside it.
inline bool goal(bool met)
{
    if (!benchGoal(met))
        goalMissed() = true;
    return met;
}

// The exit status of a benchmark whose goals went through goal(): 1 when
// one was missed, else 0.
inline int goalsExit()
{
    return goalMissed() ? 1 : 0;
}

} // namespace bench
