#!/usr/bin/env bash
# Installs what is needed, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test.  The benchmark programs
# (without the sanitizers) and the fuzz targets are built too, though not
# run, so that they keep compiling.  The test build is made with clang,
# whose libFuzzer links the fuzz targets; the program itself builds with
# gcc or clang (scripts/run.sh uses the system's compiler).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build="$here/build/test"
jobs=$(nproc)
# lld links the sanitized programs in a fraction of the GNU linker's time.
# Each test program runs as a few CTest tests, each a share of its tests in
# one process, rather than a process for every test.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=ON -DBRINDLE_TESTS=ON -DBRINDLE_BENCH=ON -DBRINDLE_FUZZ=ON \
      -DBRINDLE_TEST_SHARDS=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build" -j "$jobs"
# The tests' data folders live in temporary folders; on a memory file system
# when there is one, so the thousands of syncs their writes make cost
# nothing (what a sync promises is measured by bench/powercut_soak).
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/brindle-tests.XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
cd "$build"
# Twice as many tests as cores: many tests spend part of their time with a
# forked lane waiting on another, and the cores stay busy meanwhile.
ctest --output-on-failure -j "$((jobs * 2))" --timeout 600
