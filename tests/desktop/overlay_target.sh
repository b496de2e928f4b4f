#!/usr/bin/env bash
# Under Super+shift the overlay covers the focused window's frame exactly, its
# title bar included, in the red style with the window's key string in white;
# it goes when the modifiers are released. Without a compositor (as here) it
# cannot be translucent: it is a red frame around the window and a red badge
# behind the key string, and the window shows between them. Read from a
# screenshot's pixels.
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
red="179 26 26"  # (0.7, 0.1, 0.1)
screenshot_when "$shot" pixel_near $((x + 3)) $((y + 3)) "$red"
expect_pixel "$shot" $((x + 3)) $((y + 3)) "$red" "the overlay's top-left corner"
expect_pixel "$shot" $((x + w - 4)) $((y + h - 4)) "$red" "the overlay's bottom-right corner"
expect_pixel "$shot" $((x + w / 2)) $((y + 2)) "$red" "the overlay's top edge"
expect_pixel "$shot" $((x + 2)) $((y + h / 2)) "$red" "the overlay's left edge"
outside=$(pixel "$shot" $((x + w + 20)) $((y + h / 2)))
colour_near "$outside" "$red" 30 && fail "red outside the window at $((x + w + 20)): $outside"
# Inside the frame, away from the badge, the window itself.
green="47 111 63"
expect_pixel "$shot" $((x + w / 8)) $((y + h * 7 / 8)) "$green" "the window beneath, bottom-left"
expect_pixel "$shot" $((x + w * 7 / 8)) $((y + h / 4)) "$green" "the window beneath, top-right"
# The key string, white on its red badge in the middle of the overlay.
middle="$((w / 2))x$((h / 2))+$((x + w / 4))+$((y + h / 4))"
share() { convert "$shot" -crop "$middle" +repage -fuzz 8% -fill black +opaque "rgb(${1// /,})" \
  -fill white -opaque "rgb(${1// /,})" -format '%[fx:mean]' info:; }
white=$(share "255 255 255") badge=$(share "$red") window=$(share "$green")
awk -v a="$white" 'BEGIN { exit !(a > 0.01) }' || fail "no white key string in the middle of the overlay"
awk -v a="$badge" 'BEGIN { exit !(a > 0.02) }' || fail "no red badge behind the key string ($badge)"
awk -v a="$window" 'BEGIN { exit !(a > 0.3) }' || fail "the window is hidden in the middle ($window green)"
pass "red frame and badge with its white key string, the window visible between ($window of the middle)"

xdotool keyup shift keyup super
harness_wait "the overlay to go" overlay_hidden
pass "released: the overlay is gone"
