#!/usr/bin/env bash
# Binding and switching on each window manager with its stock configuration
# (WM names it; openbox and i3 run from CTest): Super+shift binds the focused
# window, Super and its key string bring it back, the overlay covers the
# target's frame.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
wm=${1:-openbox}
case $wm in
  openbox) desktop_start --rc /etc/xdg/openbox/rc.xml ;;
  *) desktop_start --wm "$wm" ;;
esac

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_winhop
activate "$one"; bind_focused a
activate "$two"; bind_focused b
for round in 1 2; do
  hold_super_and_type a; release_super; wait_active "$one"
  hold_super_and_type b; release_super; wait_active "$two"
done
pass "$wm: bound A and B, Super+A and Super+B switch"

xdotool keydown super keydown shift
harness_wait "the overlay" overlay_viewable
covers() { [ "$(overlay_geometry)" = "$(frame_geometry "$two")" ]; }
harness_wait "the overlay over the frame $(frame_geometry "$two") (it is at $(overlay_geometry))" covers
xdotool keyup shift keyup super
harness_wait "the overlay to go" overlay_hidden
winhop_alive || fail "winhop died"
pass "$wm: the overlay covers the focused window's frame"
