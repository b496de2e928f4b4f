#!/usr/bin/env bash
# With a compositor running, the overlay is translucent: its window alpha of
# 0.6 lets the window beneath show through the red.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
command -v xcompmgr >/dev/null || skip "xcompmgr is not installed"
desktop_start --compositor

start_client target --label Target --colour '#2f6f3f'; target=$CLIENT_WINDOW
start_winhop
read -r x y w h <<<"$(window_geometry "$target")"
xdotool keydown super keydown shift
harness_wait "the overlay" overlay_viewable
shot="$HARNESS_DIR/translucent.png"
# 0.6 of (179, 26, 26) over 0.4 of the window's (47, 111, 63). The compositor
# paints after the map: poll the screen until it has.
blended() { screenshot "$shot" && colour_near "$(pixel "$shot" $((x + 3)) $((y + 3)))" "126 60 41" 6; }
harness_wait "the blended overlay (last seen: $(pixel "$shot" $((x + 3)) $((y + 3)) 2>/dev/null))" blended
pass "the red is blended with the window beneath"
xdotool keyup shift keyup super
harness_wait "the overlay to go" overlay_hidden
