#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first with AddressSanitizer
# and UndefinedBehaviorSanitizer, then in the optimised build without sanitizers (a freed address
# reused by a new object hides under the sanitizers), then the sound tests once more under
# ThreadSanitizer. Each run fails when it left a file in the checkout (ignored ones included).
# Tests whose only fault was the leak checker's tracer crashing at the program's exit (an
# intermittent fault of the checker, after the test's checks passed) run once more, even when
# other tests failed, and if the tracer crashes again, a last time without leak checking; the list
# at the end of the output names only the tests that failed for real.
# When a run is followed by another and the disk holding its tree has less than
# CUEVORA_MIN_FREE_GB (20 unless told) free, the finished tree's objects, libraries and programs
# are deleted before the next run builds (its configuration stays; the next full run rebuilds it).
# Usage: scripts/test.sh [--sanitize | --release] [extra ctest arguments]
#   (none)      all three runs, in that order (what CI runs)
#   --sanitize  the sanitizer run and the ThreadSanitizer run, tree build/test (CUEVORA_TEST_BUILD)
#   --release   the optimised run only, tree build/release (CUEVORA_RELEASE_BUILD), the tree
#               scripts/bench.sh uses
# Extra ctest arguments apply to the sanitizer and the optimised runs.
# CUEVORA_JOBS sets the number of build and test jobs (all processors unless told).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

runs="sanitize release tsan"
case "${1:-}" in
  --sanitize) runs="sanitize tsan"; shift ;;
  --release) runs="release"; shift ;;
esac

bash scripts/install-deps.sh

jobs=${CUEVORA_JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:suppressions=$root/scripts/tsan-suppressions.txt}

# Every file of the checkout that git does not hold as committed, ignored ones included, build
# trees left out. Empty output outside a git checkout.
checkout_state() {
  git rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
  local except=(':(exclude,glob)build*/**')
  local tree
  for tree in "${CUEVORA_TEST_BUILD:-}" "${CUEVORA_RELEASE_BUILD:-}" "${CUEVORA_TSAN_BUILD:-}"; do
    case "$tree" in ''|/*) ;; *) except+=(":(exclude)$tree") ;; esac
  done
  git status --porcelain --ignored --untracked-files=all -- . "${except[@]}"
}

# The failed tests of the ctest output in file $1, one name a line, each followed by a tab and
# "tracer" when its output holds the leak checker's fatal error (its tracer crashed while stopping
# the program's threads at exit, after the test's checks had passed), else "fails".
failed_tests() {
  awk '
    function close_test() { if (name != "") print name "\t" (crash ? "tracer" : "fails"); name = "" }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      close_test()
      if ($0 ~ /\*\*\*(Failed|Exception|Timeout|Not Run)/ || $0 ~ /Subprocess aborted/) {
        line = $0; sub(/^.*Test +#[0-9]+: /, "", line); sub(/ .*$/, "", line)
        name = line; crash = 0
      }
      next
    }
    /^ +Start +[0-9]+: / { close_test(); next }
    /^The following tests FAILED:/ { close_test(); next }
    name != "" && /LeakSanitizer has encountered a fatal error/ { crash = 1 }
    END { close_test() }' "$1"
}

# A ctest regular expression matching exactly the test names given one a line on standard input.
names_regex() {
  sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd'|' | sed 's/^/^(/; s/$/)$/'
}

# Free space in GiB on the disk that holds folder $1.
free_gib() {
  df -Pk "$1" | awk 'NR == 2 { print int($4 / 1048576) }'
}

# Deletes what building tree $1 made (objects, static libraries, programs), keeping its
# configuration, so that the next tree fits on a small disk.
prune_tree() {
  find "$1" -type f \( -name '*.o' -o -name '*.a' \) -delete
  rm -rf "$1/bin"
}

min_free=${CUEVORA_MIN_FREE_GB:-20}
status=0
summary=()
failures=()
before=$(checkout_state)
for run in $runs; do
  started=$SECONDS
  case "$run" in
    sanitize)
      build=${CUEVORA_TEST_BUILD:-build/test}
      cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUEVORA_SANITIZE=ON \
            -DCUEVORA_BUILD_TESTS=ON -DCUEVORA_BUILD_BENCH=ON
      ;;
    release)
      build=${CUEVORA_RELEASE_BUILD:-build/release}
      cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCUEVORA_SANITIZE=OFF \
            -DCUEVORA_BUILD_TESTS=ON -DCUEVORA_BUILD_BENCH=ON
      ;;
    tsan)
      # The sound engine's streaming thread, the sound controller's fade thread and their
      # locks, in a tree of its own that builds only the two sound test programs.
      build=${CUEVORA_TSAN_BUILD:-build/tsan}
      cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUEVORA_TSAN=ON \
            -DCUEVORA_BUILD_TESTS=ON -DCUEVORA_BUILD_BENCH=OFF
      ;;
  esac
  if [ "$run" = tsan ]; then
    cmake --build "$build" -j "$jobs" --target test_sound test_sound_output
  else
    cmake --build "$build" -j "$jobs"
  fi
  built=$SECONDS

  if [ "$run" = tsan ]; then
    "$build"/bin/test_sound --gtest_filter='Streaming.*:SoundPlaying.*:SoundHooks.*:Musica*:ControlSonido*' ||
      { status=$?; failures+=("== tsan: test_sound failed"); }
    "$build"/bin/test_sound_output || { status=$?; failures+=("== tsan: test_sound_output failed"); }
  else
    log="$build/ctest-output.log"
    rm -f "$log.rerun" "$log.last"
    run_status=0
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "$@" 2>&1 | tee "$log" ||
      run_status=$?
    real=()
    if [ "$run_status" -ne 0 ]; then
      mapfile -t real < <(failed_tests "$log" | awk -F'\t' '$2 == "fails" { print $1 }')
      tracer=$(failed_tests "$log" | awk -F'\t' '$2 == "tracer" { print $1 }')
      if [ -z "$tracer" ] && [ "${#real[@]}" -eq 0 ]; then
        real=("(ctest failed; see $log)")
      fi
      if [ -n "$tracer" ]; then
        # The leak checker's own tracer crashed at these programs' exit, after their checks had
        # passed: an intermittent fault of the checker with the GL driver's threads, not of the
        # program. They run once more, whatever else failed; a real failure fails again.
        echo "The leak checker's tracer crashed in: $(printf '%s ' $tracer); running those once more." >&2
        ctest --test-dir "$build" --output-on-failure -R "$(printf '%s\n' $tracer | names_regex)" \
          -j "$jobs" --timeout 900 2>&1 | tee "$log.rerun" || true
        mapfile -t -O "${#real[@]}" real < <(failed_tests "$log.rerun" | awk -F'\t' '$2 == "fails" { print $1 }')
        tracer=$(failed_tests "$log.rerun" | awk -F'\t' '$2 == "tracer" { print $1 }')
        if [ -n "$tracer" ]; then
          # The tracer crashed again (under load it can, for the same test, run after run): those
          # tests run a last time without the leak checker, whose tracer is the part that crashed;
          # every other check of the sanitizers stays on, and any failure now fails the run.
          echo "The tracer crashed again; running those a last time without leak checking." >&2
          ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --test-dir "$build" --output-on-failure \
            -R "$(printf '%s\n' $tracer | names_regex)" -j "$jobs" --timeout 900 2>&1 |
            tee "$log.last" || true
          mapfile -t -O "${#real[@]}" real < <(failed_tests "$log.last" | cut -f1)
        fi
      fi
    fi
    if [ "${#real[@]}" -ne 0 ]; then
      status=1
      # The names of the tests that failed for real, repeated at the very end of the output,
      # where a log cut to its tail still shows them.
      failures+=("== $run: failed tests:" "$(printf '\t%s\n' "${real[@]}")")
    fi
  fi

  after=$(checkout_state)
  if [ "$before" != "$after" ]; then
    echo "The $run run changed the checkout (tests must write into temporary folders only):" >&2
    diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") >&2 || true
    [ "$status" -ne 0 ] || status=1
    failures+=("== $run: the run changed the checkout")
    before=$after
  fi
  summary+=("== $run: built in $((built - started)) s, tested in $((SECONDS - built)) s")
  if [ "$run" != "${runs##* }" ] && [ "$(free_gib "$build")" -lt "$min_free" ]; then
    echo "Less than $min_free GiB free: deleting what the $run run built ($build) before the next run." >&2
    prune_tree "$build"
  fi
done
printf '%s\n' "${summary[@]}"
[ "${#failures[@]}" -eq 0 ] || printf '%s\n' "${failures[@]}"
exit "$status"
