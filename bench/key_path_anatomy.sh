#!/usr/bin/env bash
# Where the time of one switch goes, from the key event leaving the X server
# to the activation request leaving the switcher and on to the window
# manager's answer: winhop (Super+A / Super+B) and the minimal switcher
# (bench/minimal_switcher.cpp) switch in turn on a private headless desktop
# while `perf record` stamps every system call, wake-up and context switch of
# the X server, the window manager, winhop and the switcher, and winhop marks
# the steps inside it (WINHOP_KEY_TRACE, platform/linux/x11/key_path_trace.h),
# all on CLOCK_MONOTONIC; bench/key_path_anatomy.py sets them side by side,
# sample by sample. It measures and judges nothing.
#
#   bench/key_path_anatomy.sh [openbox|i3 (openbox)] [ROUNDS (60)] [RESULTS_DIR]
#
# WINHOP_BIN is the winhop to run (default: the build's).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
wm=${1:-openbox} rounds=${2:-60}
results=${3:-$root/build/bench-results/anatomy-$wm-$(date -u +%Y%m%dT%H%M%SZ)}
export WINHOP_BUILD=${WINHOP_BUILD:-$root/build}
command -v perf >/dev/null || { echo "key_path_anatomy: perf is missing (linux-perf)" >&2; exit 1; }
cmake --build "$WINHOP_BUILD" -j6 --target winhop key_logger x_probe switch_latency minimal_switcher \
  winhopctl >/dev/null || exit 1
mkdir -p "$results/tmp"
export TMPDIR="$results/tmp"
. "$root/tests/desktop/harness.sh"
. "$root/tests/desktop/steps.sh"
. "$root/bench/bench_desktop_lib.sh"
tools=$(build_dir)/bench
winhop_bin=${WINHOP_BIN:-$(build_dir)/winhop}
sample() { :; }

desktop_start
[ "$wm" = i3 ] && start_i3
start_client one; one=$CLIENT_WINDOW
start_client two; two=$CLIENT_WINDOW
start_switchers
WINHOP_KEY_TRACE="$results/winhop.trace" start_winhop_timed
bind_both

xvfb_pid=$(pgrep -P $$ -x Xvfb | head -n1)
wm_pid=$(pgrep -P $$ -x "$wm" | tail -n1)
[ -n "$xvfb_pid" ] && [ -n "$wm_pid" ] || fail "cannot find the pids of Xvfb ($xvfb_pid) and $wm ($wm_pid)"
{
  echo "xvfb $xvfb_pid"; echo "wm $wm_pid"; echo "winhop $WINHOP_PID"; echo "minimal $MINIMAL_PID"
  # Which of each program's sockets is which: the X server's end of every
  # client's connection, by the peer's inode (ss -xp).
} >"$results/pids"
ss -xpn >"$results/sockets"

# Recording starts disabled, and is enabled once perf has attached: the
# enable's acknowledgement is the barrier.
mkfifo "$HARNESS_DIR/perf.ctl" "$HARNESS_DIR/perf.ack"
perf record -q -k CLOCK_MONOTONIC -D -1 --control "fifo:$HARNESS_DIR/perf.ctl,$HARNESS_DIR/perf.ack" \
  -e raw_syscalls:sys_enter -e raw_syscalls:sys_exit -e sched:sched_switch -e sched:sched_wakeup \
  -p "$xvfb_pid,$wm_pid,$WINHOP_PID,$MINIMAL_PID" -o "$results/perf.data" 2>"$results/perf.err" &
PERF_PID=$!
exec {ctl}>"$HARNESS_DIR/perf.ctl" {ack}<"$HARNESS_DIR/perf.ack"
echo enable >&"$ctl"
IFS= read -r -t 20 -u "$ack" line || fail "perf never started recording: $(cat "$results/perf.err")"

# Super held through the run, as a person switching again and again.
"$tools/switch_latency" --stamps --rounds "$rounds" --measure switch --hold $SUPER "$one" "$two" \
  winhop=key::$KEY_A:$KEY_B minimal-switcher=key::$KEY_U:$KEY_I wm-request=request >"$results/switches.tsv"

echo disable >&"$ctl"
IFS= read -r -t 20 -u "$ack" line
kill -INT "$PERF_PID"; wait "$PERF_PID"
# winhop writes its marks as it exits.
"$(build_dir)/winhopctl" quit >/dev/null 2>&1 || kill -TERM "$WINHOP_PID"
harness_wait "winhop to quit and write its marks" winhop_gone
perf script -i "$results/perf.data" -F tid,time,event,trace --ns >"$results/perf.txt" 2>/dev/null
python3 "$root/bench/key_path_anatomy.py" "$results" | tee "$results/anatomy.md"
