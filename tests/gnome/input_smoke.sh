#!/usr/bin/env bash
# The harness itself, none of winhop's code: GNOME Shell starts with both
# extensions on the bus and its overview closed, the remote-desktop input
# types into a window (its device's first key, which mutter drops, is one
# nobody needs), and the input killed with Super and Shift held leaves no
# key stuck.
set -u
here=$(dirname "$0")
. "$here/gnome_harness.sh"
gnome_start
gnome_window alpha --color '#202020'
gnome_input_start
n=$(window_key_count alpha)
gnome_step tap a
harness_wait "a to reach alpha" eval 'window_keys_since alpha "$n" | grep -q "^key 38 a -$"'
pass "the first key typed reaches the focused window"

gnome_step down Super_L
gnome_step down Shift_L
gnome_input_kill KILL
# A Super let go alone opens the overview, as it does when mutter lets go.
harness_wait "mutter to let go of Super and Shift" eval '[ "$(gnome_pointer | cut -d" " -f3)" = 0 ]'
gnome_input_start
harness_wait "the overview to close" gnome_overview_closed
gnome_activate alpha
gnome_wait_focused alpha
harness_wait "alpha to have the keyboard" window_active alpha
n=$(window_key_count alpha)
gnome_step tap x
harness_wait "x to reach alpha" eval 'window_keys_since alpha "$n" | grep -q "^key 53 "'
window_keys_since alpha "$n" | grep -q '^key 53 x -$' ||
  fail "x reached alpha with modifiers held: $(window_keys_since alpha "$n")"
pass "killed with Super+Shift held, the input leaves no key stuck"
