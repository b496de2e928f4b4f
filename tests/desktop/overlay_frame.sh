#!/usr/bin/env bash
# Binding and switching on a window manager with its stock configuration
# (WM names it; openbox and i3 run from CTest): Super+shift binds the focused
# window, Super and its key string bring it back, the overlay covers the
# target's frame, title bar included.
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
# The window and its decorations (by _NET_FRAME_EXTENTS) are covered, by the
# window manager's frame: no more than a few pixels of border beyond them.
covers() {
  local ox oy ow oh fx fy fw fh
  read -r ox oy ow oh <<<"$(overlay_geometry)"
  read -r fx fy fw fh <<<"$(frame_geometry "$two")"
  ((ox <= fx && oy <= fy && ox + ow >= fx + fw && oy + oh >= fy + fh)) &&
    ((fx - ox <= 8 && fy - oy <= 24 && ox + ow - fx - fw <= 8 && oy + oh - fy - fh <= 24))
}
harness_wait "the overlay over the frame $(frame_geometry "$two") (it is at $(overlay_geometry))" covers
xdotool keyup shift keyup super
harness_wait "the overlay to go" overlay_hidden
winhop_alive || fail "winhop died"
pass "$wm: the overlay covers the focused window's frame"
