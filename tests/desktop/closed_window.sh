#!/usr/bin/env bash
# A bound window that closes is dead for good: winhop survives raising it,
# the binding is dropped, and a new window that the server gives the same
# window ID is never raised by the old key string.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client one --label One; one=$CLIENT_WINDOW; one_pid=$HARNESS_PID
start_client two --label Two; two=$CLIENT_WINDOW
start_client three --label Three; three=$CLIENT_WINDOW
start_winhop
activate "$two"; bind_focused b
activate "$one"; bind_focused a
# Every change of the active window from now on, to see that the newcomer is
# never raised (started before the close, so it cannot take the closed
# client's place at the server).
harness_spawn spy xprop -spy -root -notype _NET_ACTIVE_WINDOW
harness_wait "the spy" grep -q . "$HARNESS_DIR/spy.out"

kill -TERM "$one_pid"
gone() { ! in_client_list "$one"; }
harness_wait "the first window to close" gone
start_client newcomer --label Newcomer; newcomer=$CLIENT_WINDOW
same_window "$newcomer" "$one" && echo "the newcomer got the closed window's ID $one"
activate "$three"

hold_super_and_type a; release_super
hold_super_and_type b; release_super; wait_active "$two"
winhop_alive || fail "winhop died raising a closed window"
pass "A raised nothing, B still works"

bind_focused c  # on the second window, which lets go of B
hold_super_and_type a; release_super
activate "$three"
hold_super_and_type c; release_super; wait_active "$two"
winhop_alive || fail "winhop died"

# The spy's first line is the closed window itself, active when the spy
# started; the newcomer was active once, when it started, and never again.
count=$(awk '/window id/ && NR > 1 {print $NF}' "$HARNESS_DIR/spy.out" | while read -r w; do
  if same_window "$w" "$newcomer"; then echo x; fi; done | wc -l)
[ "$count" -le 1 ] || fail "the old key string raised the newcomer ($count activations)"
pass "the newcomer was never raised by A"
