#!/usr/bin/env bash
# What winhop's sway bindings become when winhop ends: killed outright, its
# guard takes them away within a second (sway would keep them) and ends; at
# a normal exit winhop takes them away itself and leaves no guard; when sway
# goes away, winhop says so once and keeps running.
set -u
here=$(dirname "$0")
. "$here/sway_harness.sh"
. "$here/keys_probe.sh"
config=$(mktemp)
trap 'rm -f "$config"; sway_stop' EXIT
echo 'bindsym Mod4+t nop user-t' >"$config"
sway_start --config "$config"
sway_listen events '["binding"]'
sway_input_start
sway_window alpha

guard_of_probe() {
  probe_say guard
  harness_wait "the probe to name its guard" grep -q '^guard ' "$HARNESS_DIR/probe.out"
  GUARD_PID=$(grep '^guard ' "$HARNESS_DIR/probe.out" | tail -n1 | cut -d' ' -f2)
  [ "$GUARD_PID" -gt 0 ] || fail "the probe has no guard"
  [ "$(ps -o comm= -p "$GUARD_PID")" = winhop-guard ] || fail "process $GUARD_PID is no winhop-guard"
}
user_t_fires() {
  local runs
  runs=$(grep -c '"nop user-t"' "$HARNESS_DIR/events.out")
  sway_step down Super_L
  sway_step tap t
  sway_step up Super_L
  [ "$(grep -c '"nop user-t"' "$HARNESS_DIR/events.out")" -gt "$runs" ]
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

probe_start
guard_of_probe
super_g_reaches alpha && fail "Super+g reached the window while the probe had it bound"
killed=$(now_ms)
{
  kill -KILL "$PROBE_PID"
  wait "$PROBE_PID"
} 2>/dev/null
probe_unlisten
harness_wait "the guard to end" process_gone "$GUARD_PID"
elapsed=$(($(now_ms) - killed))
((elapsed < 1000)) || fail "the guard took ${elapsed} ms to take the bindings away and end"
super_g_reaches alpha || fail "after the kill Super+g still does not reach the window"
user_t_fires || fail "after the kill the configuration's own Super+t does not fire"
pass "killed with SIGKILL, the probe's guard took its bindings away and ended ${elapsed} ms later; Super+g reaches the window, Super+t is the configuration's"

probe_start
guard_of_probe
super_g_reaches alpha && fail "Super+g reached the window while the second probe had it bound"
probe_stop
[ "$PROBE_STATUS" = 0 ] || fail "the probe ended with status $PROBE_STATUS at quit"
process_gone "$GUARD_PID" || fail "the guard $GUARD_PID outlived a normal exit"
super_g_reaches alpha || fail "after a normal exit Super+g does not reach the window"
pass "at a normal exit the bindings are taken away and no guard is left"

probe_start
guard_of_probe
swaymsg -q exit 2>/dev/null || true
harness_wait "sway to end" process_gone "$SWAY_PID"
probe_unlisten
harness_wait "the probe to say sway is gone" grep -q "lost sway's IPC" "$HARNESS_DIR/probe.err"
harness_wait "the guard to end" process_gone "$GUARD_PID"
kill -0 "$PROBE_PID" 2>/dev/null || fail "the probe ended with sway: $(tail -n3 "$HARNESS_DIR/probe.err")"
[ "$(grep -c "lost sway's IPC" "$HARNESS_DIR/probe.err")" = 1 ] ||
  fail "sway's end was told $(grep -c "lost sway's IPC" "$HARNESS_DIR/probe.err") times"
probe_stop
[ "$PROBE_STATUS" = 0 ] || fail "the probe ended with status $PROBE_STATUS after sway was gone"
pass "sway gone: said once ($(grep "lost sway's IPC" "$HARNESS_DIR/probe.err")), the probe ran on and quit cleanly"
