#!/usr/bin/env bash
# Switch latency, idle memory and idle CPU of winhop on a private headless
# desktop (the desktop-test harness). It prints numbers and judges none.
#
#   bench/run_switch_bench.sh [SWITCHES (default 400)] [IDLE_SECONDS (default 10)]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
switches=${1:-400}
idle=${2:-10}
export WINHOP_BUILD=${WINHOP_BUILD:-$root/build}
cmake --build "$WINHOP_BUILD" --target winhop key_logger x_probe switch_latency >/dev/null || exit 1
. "$root/tests/desktop/harness.sh"
. "$root/tests/desktop/steps.sh"
desktop_start

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_winhop
bind_focused b
activate "$one"; bind_focused a

ticks() { awk '{print $14 + $15}' "/proc/$WINHOP_PID/stat"; }
rss() { awk '/VmRSS/ {print $2, $3}' "/proc/$WINHOP_PID/status"; }
hz=$(getconf CLK_TCK)
echo "winhop $(cat "$HARNESS_DIR/winhop.ready"), Xvfb $DISPLAY, openbox"
echo "idle RSS after start-up: $(rss)"
before=$(ticks); start=$(date +%s.%N)
sleep "$idle"  # idle on purpose: this is what is measured
after=$(ticks); end=$(date +%s.%N)
awk -v t=$((after - before)) -v hz="$hz" -v a="$start" -v b="$end" \
  'BEGIN {printf "idle CPU over %.1f s: %d ticks = %.3f%% of one core\n", b - a, t, 100 * t / hz / (b - a)}'

"$WINHOP_BUILD/bench/switch_latency" "$switches" "$one" 38 "$two" 56 133
echo "RSS after $switches switches each way: $(rss)"
