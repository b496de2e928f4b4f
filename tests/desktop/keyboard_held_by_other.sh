#!/usr/bin/env bash
# While another client holds the whole keyboard (a screen locker), Super and
# shift show no overlay, and nothing reaches the focused client; once it lets
# go, they do.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start
start_client log --label Logger
start_winhop

harness_spawn locker "$(build_dir)/tests/desktop/key_holder" keyboard
locker=$HARNESS_PID
harness_wait "the locker to grab" grep -q '^grabbed' "$HARNESS_DIR/locker.out"
xdotool keydown super keydown shift key a keyup shift keyup super
harness_wait "a to reach the locker" grep -q '^key 38$' "$HARNESS_DIR/locker.out"
! overlay_viewable || fail "the overlay showed over the locker"
[ "$(keys_logged log 38)" = 0 ] || fail "a reached the focused client"
pass "no overlay while another client holds the keyboard"

kill "$locker"
locker_gone() { ! kill -0 "$locker" 2>/dev/null; }
harness_wait "the locker to go" locker_gone
xdotool keydown super keydown shift
harness_wait "the overlay once the keyboard is free" overlay_viewable
xdotool keyup shift keyup super
harness_wait "the overlay to go" overlay_hidden
grep -q 'pressed alone' "$HARNESS_DIR/winhop.err" && fail "the locker was taken for a program holding Super"
pass "the overlay shows again"
