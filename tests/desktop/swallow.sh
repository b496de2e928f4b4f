#!/usr/bin/env bash
# What reaches the focused client: a key typed under Super is swallowed, but
# Delete in switch mode also reaches the client; under Super+shift Delete is
# swallowed too; keys without Super always pass. Each check waits for a key
# typed after it to arrive: the keyboard is frozen until winhop answers, so by
# then the earlier key's fate is settled.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client log --label Logger
start_winhop
# X keycodes: a 38, x 53, y 29, Delete 119, Escape 9, F3 69.

hold_super_and_type a Escape F3 Delete
release_super
xdotool key x
harness_wait "x to reach the client" key_arrived 53
[ "$(keys_logged log 38)" = 0 ] || fail "a typed under Super reached the client"
[ "$(keys_logged log 9)" = 0 ] || fail "Escape typed under Super reached the client"
[ "$(keys_logged log 69)" = 0 ] || fail "F3 typed under Super reached the client"
[ "$(keys_logged log 119)" = 1 ] || fail "Delete in switch mode did not reach the client"
pass "a, Escape and F3 swallowed; Delete passed on"

xdotool keydown super keydown shift
harness_wait "the overlay" overlay_viewable
xdotool key Delete a
xdotool keyup shift keyup super
xdotool key y
harness_wait "y to reach the client" key_arrived 29
[ "$(keys_logged log 119)" = 1 ] || fail "Delete under Super+shift reached the client"
[ "$(keys_logged log 38)" = 0 ] || fail "a under Super+shift reached the client"
pass "Delete and a under Super+shift swallowed"

# The race of the pressing key: a key pressed right after Super, right after
# a set modifier pressed with Super held, or right after one released, is
# already grabbed.
for round in 1 2 3; do
  xdotool keydown --delay 0 super key --delay 0 a keyup --delay 0 super
  xdotool keydown --delay 0 super keydown --delay 0 shift key --delay 0 a keyup --delay 0 shift keyup super
  xdotool keydown --delay 0 shift keydown --delay 0 super keyup --delay 0 shift key --delay 0 a keyup super
done
xdotool key y
harness_wait "y after the quick keys" key_arrived 29 2
[ "$(keys_logged log 38)" = 0 ] || fail "a typed right after Super or shift went down or up reached the client"
pass "keys right after Super and after shift are caught"

# Rollover: with a swallowed key still held, Delete in switch mode still
# reaches the client, and the held key does not.
xdotool keydown super keydown a
xdotool key Delete
xdotool keyup a keyup super
xdotool key y
harness_wait "the third y to reach the client" key_arrived 29 3
[ "$(keys_logged log 119)" = 2 ] || fail "Delete typed while a swallowed key was held was lost"
[ "$(keys_logged log 38)" = 0 ] || fail "the held a reached the client"
pass "Delete passed on while a swallowed key was held"

# And a key after the commit (Super released), with the swallowed key held.
xdotool keydown super keydown a keyup super
xdotool key x
xdotool keyup a
xdotool key y
harness_wait "the fourth y to reach the client" key_arrived 29 4
[ "$(keys_logged log 53)" = 2 ] || fail "x typed after the commit while a swallowed key was held was lost"
pass "a key after the commit passed on while a swallowed key was held"

# Held modifiers that are not the type modifier leave every key alone.
xdotool keydown shift key a keyup shift
xdotool keydown ctrl key a keyup ctrl
xdotool key a
harness_wait "the three a to reach the client" key_arrived 38 3
pass "keys without Super reach the client"
winhop_alive || fail "winhop died"
