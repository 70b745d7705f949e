#!/usr/bin/env bash
# Runs chosen tests of the running browser once more as an ordinary account, with the web engine's
# sandbox on, when the suite runs as root (as CI does; root must turn the sandbox off). ctest calls
# it (the Sandboxed.* tests):
#   sandboxed-test.sh prepare <build dir> <test program>...   account, copies, sandbox check
#   sandboxed-test.sh run <build dir> <test program name> <test name>
#   sandboxed-test.sh clean <build dir>
# The account (veltrana-sandbox, no login, no home of its own) is made once and kept. It may not
# be able to enter the build's folder (a clone below /root, say), so the test programs and the
# program folder are copied for it into a folder only it and root may read; the tests find the
# programs there through VELTRANA_PROGRAM_COPY. Each run gets a home, a runtime folder and a
# temporary folder of its own; the test programs start their own X servers as that account.
# A run that cannot happen (not root, or no user namespaces for the sandbox) says why and ends
# with 77, which ctest counts as skipped: it never passes silently.
set -euo pipefail

account=veltrana-sandbox
skip=77
command=${1:?command}
build=$(cd "${2:?build dir}" && pwd)
shift 2
stage="${TMPDIR:-/tmp}/veltrana-sandboxed-$(printf '%s' "$build" | sha256sum | cut -c1-16)"

as_account() {
  setpriv --reuid="$account" --regid="$account" --init-groups --inh-caps=-all --bounding-set=-all "$@"
}

case "$command" in
prepare)
  if [ "$(id -u)" -ne 0 ]; then
    echo "sandboxed runs: not root, so every test already runs with the engine's sandbox on"
    exit 0
  fi
  if ! id -u "$account" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$account" \
      || id -u "$account" >/dev/null
  fi
  rm -rf "$stage"
  mkdir -p "$stage/bin" "$stage/tests"
  chown "root:$account" "$stage" "$stage/bin" "$stage/tests"
  chmod 0750 "$stage" "$stage/bin" "$stage/tests"
  # The program folder's files and the test programs, programs without their debugging sections;
  # the setup program whole, since its archive lies behind the program, where objcopy drops it.
  copy() { objcopy --strip-debug "$1" "$2" 2>/dev/null || cp "$1" "$2"; }
  for file in "$build"/bin/*; do
    case "$(basename "$file")" in
      Veltrana4Setup) cp "$file" "$stage/bin/Veltrana4Setup" ;;
      *) if [ -f "$file" ]; then copy "$file" "$stage/bin/$(basename "$file")"; fi ;;
    esac
  done
  for test in "$@"; do
    copy "$test" "$stage/tests/$(basename "$test")"
  done
  chgrp -R "$account" "$stage/bin" "$stage/tests"
  chmod -R g+rX,g-w,o-rwx "$stage/bin" "$stage/tests"
  # The engine's sandbox puts its processes into user, process and network namespaces of their
  # own; an account that may not make them gets no sandbox, and the engine no renderer.
  if ! reason=$(as_account unshare --user --map-root-user --pid --net --fork true 2>&1); then
    echo "no user namespaces for $account: ${reason:-unshare failed}" > "$stage/unavailable"
    echo "sandboxed runs: the engine's sandbox cannot run here ($(cat "$stage/unavailable"))"
  fi
  ;;
run)
  program=${1:?test program}
  test=${2:?test name}
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: not root, so the plain run of $test already had the engine's sandbox on"
    exit $skip
  fi
  if [ ! -x "$stage/tests/$program" ]; then
    echo "sandboxed runs: $stage is not prepared (the Sandboxed.Prepare test)" >&2
    exit 1
  fi
  if [ -f "$stage/unavailable" ]; then
    echo "SKIPPED: the engine's sandbox cannot run on this machine: $(cat "$stage/unavailable")"
    exit $skip
  fi
  # Short paths: the browser's message sockets lie in folders made below TMPDIR, and a socket's
  # path holds at most 107 bytes.
  own=$(mktemp -d /tmp/vs-XXXXXX)
  mkdir -p "$own/h" "$own/r" "$own/t"
  chown -R "$account:$account" "$own"
  chmod 0700 "$own" "$own/h" "$own/r" "$own/t"
  trap 'rm -rf "$own"' EXIT
  echo "as $account with the engine's sandbox on: $test"
  # Only what the tests need of the environment; never QTWEBENGINE_DISABLE_SANDBOX.
  set +e
  as_account env -i \
    PATH=/usr/local/bin:/usr/bin:/bin LANG="${LANG:-C.UTF-8}" \
    HOME="$own/h" XDG_RUNTIME_DIR="$own/r" TMPDIR="$own/t" \
    VELTRANA_RUNTIME_DIR="$own/r" VELTRANA_PROGRAM_COPY="$stage/bin" \
    QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE="${LIBGL_ALWAYS_SOFTWARE:-1}" \
    QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-}" \
    VELTRANA_ADDRESS_WEATHER="${VELTRANA_ADDRESS_WEATHER-}" \
    "$stage/tests/$program" --gtest_filter="$test"
  status=$?
  set -e
  exit $status
  ;;
clean)
  rm -rf "$stage"
  ;;
*)
  echo "usage: $0 prepare|run|clean <build dir> ..." >&2
  exit 2
  ;;
esac
