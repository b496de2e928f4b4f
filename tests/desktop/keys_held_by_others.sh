#!/usr/bin/env bash
# Super chords other programs hold stay theirs: one grabbed before winhop
# starts, one grabbed after it (which succeeds, since winhop holds no chord
# while Super is up). Both keep getting their keys, winhop binds and switches
# with the others, and tells on stderr which chords it left, again when that
# changes; a string bound of a key they hold is told.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start
# X keycodes: x 53, c 54; Super is Mod4 (0x40).
holder() { harness_wait "$1 to answer" grep -q '^grabbed\|^refused' "$HARNESS_DIR/$1.out"; }

harness_spawn before "$(build_dir)/tests/desktop/key_holder" chord 53 0x40
holder before
grep -q '^grabbed' "$HARNESS_DIR/before.out" || fail "Super+X could not be grabbed before winhop"
start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_winhop
grep -q 'refused=[1-9]' "$HARNESS_DIR/winhop.ready" || fail "no refusal counted: $(cat "$HARNESS_DIR/winhop.ready")"
grep -q '^winhop: 1 Super chord is held by other programs (the window manager is Openbox): Super+X$' "$HARNESS_DIR/winhop.err" ||
  fail "Super+X not told: $(cat "$HARNESS_DIR/winhop.err")"
pass "Super+X left to the program that held it, and told"

harness_spawn after "$(build_dir)/tests/desktop/key_holder" chord 54 0x40
holder after
grep -q '^grabbed' "$HARNESS_DIR/after.out" || fail "Super+C could not be grabbed while winhop runs"
pass "Super+C free for a program started later"

bind_focused a
activate "$one"; bind_focused s
hold_super_and_type a; release_super; wait_active "$two"
hold_super_and_type s x c; release_super; wait_active "$one"
harness_wait "Super+X to reach its holder" grep -q '^key 53$' "$HARNESS_DIR/before.out"
harness_wait "Super+C to reach its holder" grep -q '^key 54$' "$HARNESS_DIR/after.out"
pass "winhop binds and switches; Super+X and Super+C reach their holders"

harness_wait "the changed line" grep -q '^winhop: 2 Super chords are held by other programs (the window manager is Openbox): Super+C, Super+X$' \
  "$HARNESS_DIR/winhop.err"
pass "the change told"
winhop_alive || fail "winhop died"

# A key string made of a key another program holds under Super can be bound
# (Super+Shift+X is free) but never typed back: said once, on stderr and in
# an alert; the strings bound before were fine and drew nothing.
activate "$two"; bind_focused x
untypable='"X" is bound, but it cannot be typed back: Super+X is held by another program (the window manager is Openbox)\.'
harness_wait "the line about X" grep -q "^winhop: $untypable" "$HARNESS_DIR/winhop.err"
[ "$(grep -c 'cannot be typed back' "$HARNESS_DIR/winhop.err")" = 1 ] ||
  fail "told about other strings: $(grep 'cannot be typed back' "$HARNESS_DIR/winhop.err")"
alert_up() { xdotool search --name '"X" is bound, but it cannot be typed back' >/dev/null; }
harness_wait "the alert about X" alert_up
pass "a string that cannot be typed back is told"
