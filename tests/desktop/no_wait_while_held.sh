#!/usr/bin/env bash
# While a key waits for winhop's answer, winhop waits for nothing from the
# server, across what makes it ask the server again: a change of the keyboard
# mapping with Super held (it reads the keyboard and grabs again) and another
# window manager taking over with --replace, Super held again (it reads the
# desktop again). Counted by winhop itself (--verbose says it at exit); that
# the same switches without those changes awaited fewer replies shows that
# the count sees the waits they bring.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
command -v setxkbmap >/dev/null || fail "setxkbmap is missing (scripts/setup installs it)"
desktop_start

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW

bind_both() { activate "$two"; bind_focused b; activate "$one"; bind_focused a; }
switches() {
  local round
  for round in 1 2; do
    hold_super_and_type b; release_super; wait_active "$two"
    hold_super_and_type a; release_super; wait_active "$one"
  done
}
awaited() { sed 's/replies awaited: \([0-9]*\),.*/\1/' <<<"$1"; }
counts_of_this_winhop() {
  local counts
  counts=$(quit_winhop_for_counts) || fail "winhopctl quit failed"
  [ -n "$counts" ] || fail "winhop said no count of the replies it awaited"
  echo "$counts"
}

# The same switches with nothing changing, for the count to compare with.
start_winhop --verbose
bind_both
switches
plain=$(counts_of_this_winhop)
[[ $plain == *"while a key was held: 0" ]] || fail "winhop waited while a key was held: $plain"
pass "without changes: $plain"

start_winhop --verbose
bind_both
switches

# The mapping changes between two keys of one hold of Super.
xdotool keydown super key b
wait_active "$two"
setxkbmap -layout de || fail "setxkbmap could not select the German layout"
xdotool key a
wait_active "$one"
release_super
setxkbmap -layout us
switches
pass "switched across a change of the keyboard mapping under Super"

# A new window manager takes over while Super is held.
check=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')
activate "$two"
xdotool keydown super
harness_spawn openbox2 openbox --replace --config-file "$HARNESS_SOURCE/openbox-rc.xml"
new_wm() {
  local now; now=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')
  [ "$now" != "$check" ] && xwininfo -id "$now" >/dev/null 2>&1
}
harness_wait "openbox --replace to take over" new_wm
harness_wait "the windows to be managed again" in_client_list "$one"
harness_wait "the windows to be managed again" in_client_list "$two"
xdotool key a
wait_active "$one"
release_super
switches
winhop_alive || fail "winhop died"
pass "switched across openbox --replace under Super"

counts=$(counts_of_this_winhop)
[[ $counts == *"while a key was held: 0" ]] || fail "winhop waited while a key was held: $counts"
(($(awaited "$counts") > $(awaited "$plain"))) ||
  fail "the keymap change and the new window manager brought no wait the count saw: $counts, against $plain"
pass "$counts (against $plain without the changes)"
