#!/usr/bin/env bash
# The message layer under AddressSanitizer and UndefinedBehaviorSanitizer: a second build in
# build-asan/ with only the programs and tests that carry messages (the endpoint and its
# senders, the manager's relay, the browser's command answers and the message floods against
# the real browser and manager). Called by scripts/test.sh after the main suite, under the same
# display and environment; may also be run on its own (it then needs a display).
#   test-asan.sh          builds, then runs the tests
#   test-asan.sh build    only builds (no display needed)
#   test-asan.sh run      only runs the tests of an earlier build
set -euo pipefail
step="${1:-all}"
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
sanitize="-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
tests=(platform_dde_tests shell_messages_tests companions_manager_tests message_flood_tests)
# The fuzz targets' replay of their kept inputs (tests/fuzz): the readers of the message
# layer, the data files and download names are instrumented here; the picture readers are
# run under the sanitizers by the fuzzer's own build (scripts/fuzz.sh).
fuzz=($(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//'))
# The message layer's own code is instrumented: the endpoint, the browser's and the manager's
# senders and handlers, the workers' link, the programs and the tests. The rest of the programs
# (pictures, pages, web engine) is built as in the main build and comes from the compiler cache.
instrumented="veltrana_platform;veltrana_shell;veltrana_companions_common;veltrana_manager"
instrumented+=";VeltranaManager;Veltrana4;veltrana_companions_testkit;${tests[*]};${fuzz[*]}"
instrumented="${instrumented// /;}"
if [ "$step" != run ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRANA_SANITIZE_TARGETS="$instrumented" -DVELTRANA_SANITIZE_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DVELTRANA_BUILD_BENCHMARKS=OFF \
    "${launcher[@]}" >/dev/null
  # VELTRANA_JOBS holds the build to fewer compilers at once, as scripts/build.sh does.
  cmake --build build-asan --parallel "${VELTRANA_JOBS:-$(nproc)}" --target "${tests[@]}" "${fuzz[@]}"
fi
[ "$step" = build ] && exit 0

# Leaks of the libraries at exit are not this layer's business; memory errors and undefined
# behaviour end the program with a report.
# Only part of the code is instrumented, so the standard containers' annotations would mislead.
# The sized delete check stays on: only the browser, which loads the web engine (whose own code
# deletes some objects through a base of another size), leaves it out, by its own defaults
# (programs/browser/main.cpp).
export ASAN_OPTIONS="detect_leaks=0:detect_container_overflow=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export VELTRANA_PROGRAM_DIR="$PWD/build-asan/bin"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
status=0
for t in "${tests[@]}"; do
  echo "== $t (AddressSanitizer)"
  # Each test program gets its own runtime folder, as ctest's runs do.
  runtime="$(mktemp -d /tmp/veltrana-asan-XXXXXX)"
  chmod 700 "$runtime"
  result=0
  VELTRANA_RUNTIME_DIR="$runtime" "build-asan/tests/$t" --gtest_brief=1 || result=$?
  rm -rf "$runtime"
  # A program whose tests passed but for some that could not run here (those that need root, say)
  # ends with 77, which ctest counts as skipped, and so does this part: the skipped tests are
  # named above, and no failure hides behind them (a failure ends with another code).
  case $result in
    0) ;;
    77) echo "== $t: passed, some of its tests skipped here" ;;
    *) echo "== $t failed ($result)"; status=1 ;;
  esac
done
for t in "${fuzz[@]}"; do
  echo "== $t (AddressSanitizer)"
  # Each input's name goes to the error output before it runs; only a failure shows them.
  if ! "build-asan/tests/$t" 2> "build-asan/$t.log"; then
    tail -n 40 "build-asan/$t.log"
    status=1
  fi
done
exit $status
