#!/usr/bin/env bash
# The readers' fuzz targets under libFuzzer, for a longer run than the test suite's replay:
# builds them with clang into build-fuzz/ and runs each for a while on one core.
#   scripts/fuzz.sh [--seconds N] [--jobs J] [target ...]
# N seconds each (600 by default), J targets at once (1); every target (tests/fuzz) by default.
# A run starts from the target's kept inputs and fixtures and writes what it finds worth keeping
# to build-fuzz/corpus/<target>/, a crash's input to build-fuzz/crashes/<target>/, its log to
# build-fuzz/logs/<target>.log. To keep what a run found, merge it into the kept corpus:
#   build-fuzz/tests/fuzz_png -merge=1 tests/fuzz/corpus/fuzz_png build-fuzz/corpus/fuzz_png
# and put a crash's input there too once its fault is mended, so the suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=600
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//'))
fi
# libFuzzer comes with clang, which the suite itself does without.
if ! command -v clang++ >/dev/null 2>&1 || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANA_FUZZ=ON \
  -DVELTRANA_BUILD_TESTS=OFF -DVELTRANA_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --parallel "${VELTRANA_JOBS:-$(nproc)}" --target "${targets[@]}"
mkdir -p build-fuzz/logs
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run() {
  local t="$1"
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t"
  local inputs=()
  while IFS= read -r line; do
    [ -n "$line" ] && [ -e "$line" ] && inputs+=("$line")
  done < "build-fuzz/tests/$t.inputs"
  local status=0
  "build-fuzz/tests/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/crashes/$t/" "build-fuzz/corpus/$t" "${inputs[@]}" \
    > "build-fuzz/logs/$t.log" 2>&1 || status=$?
  # The last coverage line and the final figures: executions, features, corpus.
  echo "== $t (exit $status): $(grep -E '^#[0-9]+' "build-fuzz/logs/$t.log" | tail -n 1)"
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "build-fuzz/logs/$t.log" | sed 's/^/   /'
  [ "$status" -eq 0 ] || grep -m1 -A12 -E 'ERROR|fuzz check failed|deadly signal' "build-fuzz/logs/$t.log" | sed 's/^/   /'
  return "$status"
}
status=0
pids=()
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
