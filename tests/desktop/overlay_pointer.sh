#!/usr/bin/env bash
# Under Super+control the overlay is 400 by 200 just above the pointer and
# follows it as it moves (XTest relative motion). Without a
# compositor the clear style leaves only the text on the screen.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client under --label Under --colour '#2f6f3f' --size 700x500; under=$CLIENT_WINDOW
start_winhop
read -r x y w h <<<"$(window_geometry "$under")"
px=$((x + w / 2)); py=$((y + h - 40))
move_pointer_to "$px" "$py"

xdotool keydown super keydown ctrl
harness_wait "the overlay" overlay_viewable
at_pointer() { [ "$(overlay_geometry)" = "$(($1 - 200)) $(($2 - 200)) 400 200" ]; }
harness_wait "the overlay above the pointer at $px,$py (it is at $(overlay_geometry))" at_pointer "$px" "$py"
pass "400 by 200 above the pointer"

shot="$HARNESS_DIR/pointer.png"
red_text() {
  [ "$(convert "$1" -crop "400x200+$((px - 200))+$((py - 200))" +repage \
    -fuzz 10% -fill black +opaque 'rgb(204,26,26)' -format '%[fx:mean>0.002]' info:)" = 1 ]
}
screenshot_when "$shot" red_text
expect_pixel "$shot" $((px - 195)) $((py - 195)) "47 111 63" "the window beneath the overlay's corner"
red_text "$shot" || fail "no red text in the overlay"
pass "only the red text shows"

xdotool mousemove_relative -- 60 -30
harness_wait "the overlay to follow the pointer (it is at $(overlay_geometry))" at_pointer $((px + 60)) $((py - 30))
pass "it follows the pointer"

# Typing now binds the window under the pointer, focused or not.
xdotool key u
xdotool keyup ctrl keyup super
harness_wait "the overlay to go" overlay_hidden
start_client other --label Other; other=$CLIENT_WINDOW
hold_super_and_type u; release_super; wait_active "$under"
pass "Super+Control+U bound the window under the pointer"

# The companion's overlay stays up until the pointer moves, which is then
# followed only because the overlay shows.
"$(build_dir)/winhopctl" see || fail "winhopctl see failed"
harness_wait "the overlay from see" overlay_viewable
sleep 0.3
overlay_viewable || fail "the overlay from see went with the pointer still"
xdotool mousemove_relative -- 30 30
harness_wait "the overlay from see to go as the pointer moves" overlay_hidden
pass "the overlay from see goes when the pointer moves"
