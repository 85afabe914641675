#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then checks that the run left
# the checkout as it found it (no file written beside the content, ignored ones included).
# Usage: scripts/test.sh [--release] [extra ctest arguments]
#   default    AddressSanitizer and UndefinedBehaviorSanitizer, tree build/test (CUEVORA_TEST_BUILD)
#   --release  the optimised build without sanitizers, tree build/release (CUEVORA_RELEASE_BUILD),
#              the tree scripts/bench.sh uses
# CUEVORA_JOBS sets the number of build and test jobs (all processors unless told).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=sanitize
if [ "${1:-}" = "--release" ]; then
  mode=release
  shift
fi

bash scripts/install-deps.sh

jobs=${CUEVORA_JOBS:-$(nproc)}
if [ "$mode" = release ]; then
  build=${CUEVORA_RELEASE_BUILD:-build/release}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCUEVORA_SANITIZE=OFF \
        -DCUEVORA_BUILD_TESTS=ON -DCUEVORA_BUILD_BENCH=ON
else
  build=${CUEVORA_TEST_BUILD:-build/test}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUEVORA_SANITIZE=ON \
        -DCUEVORA_BUILD_TESTS=ON -DCUEVORA_BUILD_BENCH=ON
fi
started=$SECONDS
cmake --build "$build" -j "$jobs"
built=$SECONDS

# Every file of the checkout that git does not hold as committed, ignored ones included, build
# trees left out. Empty output outside a git checkout.
checkout_state() {
  git rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
  local except=(':(exclude,glob)build*/**')
  case "$build" in /*) ;; *) except+=(":(exclude)$build") ;; esac
  git status --porcelain --ignored --untracked-files=all -- . "${except[@]}"
}
before=$(checkout_state)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "$@" || status=$?

if [ "$mode" = sanitize ]; then
  # The sound engine's streaming thread, the sound controller's fade thread and their locks
  # once more under ThreadSanitizer, in a tree of its own that builds only the two sound test
  # programs.
  tsan=${CUEVORA_TSAN_BUILD:-build/tsan}
  cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUEVORA_TSAN=ON \
        -DCUEVORA_BUILD_TESTS=ON -DCUEVORA_BUILD_BENCH=OFF
  cmake --build "$tsan" -j "$jobs" --target test_sound test_sound_output
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}
  "$tsan"/bin/test_sound --gtest_filter='Streaming.*:SoundPlaying.*:SoundHooks.*:Musica*:ControlSonido*' || status=$?
  "$tsan"/bin/test_sound_output || status=$?
fi

after=$(checkout_state)
if [ "$before" != "$after" ]; then
  echo "The test run changed the checkout (tests must write into temporary folders only):" >&2
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") >&2 || true
  [ "$status" -ne 0 ] || status=1
fi
echo "== $mode build: built in $((built - started)) s, tested in $((SECONDS - built)) s"
exit "$status"
