#!/usr/bin/env bash
# Under Super+shift the overlay covers the focused window's frame exactly, its
# title bar included, in the red
# style (opaque without a compositor), with the window's key string in white;
# it goes when the modifiers are released. Read from a screenshot's pixels.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client target --label Target --colour '#2f6f3f' --size 520x360; target=$CLIENT_WINDOW
start_winhop
bind_focused a
read -r x y w h <<<"$(frame_geometry "$target")"
read -r _ cy _ _ <<<"$(window_geometry "$target")"
((cy > y)) || fail "no title bar above the window to cover ($cy, frame at $y)"

xdotool keydown super keydown shift
harness_wait "the overlay" overlay_viewable
[ "$(overlay_geometry)" = "$x $y $w $h" ] ||
  fail "the overlay is at $(overlay_geometry), the window's frame at $x $y $w $h"
pass "the overlay covers the window's frame: $x $y $w $h"
is_active "$target" || fail "showing the overlay moved the focus to $(active_window)"

shot="$HARNESS_DIR/overlay.png"
screenshot "$shot"
red="179 26 26"  # (0.7, 0.1, 0.1)
expect_pixel "$shot" $((x + 3)) $((y + 3)) "$red" "the overlay's top-left corner"
expect_pixel "$shot" $((x + w - 4)) $((y + h - 4)) "$red" "the overlay's bottom-right corner"
expect_pixel "$shot" $((x + w / 2)) $((y + 8)) "$red" "the overlay's top edge"
outside=$(pixel "$shot" $((x + w + 20)) $((y + h / 2)))
colour_near "$outside" "$red" 30 && fail "red outside the window at $((x + w + 20)): $outside"
# The key string, white in the middle of the overlay.
white=$(convert "$shot" -crop "$((w / 2))x$((h / 2))+$((x + w / 4))+$((y + h / 4))" +repage \
  -fuzz 8% -fill black +opaque white -format '%[fx:mean>0.01]' info:)
[ "$white" = 1 ] || fail "no white key string in the middle of the overlay"
pass "red overlay with its white key string"

xdotool keyup shift keyup super
harness_wait "the overlay to go" overlay_hidden
pass "released: the overlay is gone"
