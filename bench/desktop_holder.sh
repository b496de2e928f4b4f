#!/usr/bin/env bash
# A desktop for bench/compare_builds.sh and bench/key_path_anatomy.sh: a
# private headless desktop with the window manager, two clients, the minimal
# switchers and the given winhop with Super+A and Super+B bound, kept until
# STOP_FILE appears. What the measurements need goes to INFO_FILE as shell
# assignments, "ready=1" last: the display, the two windows, and the pids of
# the X server, the window manager, winhop and the first minimal switcher.
# winhop runs in the holder's environment (WINHOP_KEY_TRACE reaches it).
# With HOLDER_FILLERS=N, N more windows (bench/window_filler.cpp) and the
# bare overlay of bench/overlay_floor.cpp on F12, shaped like winhop's.
#
#   bench/desktop_holder.sh openbox|i3 WINHOP_BIN INFO_FILE STOP_FILE
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
wm=$1 winhop_bin=$2 info=$3 stop=$4
. "$root/tests/desktop/harness.sh"
. "$root/tests/desktop/steps.sh"
. "$root/bench/bench_desktop_lib.sh"
tools=$(build_dir)/bench
sample() { :; }

desktop_start
[ "$wm" = i3 ] && start_i3
start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_switchers
start_winhop_timed
bind_both
if [ "${HOLDER_FILLERS:-0}" -gt 0 ]; then
  harness_spawn filler "$tools/window_filler" "$HOLDER_FILLERS"
  HARNESS_TIMEOUT=150 harness_wait "the window manager to list $HOLDER_FILLERS windows" grep -q '^ready' "$HARNESS_DIR/filler.out"
  harness_spawn floor "$tools/overlay_floor" $KEY_F12 "$(overlay_window)"
  harness_wait "the bare overlay's grab" grep -q '^ready' "$HARNESS_DIR/floor.out"
  echo "overlay_window=$(overlay_window) floor_window=$(awk '/^ready/ {print $2}' "$HARNESS_DIR/floor.out")" >"$info.windows"
fi
xvfb_pid=$(pgrep -P $$ -x Xvfb | head -n1)
wm_pid=$(pgrep -P $$ -x "$wm" | tail -n1)
{
  echo "display=$DISPLAY one=$one two=$two"
  echo "xvfb_pid=$xvfb_pid wm_pid=$wm_pid winhop_pid=$WINHOP_PID minimal_pid=$MINIMAL_PID"
  [ -e "$info.windows" ] && cat "$info.windows"
  echo ready=1
} >"$info"
# The measurements take as long as they take; the deadline only keeps a
# desktop from outliving a coordinator that died.
HARNESS_TIMEOUT=${HOLDER_TIMEOUT:-7200} harness_wait "the stop file $stop" test -e "$stop"
# winhop writes its key trace as it exits.
"$(build_dir)/winhopctl" quit >/dev/null 2>&1 || kill -TERM "$WINHOP_PID"
harness_wait "winhop to quit" winhop_gone
