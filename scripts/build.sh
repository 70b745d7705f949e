#!/usr/bin/env bash
# Configures and builds into build/; build/bin is the program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Paths below the source root are hashed relative to it, so every checkout shares one cache.
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# The benchmarks are built unless VELTRANA_BENCHMARKS=OFF (the test command does without them).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELTRANA_BUILD_BENCHMARKS="${VELTRANA_BENCHMARKS:-ON}" "${launcher[@]}" >/dev/null
# VELTRANA_JOBS holds the build to fewer compilers at once (on a machine shared with other work).
cmake --build build --parallel "${VELTRANA_JOBS:-$(nproc)}"
