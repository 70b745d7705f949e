#!/bin/bash
# Idle CPU of the browser: starts Veltrana4 from a copy of the program folder under its own
# virtual display, lets it settle, and reads its CPU time from /proc over a window of seconds.
# The frame's follow timer runs all the time, so this is the figure to watch (target: < 1 % of
# one core).
#
#   shell/frame/bench/idle_cpu.sh [program folder (default build/bin)] [seconds (default 30)]
set -euo pipefail

program_dir=${1:-build/bin}
seconds=${2:-30}
[ -x "$program_dir/Veltrana4" ] || { echo "no Veltrana4 in $program_dir" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$program_dir"/. "$work/"
mkdir -m 700 "$work/runtime"

cat > "$work/measure.sh" <<INNER
#!/bin/bash
export QTWEBENGINE_DISABLE_SANDBOX=1
export VELTRANA_RUNTIME_DIR="$work/runtime"
"$work/Veltrana4" >/dev/null 2>&1 &
pid=\$!
sleep 5
ticks() { awk '{print \$14 + \$15}' /proc/\$pid/stat; }
hz=\$(getconf CLK_TCK)
before=\$(ticks)
sleep $seconds
after=\$(ticks)
kill \$pid 2>/dev/null || true
awk -v a="\$after" -v b="\$before" -v hz="\$hz" -v s="$seconds" \
  'BEGIN { printf "idle CPU over %d s: %.2f %% of one core (%d ticks at %d Hz)\n", s, (a - b) * 100 / (hz * s), a - b, hz }'
INNER
chmod +x "$work/measure.sh"
xvfb-run -a -s "-screen 0 1920x1080x24" "$work/measure.sh"
