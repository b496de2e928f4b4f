#!/usr/bin/env bash
# Where the time of one switch goes, from the key event leaving the X server
# to the activation request leaving the switcher and on to the window
# manager's answer: winhop (Super+A / Super+B) and the minimal switcher
# (bench/minimal_switcher.cpp, Super+U / Super+I) switch in turn, Super held
# through the run, on a private headless desktop (bench/desktop_holder.sh)
# while `perf record` stamps every system call, wake-up and context switch of
# the X server, the window manager, winhop and the switcher, and winhop marks
# the steps inside it (WINHOP_KEY_TRACE, platform/linux/x11/key_path_trace.h),
# all on CLOCK_MONOTONIC; bench/key_path_anatomy.py sets them side by side,
# sample by sample. With WINHOP_BEFORE naming another winhop, that one gets a
# desktop of its own beside the first, measured round by round in the same
# run. It measures and judges nothing; tracing every system call slows each
# by a microsecond or two.
#
#   bench/key_path_anatomy.sh [openbox|i3 (openbox)] [ROUNDS (100)] [RESULTS_DIR]
#
# WINHOP_BIN is the winhop to run (default: the build's).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
wm=${1:-openbox} rounds=${2:-100}
results=${3:-$root/build/bench-results/anatomy-$wm-$(date -u +%Y%m%dT%H%M%SZ)}
export WINHOP_BUILD=${WINHOP_BUILD:-$root/build}
command -v perf >/dev/null || { echo "key_path_anatomy: perf is missing (linux-perf)" >&2; exit 1; }
cmake --build "$WINHOP_BUILD" -j6 --target winhop key_logger x_probe switch_latency minimal_switcher \
  winhopctl >/dev/null || exit 1
mkdir -p "$results/tmp"
export TMPDIR="$results/tmp"
. "$root/bench/bench_desktop_lib.sh"

names=(after) binaries=("${WINHOP_BIN:-$WINHOP_BUILD/winhop}")
[ -n "${WINHOP_BEFORE:-}" ] && names+=(before) binaries+=("$WINHOP_BEFORE")
holders=()
trap 'for n in "${names[@]}"; do touch "$results/$n.stop"; done' EXIT
for i in "${!names[@]}"; do
  n=${names[i]}
  rm -f "$results/$n.info" "$results/$n.stop" "$results/$n.trace"
  WINHOP_KEY_TRACE="$results/$n.trace" bash "$root/bench/desktop_holder.sh" "$wm" "${binaries[i]}" \
    "$results/$n.info" "$results/$n.stop" >"$results/$n.log" 2>&1 &
  holders+=($!)
done
pids=() args=()
for n in "${names[@]}"; do
  tries=0
  until grep -q '^ready=1' "$results/$n.info" 2>/dev/null; do
    ((tries++ < 3000)) || { echo "key_path_anatomy: the $n desktop never got ready:" >&2; cat "$results/$n.log" >&2; exit 1; }
    sleep 0.05
  done
  . "$results/$n.info"
  pids+=("$xvfb_pid" "$wm_pid" "$winhop_pid" "$minimal_pid")
  args+=(--display "$display" --hold $SUPER "$one" "$two" "$n: winhop=key::$KEY_A:$KEY_B"
    "$n: minimal-switcher=key::$KEY_U:$KEY_I" "$n: wm-request=request")
done
# Whose connection each of the X servers' descriptors is (ss -xp).
ss -xpn >"$results/sockets"

# Recording starts disabled and is enabled once perf has attached: the
# enable's acknowledgement is the barrier.
ctl=$results/tmp/perf.ctl ack=$results/tmp/perf.ack
rm -f "$ctl" "$ack"; mkfifo "$ctl" "$ack"
perf record -q -k CLOCK_MONOTONIC -D -1 --control "fifo:$ctl,$ack" \
  -e raw_syscalls:sys_enter -e raw_syscalls:sys_exit -e sched:sched_switch -e sched:sched_wakeup \
  -p "$(IFS=,; echo "${pids[*]}")" -o "$results/perf.data" 2>"$results/perf.err" &
perf_pid=$!
exec {ctl_fd}>"$ctl" {ack_fd}<"$ack"
echo enable >&"$ctl_fd"
IFS= read -r -t 20 -u "$ack_fd" line || { echo "perf never started recording: $(cat "$results/perf.err")" >&2; exit 1; }

"$WINHOP_BUILD/bench/switch_latency" --stamps --rounds "$rounds" --measure switch "${args[@]}" >"$results/switches.tsv"

echo disable >&"$ctl_fd"
IFS= read -r -t 20 -u "$ack_fd" line
kill -INT "$perf_pid"; wait "$perf_pid"
for n in "${names[@]}"; do touch "$results/$n.stop"; done
wait "${holders[@]}"
perf script -i "$results/perf.data" -F tid,time,event,trace --ns >"$results/perf.txt" 2>/dev/null
python3 "$root/bench/key_path_anatomy.py" "$results" | tee "$results/anatomy.md"
