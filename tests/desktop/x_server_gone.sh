#!/usr/bin/env bash
# When the X server goes away, winhop says so in one line naming the display
# and exits with status 1.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
desktop_start

start_winhop
xvfb=${HARNESS_PIDS[0]}
kill -TERM "$xvfb"
status=0
wait "$WINHOP_PID" || status=$?
[ "$status" = 1 ] || fail "winhop exited $status when the X server went away"
# Besides what it said at start-up: ready, that this desktop has no tray, and
# (for browser tabs) what it said of the accessibility bus: turning it on,
# and its launcher going with the display.
lines=$(grep -v -e '^winhop: ready' -e 'no system tray' -e 'accessibility' "$HARNESS_DIR/winhop.err" | grep -c .)
[ "$lines" = 1 ] || fail "winhop said $lines lines: $(cat "$HARNESS_DIR/winhop.err")"
grep -qF "lost the X display $DISPLAY" "$HARNESS_DIR/winhop.err" ||
  fail "no word of the display: $(cat "$HARNESS_DIR/winhop.err")"
pass "one line, status 1: $(cat "$HARNESS_DIR/winhop.err")"
