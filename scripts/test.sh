#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (GUI and web tests under Xvfb).
# Extra arguments go to ctest (for example -R Dde to run some tests only).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
export LIBGL_ALWAYS_SOFTWARE=1
export VELTRANA_RUNTIME_DIR="$(mktemp -d /tmp/veltrana-test-XXXXXX)"
chmod 700 "$VELTRANA_RUNTIME_DIR"
trap 'rm -rf "$VELTRANA_RUNTIME_DIR"' EXIT
cd build
# -noreset: the server must not reset in the gaps between test programs, or a test starting
# at that moment finds no display. A test that fails for such a passing reason gets one more run.
xvfb-run -a -s "-screen 0 1600x1000x24 -noreset -maxclients 512" \
  ctest --output-on-failure --timeout 300 --parallel "$(nproc)" --repeat until-pass:2 "$@"
