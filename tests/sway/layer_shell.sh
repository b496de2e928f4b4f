#!/usr/bin/env bash
# The overlay and the pointer probe on layer-shell surfaces (platform/linux/
# wayland), on a real headless sway: the overlay's pixels exactly on the
# frame it is given, over a window and over the bar; clicks through it to the
# window beneath; the clear look; a second output made at run time and a frame
# across both; an output at scale 2; buffers reused; the probe reports the
# pointer set with the virtual pointer without any motion, on either output,
# takes clicks while started and none once stopped.
set -u
here=$(dirname "$0")
. "$here/sway_harness.sh"
. "$here/layer_shell_helpers.sh"
sway_start
sway_input_start
# The pointer out of the way: headless sway draws it into every picture.
sway_step move 1275 715
sway_window alpha
alpha_con=$WINDOW_CON
driver_start

# The logic's red (0.7, 0.1, 0.1) at the window alpha 0.6.
red_over() { blend 179 26 26 0.6 "$1"; }
read -r ax ay aw ah < <(sway_con_rect "$alpha_con")
fx=$((ax + 100)) fy=$((ay + 80)) fw=400 fh=240
window=$(sway_pixel "$fx" "$fy")
driver show $fx $fy $fw $fh ab
expected=$(red_over "$window")
shows_red() { colour_near "$(sway_pixel "$1" "$2")" "$expected"; }
harness_wait "the overlay's red $expected at its frame's corner $fx,$fy" shows_red $fx $fy
for corner in "$fx $fy" "$((fx + fw - 1)) $fy" "$fx $((fy + fh - 1))" "$((fx + fw - 1)) $((fy + fh - 1))"; do
  shows_red $corner || fail "the frame's corner $corner shows $(sway_pixel $corner), not $expected"
done
for outside in "$((fx - 1)) $fy" "$fx $((fy - 1))" "$((fx + fw)) $((fy + fh - 1))" "$((fx + fw - 1)) $((fy + fh))"; do
  [ "$(sway_pixel $outside)" = "$window" ] || fail "beside the frame, $outside shows $(sway_pixel $outside)"
done
[ "$(driver_shown)" = "HEADLESS-1:$fx,$fy,${fw}x$fh" ] || fail "the overlay's pieces are $(driver_shown)"
pass "the overlay shows the logic's red at 0.6 over the window ($expected over $window), exactly on its frame"

# sway's bar reserves the top of the output; the overlay is placed from the
# output's own edge all the same.
bar=$(sway_pixel 150 5)
driver show 0 0 300 20 ab
expected=$(red_over "$bar")
harness_wait "the overlay's $expected over the bar at 150,5" shows_red 150 5
pass "placed from the output's top-left, over the bar's reserved strip"

driver show $fx $fy $fw $fh ab
expected=$(red_over "$window")
harness_wait "the overlay back on the window" shows_red $fx $fy
clicks() { grep -c '^click ' "$HARNESS_DIR/alpha.out"; }
more_clicks() { (($(clicks) > $1)); }
# Whether alpha's last click was at X,Y in the layout: the window's own
# coordinates start inside its border.
last_click_at() {
  local x y
  read -r _ x y < <(grep '^click ' "$HARNESS_DIR/alpha.out" | tail -n1)
  colour_near "$x $y 0" "$(($1 - ax)) $(($2 - ay)) 0" 3
}
n=$(clicks)
sway_step move $((fx + 50)) $((fy + 40))
sway_step click
harness_wait "the click to reach alpha through the overlay" more_clicks "$n"
last_click_at $((fx + 50)) $((fy + 40)) || fail "alpha got the click elsewhere: $(grep '^click' "$HARNESS_DIR/alpha.out" | tail -n1)"
pass "a click on the overlay reaches the window beneath, where it was made"

driver clear $fx $fy $fw $fh ab
sway_step move 1275 715
shows_window() { [ "$(sway_pixel $fx $fy)" = "$window" ]; }
harness_wait "the clear overlay to leave the window's colour" shows_window
text_shown() { (($(reddish_pixels $fx $fy $fw $fh) > 100)); }
harness_wait "the clear overlay's red text" text_shown
pass "the clear look: the window shows through, the text in red ($(reddish_pixels $fx $fy $fw $fh) pixels)"

driver hide
no_red() { (($(reddish_pixels $fx $fy $fw $fh) == 0)); }
no_red_at() { (($(reddish_pixels "$1" "$2" 1 1) == 0)); }
harness_wait "the overlay to go" no_red
read -r before shown <<<"$(driver_pieces)"
[ -z "$shown" ] || fail "hidden, the overlay still has pieces: $shown"
for round in 1 2 3 4; do
  driver show $fx $fy $fw $fh ab
  driver_sync
  harness_wait "the overlay, round $round" shows_red $fx $fy
  driver hide
  driver_sync
  harness_wait "the overlay to go, round $round" shows_window
done
read -r made _ <<<"$(driver_pieces)"
((made - before <= 1)) || fail "shown four times more at one size, the overlay made $((made - before)) buffers"
pass "shown and hidden four times at one size, the overlay made $((made - before)) buffers more (of two)"

# The probe: the pointer already sits at 600,400; the compositor tells the
# position as the probe maps, without any motion.
sway_step move 600 400
driver probe start
harness_wait "the probe to tell the pointer" driver_said "pointer 600 400"
sway_step move 640 300
harness_wait "the probe to follow the pointer" driver_said "pointer 640 300"
pass "the probe tells where the pointer is at once, and follows it"
n=$(clicks)
sway_step click
driver probe stop
driver position
driver_sync
driver_said "position none" || fail "stopped, the probe still has a position"
sway_step move 700 320
sway_step click
harness_wait "a click after the probe stopped" more_clicks "$n"
# Clicks reach a client in order: had the first got through, it would be here.
[ "$(clicks)" = $((n + 1)) ] && last_click_at 700 320 ||
  fail "alpha got the click the probe should have taken: $(tail -n2 "$HARNESS_DIR/alpha.out")"
pass "the probe takes the click while started; stopped, it forgets the position and clicks reach the window"

# A second output made while the driver runs, to the right of the first.
swaymsg -q create_output || fail "sway made no second output"
swaymsg -q focus output HEADLESS-2
sway_window beta
read -r bx by bw bh < <(sway_con_rect "$WINDOW_CON")
((bx >= 1280)) || fail "beta is not on the second output ($bx $by)"
window=$(sway_pixel $((bx + 60)) $((by + 60)))
driver show $((bx + 50)) $((by + 50)) 300 200 cd
expected=$(red_over "$window")
harness_wait "the overlay over beta on the second output" shows_red $((bx + 60)) $((by + 60))
[ "$(driver_shown)" = "HEADLESS-2:$((bx + 50 - 1280)),$((by + 50)),300x200" ] ||
  fail "on the second output the pieces are $(driver_shown)"
pass "an output that came while the overlay was in use shows it, placed from its own corner"

left=$(sway_pixel 1190 390) right=$(sway_pixel 1370 390)
driver show 1180 300 200 100 ef
red_over_at() { colour_near "$(sway_pixel "$1" "$2")" "$(red_over "$3")"; }
harness_wait "the left piece" red_over_at 1190 390 "$left"
harness_wait "the right piece" red_over_at 1370 390 "$right"
pieces=$(driver_shown)
[ "$pieces" = "HEADLESS-1:1180,300,100x100 HEADLESS-2:0,300,100x100" ] || fail "across both outputs: $pieces"
pass "a frame across both outputs shows as one piece on each"

sway_step move 1500 400
driver probe start
harness_wait "the probe on the second output" driver_said "pointer 1500 400"
driver probe stop
pass "the probe tells the pointer's place on the second output in layout coordinates"

# At scale 2 the output is half as large in the layout; the overlay is
# placed in logical pixels and painted at twice the resolution.
swaymsg -q output HEADLESS-2 scale 2
beta_moved() { read -r bx by bw bh < <(sway_con_rect "$WINDOW_CON"); ((bw <= 960)); }
harness_wait "beta to follow the scale" beta_moved
driver hide
driver_sync
harness_wait "the overlay to leave beta" no_red_at $((bx + 30)) $((by + 30))
window=$(sway_pixel $((bx + 30)) $((by + 30)))
driver show $((bx + 20)) $((by + 20)) 200 100 gh
expected=$(red_over "$window")
harness_wait "the overlay at scale 2" shows_red $((bx + 30)) $((by + 30))
pieces=$(driver_shown)
[ "$pieces" = "HEADLESS-2:$((bx + 20 - 1280)),$((by + 20)),200x100" ] || fail "at scale 2 the pieces are $pieces"
pass "at scale 2 the overlay is placed in logical pixels"

driver_stop || fail "the driver ended with status $?"
[ ! -s "$HARNESS_DIR/driver.err" ] || fail "the driver said: $(cat "$HARNESS_DIR/driver.err")"
