#!/usr/bin/env bash
# One winhop per desktop: a second one on the same display shows its alert,
# gives way once it is answered with one line on stderr and a failing status
# (for scripts and terminals), and the first keeps working.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_winhop
"$(build_dir)/winhop" --ready-fd 6 6>"$HARNESS_DIR/second.ready" 2>"$HARNESS_DIR/second.err" &
second=$!
harness_track "$second"
harness_wait "the second winhop's alert" xdotool search --onlyvisible --name '^winhop is currently running\.$'
alert=$(xdotool search --onlyvisible --name '^winhop is currently running\.$' | head -n1)
xdotool windowactivate --sync "$alert" key Return
wait "$second"; status=$?
[ $status = 3 ] || fail "the second winhop ended with $status: $(cat "$HARNESS_DIR/second.err")"
[ "$(wc -l <"$HARNESS_DIR/second.err")" = 1 ] &&
  grep -qx "winhop: another winhop is already running on display $DISPLAY; this one quits (winhopctl quit ends the other)" \
    "$HARNESS_DIR/second.err" || fail "the second winhop said: $(cat "$HARNESS_DIR/second.err")"
[ ! -s "$HARNESS_DIR/second.ready" ] || fail "the second winhop grabbed keys"
winhop_alive || fail "the first winhop died"
# The window manager may still name the alert, gone, as the active window:
# Super+Shift binds what it names at the press.
activate "$two"
bind_focused a
activate "$one"
hold_super_and_type a; release_super; wait_active "$two"
pass "the second instance left; the first still switches"
