#!/usr/bin/env bash
# winhop on KWin when things go wrong: no KWin on the bus, a second copy, a
# winhop that died and left its script loaded, and KWin going away.
set -u
. "$(dirname "$0")/kwin_harness.sh"
kwin_require
[ -x "$(build_dir)/winhop" ] || skip "winhop was not built"
kwin_start
kwin_input_start
kwin_window beta
kwin_window alpha

# A bus without KWin: one line and status 1.
harness_spawn bus2 dbus-daemon --session --nofork --address="unix:path=$HARNESS_DIR/bus2"
harness_wait "the second bus" test -S "$HARNESS_DIR/bus2"
DBUS_SESSION_BUS_ADDRESS=unix:path=$HARNESS_DIR/bus2 "$(build_dir)/winhop" >"$HARNESS_DIR/nokwin.out" 2>&1
status=$?
((status == 1)) || fail "winhop without KWin on its bus ended with $status: $(cat "$HARNESS_DIR/nokwin.out")"
grep -q 'KWin is not on the session bus' "$HARNESS_DIR/nokwin.out" || fail "without KWin: $(cat "$HARNESS_DIR/nokwin.out")"
pass "without KWin on the bus winhop says so and ends with 1"

# The first winhop's mirror names the active window.
window_active_named() {
  local id
  id=$(grep -o "KWin has a window {[^}]*} \"$1\"" "$HARNESS_DIR/winhop.err" | tail -n1 | grep -o '{[^}]*}') &&
    [ -n "$id" ] && [ "$(grep -o 'KWin activated .*' "$HARNESS_DIR/winhop.err" | tail -n1)" = "KWin activated $id" ]
}
bind_and_switch() {  # KEY, the window focused now, another
  local n
  n=$(said "bound \"${1^^}\"")
  kwin_keys "down Super_L" "down Shift_L" "tap $1" "up Shift_L" "up Super_L"
  wait_said "$n" "bound \"${1^^}\""
  kwin_focus "$3"
  kwin_keys "down Super_L" "tap $1" "up Super_L"
  harness_wait "$2 to have the keyboard" window_active "$2"
}

# A winhop killed leaves its script in KWin; the next one unloads it first,
# and one feed tells it each window once.
winhop_start
kill -KILL "$WINHOP_PID"
wait "$WINHOP_PID" 2>/dev/null
[ "$(qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.isScriptLoaded winhop)" = true ] ||
  fail "the killed winhop's script was not left loaded (nothing to check)"
winhop_start
grep -q 'unloaded the KWin script a previous winhop left' "$HARNESS_DIR/winhop.err" ||
  fail "winhop did not unload the dead one's script: $(grep -i script "$HARNESS_DIR/winhop.err")"
bind_and_switch g alpha beta
[ "$(grep -c 'KWin has a window .* "alpha"' "$HARNESS_DIR/winhop.err")" = 1 ] ||
  fail "alpha was told $(grep -c 'KWin has a window .* "alpha"' "$HARNESS_DIR/winhop.err") times"
pass "a winhop after a killed one unloads the old script and binds and switches"

# A second copy says so in an alert, ends when it is answered, and leaves
# the first one's keys and script.
"$(build_dir)/winhop" >"$HARNESS_DIR/second.out" 2>&1 &
second=$!
harness_track "$second"
harness_wait "the second winhop's alert" window_active_named "winhop is currently running."
# Return answers the alert while it has the keyboard; one that went elsewhere
# (a busy KWin activating another window first) is typed again, so that the
# wait below cannot outlast the test.
answered() {
  process_gone "$second" && return 0
  window_active_named "winhop is currently running." && kwin_keys "tap Return"
  return 1
}
harness_wait "the second winhop to end once its alert is answered" answered
wait "$second"
status=$?
grep -q 'another winhop is already running' "$HARNESS_DIR/second.out" ||
  fail "the second winhop said: $(cat "$HARNESS_DIR/second.out")"
((status == 3)) || fail "a second winhop ended with $status: $(cat "$HARNESS_DIR/second.out")"
kwin_focus beta
bind_and_switch h beta alpha
pass "a second winhop ends with 3, and the first goes on binding and switching"

# KWin goes: winhop says so and ends with 1.
kwin_input_stop
kill -TERM "$KWIN_PID"
harness_wait "winhop to end with KWin" process_gone "$WINHOP_PID"
wait "$WINHOP_PID"
status=$?
((status == 1)) || fail "winhop ended with $status when KWin went"
grep -q 'lost KWin' "$HARNESS_DIR/winhop.err" || fail "winhop did not say KWin was lost: $(tail -n 3 "$HARNESS_DIR/winhop.err")"
grep -qi 'segmentation\|abort' "$HARNESS_DIR/winhop.err" && fail "winhop crashed when KWin went"
pass "when KWin goes winhop says so and ends with 1"
