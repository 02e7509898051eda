#!/usr/bin/env bash
# Installs what is needed, builds the optimised program and starts it.
# Extra arguments are passed to the program.  On a machine without a data
# folder a new, empty one is made first, so the program starts with its
# first-run company and administrator set-up.  The automatic backup program
# is copied into the lane's program folder, where the start-up looks for it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBRINDLE_TESTS=OFF -DBRINDLE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
"$build/app/brindle-data" create --if-missing -- "$@"
"$build/app/VRDBackup.exe" --install "$@"
exec "$build/app/brindle" "$@"
