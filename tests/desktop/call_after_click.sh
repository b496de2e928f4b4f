#!/usr/bin/env bash
# `winhopctl call` brings its window to the front after the person clicked
# another one, and again after a second click: each command carries a server
# time of its own, newer than the click, and a repeated command to the same
# window is never dropped as a repeat.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
# The stock configuration: a click focuses and raises.
desktop_start --rc /etc/xdg/openbox/rc.xml

ctl() { "$(build_dir)/winhopctl" "$@" || fail "winhopctl $* failed"; }
start_client one --label One --size 400x300; one=$CLIENT_WINDOW
start_client two --label Two --size 400x300; two=$CLIENT_WINDOW
# Side by side, so that a click on one never lands on the other.
xdotool windowmove "$one" 20 60 windowmove "$two" 640 60
apart() { read -r x _ <<<"$(window_geometry "$two")"; ((x >= 640)); }
harness_wait "the windows to move apart" apart
start_winhop
activate "$one"; bind_focused a

click() {
  local x y w h
  read -r x y w h <<<"$(window_geometry "$1")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  wait_active "$1"
}
for round in 1 2; do
  click "$two"
  ctl call A
  wait_active "$one"
  pass "call A after click $round on the other window"
done
# Called while already in front: nothing to do, and nothing breaks.
ctl call A
click "$two"
ctl call A
wait_active "$one"
winhop_alive || fail "winhop died"
pass "a call to the window in front changes nothing, the next one works"
