#!/usr/bin/env bash
# Installs what is needed, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test.  The benchmark programs
# are built too, though not run, so that they keep compiling.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build="$here/build/test"
jobs=$(nproc)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=ON \
      -DBRINDLE_TESTS=ON -DBRINDLE_BENCH=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1 -fno-var-tracking-assignments" >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
