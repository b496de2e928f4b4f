#!/usr/bin/env bash
# A desktop for bench/compare_builds.sh: a private headless desktop with the
# window manager, two clients, the minimal switchers and the given winhop with
# Super+A and Super+B bound, kept until STOP_FILE appears. What the
# measurements need goes to INFO_FILE as shell assignments, "ready" last:
# DISPLAY, the two windows, winhop's pid. At the end, INFO_FILE gets winhop's
# own count of the replies it awaited ("counts=...", from --verbose).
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
start_winhop_timed --verbose
bind_both
{
  echo "display=$DISPLAY one=$one two=$two winhop_pid=$WINHOP_PID harness_dir=$HARNESS_DIR"
  echo ready=1
} >"$info"
# The measurements take as long as they take; the deadline only keeps a
# desktop from outliving a coordinator that died.
HARNESS_TIMEOUT=${HOLDER_TIMEOUT:-7200} harness_wait "the stop file $stop" test -e "$stop"
echo "counts='$(quit_winhop_for_counts)'" >>"$info"
