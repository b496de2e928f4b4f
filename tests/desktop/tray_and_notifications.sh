#!/usr/bin/env bash
# What winhop tells where the desktop has no tray yet, a notification service
# that later dies, and no sound server. Without a tray it says so once on
# stderr; a second copy's "already running" goes to the notification service
# (no box to answer, the notification sent before that copy ends) and points
# to `winhopctl quit`; once a tray comes the icon is in it and the same alert
# points to the tray; the missing sound server is said once, at the first
# sound; the service's death is said once, and the next alert is a box again.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
command -v trayer >/dev/null || fail "trayer is missing (scripts/setup installs it)"
desktop_start
err="$HARNESS_DIR/winhop.err"
said() { grep -c -- "$1" "$err"; }

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
harness_spawn notifications "$(build_dir)/tests/shell/fake_notifications"
notifier=$HARNESS_PID
harness_wait "the notification service" grep -q '^ready' "$HARNESS_DIR/notifications.out"
start_winhop
[ "$(said 'no system tray')" = 1 ] || fail "not one line about the missing tray"
pass "no tray: said once"

# A second copy, as a person starting winhop again would; it ends by itself.
notes() { grep -c $'^notify winhop\twinhop is currently running\\.' "$HARNESS_DIR/notifications.out"; }
second_copy() {
  "$(build_dir)/winhop" >/dev/null 2>"$HARNESS_DIR/second.err" &
  local pid=$!
  harness_track "$pid"
  harness_wait "the second winhop to end without an answer" bash -c "! kill -0 $pid 2>/dev/null"
}
last_note() { grep $'^notify winhop\twinhop is currently running' "$HARNESS_DIR/notifications.out" | tail -n1; }
second_copy
[ "$(notes)" = 1 ] || fail "the second copy's alert did not reach the notification service"
last_note | grep -q 'winhopctl quit' || fail "without a tray the alert does not point to winhopctl: $(last_note)"
xdotool search --name '^winhop is currently running\.$' >/dev/null 2>&1 && fail "a box came with the notification"
pass "already running: a notification pointing to winhopctl quit"

# The tray comes late: the icon is in it, and the alert points to it.
tray_holds_winhop() {
  local panel; panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -n1)
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep -q '("winhop"'
}
harness_spawn trayer trayer --edge top --align right --widthtype pixel --width 120 --height 24
harness_wait "the tray" tray_running
harness_wait "winhop's icon in the tray that came" tray_holds_winhop
second_copy
[ "$(notes)" = 2 ] || fail "the second alert did not reach the notification service"
last_note | grep -q "in the panel's tray" || fail "with a tray the alert does not point to it: $(last_note)"
pass "the icon came with the tray; the alert points to it"

# Rebinding a string plays Funk: no sound server here, said at the first.
activate "$one"; bind_focused a
activate "$two"; bind_focused a
harness_wait "the missing sound server to be said" grep -q 'no sound server' "$err"
activate "$one"; bind_focused a
[ "$(said 'no sound server')" = 1 ] || fail "the missing sound server was said $(said 'no sound server') times"
pass "no sound server: said once"

# The service dies: said once; the next alert is a box, answered.
kill "$notifier"
harness_wait "the service's death to be said" grep -q 'notification service left the bus' "$err"
"$(build_dir)/winhop" >/dev/null 2>"$HARNESS_DIR/third.err" &
third=$!
harness_track "$third"
box() { xdotool search --onlyvisible --name '^winhop is currently running\.$' 2>/dev/null | head -n1; }
box_shown() { [ -n "$(box)" ]; }
harness_wait "the third winhop's box" box_shown
xdotool windowactivate --sync "$(box)" key Return
harness_wait "the third winhop to end" bash -c "! kill -0 $third 2>/dev/null"
[ "$(said 'notification service left the bus')" = 1 ] || fail "the service's death was said more than once"
winhop_alive || fail "winhop died"
pass "the service died: said once, the alert is a box again"
