#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (GUI and web tests under Xvfb).
# Extra arguments go to ctest (for example -R Dde to run some tests only). The whole suite is
# followed by the message layer under the sanitizers (scripts/test-asan.sh, its own build in
# build-asan/); VELTRANA_ASAN=1 runs that part with a chosen subset too, VELTRANA_ASAN=0 skips it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each part says how long it took, so a slow one shows in CI's output.
phase() { echo "== $1 took $((SECONDS - phase_start)) s"; phase_start=$SECONDS; }
# The lines where the failing tests said what went wrong (gtest's "Failure", a timeout, a crash),
# a few after each, out of the suite's output: a failure is seen at the end, under its summary.
failures() {
  # A test a build file names that no program lists stops ctest before any test runs.
  if grep -q '^CMake Error' build/ctest-output.log 2>/dev/null; then
    echo "== ctest could not read its tests"
    grep -A14 '^CMake Error' build/ctest-output.log | head -n 60 || true
  fi
  grep -q 'tests FAILED:' build/ctest-output.log 2>/dev/null || return 0
  echo "== what the failing tests said"
  grep -E -A4 ': Failure$|\*\*\*(Timeout|Exception)|Segmentation fault|^\[  FAILED  \]' build/ctest-output.log \
    | head -n 80 || true
}
# The tests that were run again after a run that did not pass: ctest writes a line for each run of
# a test (" 12/703 Test  #12: Name .....   Passed   1.20 sec", its counts padded to the widest;
# a second run's line has no count). A test that passes only when run again is a
# fault all the same: each is named with what its runs said, at the very end of the output, and
# it fails the command. (The second run is only there to tell a flaky test from a broken one.)
retried() {
  rm -f build/ctest-retried.txt
  [ -f build/ctest-output.log ] || return 0
  awk '
    /^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: / && match($0, / \.\.\.+/) {
      line = $0
      sub(/^ *([0-9]+\/[0-9]+ +)?Test +#/, "", line)
      id = line; sub(/:.*/, "", id)
      match(line, / \.\.\.+/)
      name = substr(line, length(id) + 3, RSTART - length(id) - 3)
      said = substr(line, RSTART + RLENGTH)
      sub(/^ *(\*\*\*)?/, "", said); sub(/ +[0-9.]+ sec.*$/, "", said)
      if (id in runs) {
        if (last[id] != "Passed" && last[id] != "Skipped")
          again[id] = 1
        runs[id] = runs[id] ", then " said
      } else {
        runs[id] = said
      }
      last[id] = said
      names[id] = name
    }
    END { for (id in again) print "  " names[id] ": " runs[id] }
  ' build/ctest-output.log | sort > build/ctest-retried.txt
  if [ -s build/ctest-retried.txt ]; then
    echo "== tests that passed only when run again, or failed every run (each a fault: every test must pass on its first run)"
    cat build/ctest-retried.txt
    status=1
  fi
}
phase_start=$SECONDS
bash scripts/setup.sh
phase "setup"
# The suite runs no benchmark, so they are left out of its build (scripts/run.sh builds them).
VELTRANA_BENCHMARKS=OFF bash scripts/build.sh
phase "build"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
export LIBGL_ALWAYS_SOFTWARE=1
# Nothing leaves the machine: the welcome page's weather asks no outside site.
export VELTRANA_ADDRESS_WEATHER=
# A test program that has not ended a minute after its tests ran writes where its threads stand
# into this file and fails, whatever its tests said; the file is shown at the end.
export VELTRANA_TEARDOWN_LOG="$PWD/build/teardown-hangs.log"
rm -f "$VELTRANA_TEARDOWN_LOG"
export VELTRANA_RUNTIME_DIR="$(mktemp -d /tmp/veltrana-test-XXXXXX)"
chmod 700 "$VELTRANA_RUNTIME_DIR"
trap 'rm -rf "$VELTRANA_RUNTIME_DIR"' EXIT
# The message layer under the sanitizers (skipped when only some tests are asked for): its build
# runs beside the suite at the lowest priority, on what the tests leave of the processors (they
# spend much of their time waiting), and its tests after the suite.
asan="${VELTRANA_ASAN:-$([ $# -eq 0 ] && echo 1 || echo 0)}"
if [ "$asan" = 1 ]; then
  nice -n 19 bash scripts/test-asan.sh build > build/asan-build.log 2>&1 &
  asan_build=$!
fi
status=0
(
cd build
# Most tests spend much of their time waiting on other processes (the browser, its engine, the
# servers), so twice as many tests as there are processors run at once. The tests that type, click
# and sample animations each take a "desktop", of which there are as many as processors, so that
# they never crowd one another onto a busy core. On a fresh build the longest tests go first, by
# the times of an earlier run (ctest keeps them up to date after each run).
if [ ! -f Testing/Temporary/CTestCostData.txt ] && [ -f ../tests/ctest-costs.txt ]; then
  mkdir -p Testing/Temporary
  cp ../tests/ctest-costs.txt Testing/Temporary/CTestCostData.txt
fi
mkdir -p Testing
cores=$(nproc)
jobs=$(( cores * 2 ))
printf '{"version":{"major":1,"minor":0},"local":[{"desktop":[{"id":"0","slots":%d}]}]}\n' "$cores" \
  > Testing/desktops.json
# -noreset: the server must not reset in the gaps between test programs, or a test starting
# at that moment finds no display. A test that fails gets one more run, which tells a fault that
# comes and goes from one that stays: every test that was run again is named at the end of the
# output with what each of its runs said, and fails the command, whatever its second run said.
xvfb-run -a -s "-screen 0 1600x1000x24 -noreset -maxclients 512" \
  ctest --output-on-failure --timeout 300 --parallel "$jobs" --resource-spec-file Testing/desktops.json \
  --repeat until-pass:2 "$@"
) 2>&1 | tee build/ctest-output.log || status=1
phase "tests"
if [ "$asan" = 1 ]; then
  if wait "$asan_build"; then
    phase "rest of the sanitizer build"
    xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" bash scripts/test-asan.sh run || status=1
    phase "sanitizer tests"
  else
    tail -n 60 build/asan-build.log
    echo "== the sanitizer build failed (build/asan-build.log)"
    status=1
  fi
fi
# What the failing tests said, then the suite's own summary, close the output.
if [ -s "$VELTRANA_TEARDOWN_LOG" ]; then
  echo "== test programs that hung after their tests ($VELTRANA_TEARDOWN_LOG)"
  head -n 300 "$VELTRANA_TEARDOWN_LOG"
fi
failures
retried
if [ "$asan" = 1 ]; then
  sed -n '/tests passed, /,$p' build/ctest-output.log
fi
# ctest's summary counts a test that passed when run again as passed: the last word is this.
if [ -s build/ctest-retried.txt ]; then
  echo "== FAILED: $(wc -l < build/ctest-retried.txt) test(s) did not pass their first run (named above)"
fi
exit $status
