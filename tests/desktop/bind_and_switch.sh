#!/usr/bin/env bash
# Binding with Super+shift and switching with Super, checked on
# _NET_ACTIVE_WINDOW: a window that sets _NET_WM_PID, and one that does not,
# as Xt programs.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client one --label One --colour '#2f6f3f'; one=$CLIENT_WINDOW
start_client two --label Two --colour '#2f3f6f'; two=$CLIENT_WINDOW
start_client nopid --label "No pid" --no-pid; nopid=$CLIENT_WINDOW
xprop -id "$nopid" _NET_WM_PID | grep -q 'not found' || fail "the client kept its _NET_WM_PID"
start_winhop
grep -q 'refused=0' "$HARNESS_DIR/winhop.ready" || fail "grabs refused: $(cat "$HARNESS_DIR/winhop.ready")"

bind_focused c
activate "$two"; bind_focused b
activate "$one"; bind_focused a
pass "bound A, B and C"

for round in 1 2; do
  hold_super_and_type b; release_super; wait_active "$two"
  hold_super_and_type c; release_super; wait_active "$nopid"
  hold_super_and_type a; release_super; wait_active "$one"
done
pass "Super+B, Super+C, Super+A switch, twice over"

# Switching raises at the key, while Super is still held.
hold_super_and_type b; wait_active "$two"
xdotool key c; wait_active "$nopid"
release_super
pass "each key switches at once"

# Rebinding A to another window takes it from the first.
activate "$two"; bind_focused a
activate "$one"
hold_super_and_type a; release_super; wait_active "$two"
hold_super_and_type b; release_super; wait_active "$two"
pass "A moved to the second window"
winhop_alive || fail "winhop died"
