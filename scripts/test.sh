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
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=ON -DBRINDLE_TESTS=ON -DBRINDLE_BENCH=ON -DBRINDLE_FUZZ=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
