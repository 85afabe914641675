#!/usr/bin/env bash
# Builds the test programs with ThreadSanitizer in a tree of their own and runs the tests of the
# hand-overs between threads (the match library's). Usage: scripts/test-tsan.sh [ctest arguments];
# with arguments, those replace the default selection (for example `-R JuegoBillar`, or `-E x`
# for every test).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

jobs=${CUEVORA_JOBS:-$(nproc)}
build=${CUEVORA_TSAN_BUILD:-build/tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUEVORA_TSAN=ON \
      -DCUEVORA_BUILD_TESTS=ON -DCUEVORA_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan-suppressions.txt}
if [ $# -eq 0 ]; then
  set -- -R '^(SyncFlag|JuegoBillar|BucleModelo|PartidaTest|PartidaBillarTest)'
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "$@"
