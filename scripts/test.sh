#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

jobs=$(nproc)
build=${CUEVORA_TEST_BUILD:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUEVORA_SANITIZE=ON \
      -DCUEVORA_BUILD_TESTS=ON -DCUEVORA_BUILD_BENCH=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "$@"

# The sound engine's streaming thread, the sound controller's fade thread and their locks once
# more under ThreadSanitizer, in a tree of its own that builds only the two sound test programs.
tsan=${CUEVORA_TSAN_BUILD:-build/tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUEVORA_TSAN=ON \
      -DCUEVORA_BUILD_TESTS=ON -DCUEVORA_BUILD_BENCH=OFF
cmake --build "$tsan" -j "$jobs" --target test_sound test_sound_output
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}
"$tsan"/bin/test_sound --gtest_filter='Streaming.*:SoundPlaying.*:SoundHooks.*:Musica*:ControlSonido*'
"$tsan"/bin/test_sound_output
