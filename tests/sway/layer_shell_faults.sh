#!/usr/bin/env bash
# The layer-shell overlay and pointer probe when things go wrong, on real
# sways: a buffer that cannot be made (said once, nothing stale shown, all
# well again once buffers can be made), an output unplugged while the overlay
# and the probe are on it, and the compositor going away. Headless sway 1.7
# cannot take an output away (its headless outputs refuse to be disabled), so
# the output is unplugged from a sway nested in the harness's one, whose
# outputs are windows there: closing the window unplugs the output.
set -u
here=$(dirname "$0")
. "$here/sway_harness.sh"
. "$here/layer_shell_helpers.sh"
sway_start
# No compositor where WAYLAND_DISPLAY points: said, and nothing made.
WAYLAND_DISPLAY=$HARNESS_DIR/nowhere QT_QPA_PLATFORM=offscreen "$(build_dir)/tests/sway/layer_shell_driver" \
  </dev/null >/dev/null 2>"$HARNESS_DIR/nowhere.err" && fail "the driver started without a compositor"
[ "$(cat "$HARNESS_DIR/nowhere.err")" = "layer_shell_driver: cannot connect to the Wayland compositor at $HARNESS_DIR/nowhere: No such file or directory" ] ||
  fail "without a compositor the driver said: $(cat "$HARNESS_DIR/nowhere.err")"
pass "no compositor at WAYLAND_DISPLAY: said, with where it looked"

sway_input_start
sway_step move 1275 715
sway_window alpha
driver_start
red_over() { blend 179 26 26 0.6 "$1"; }
said() { grep -c "$1" "$HARNESS_DIR/driver.err"; }

below=$(sway_pixel 200 200)
[ "$below" = "48 96 192" ] || fail "alpha shows $below, not its colour"
driver buffers fail
driver show 100 100 400 300 ab
driver_sync
driver show 100 100 500 300 ab
driver_sync
cannot="winhop: the overlay cannot be shown on HEADLESS-1: no shared memory for a buffer: Cannot allocate memory"
[ "$(said "^$cannot$")" = 1 ] || fail "a failed buffer was said as: $(cat "$HARNESS_DIR/driver.err")"
[ -z "$(driver_shown)" ] || fail "without a buffer the overlay still has pieces: $(driver_shown)"
[ "$(sway_pixel 200 200)" = "$below" ] || fail "without a buffer the screen changed: $(sway_pixel 200 200)"
driver buffers work
driver show 100 100 400 300 ab
expected=$(red_over "$below")
shows_red() { colour_near "$(sway_pixel "$1" "$2")" "$expected"; }
harness_wait "the overlay once buffers can be made" shows_red 200 200
pass "a buffer that cannot be made: said once, nothing shown, and the overlay shows once it can"

driver buffers fail
sway_step move 640 360
driver probe start
driver_sync
[ "$(said "the pointer's position cannot be learnt on HEADLESS-1: no shared memory")" = 1 ] ||
  fail "a probe without a buffer said: $(cat "$HARNESS_DIR/driver.err")"
driver position
driver_sync
driver_said "position none" || fail "a probe without a buffer has a position"
driver buffers work
driver probe stop
driver probe start
harness_wait "the probe once buffers can be made" driver_said "pointer 640 360"
driver probe stop
driver_stop || fail "the driver ended with status $?"
pass "a probe without a buffer says so and knows no position; it works once buffers can be made"

# A sway nested in the harness's: its outputs are windows of the outer one.
inner_config=$HARNESS_DIR/inner.config
{
  echo "xwayland disable"
  echo "exec printf '%s\\n' \"\$SWAYSOCK\" \"\$WAYLAND_DISPLAY\" >$SWAY_HOME/inner.new && mv $SWAY_HOME/inner.new $SWAY_HOME/inner"
} >"$inner_config"
chmod 644 "$inner_config"
as_sway_user WAYLAND_DISPLAY="$WAYLAND_DISPLAY" WLR_BACKENDS=wayland WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 sway -c "$inner_config" >"$HARNESS_DIR/inner.log" 2>&1 &
inner_pid=$!
harness_track "$inner_pid"
harness_wait "the nested sway to start" test -s "$SWAY_HOME/inner"
mapfile -t inner <"$SWAY_HOME/inner"
inner_sock=${inner[0]} inner_display=$SWAY_RUNTIME_DIR/${inner[1]}
inner_msg() { SWAYSOCK=$inner_sock swaymsg "$@"; }
inner_pixel() { WAYLAND_DISPLAY=$inner_display sway_pixel "$@"; }
# Whether the nested sway shows the overlay's red at X,Y over BELOW.
inner_red_over() { colour_near "$(inner_pixel "$1" "$2")" "$(red_over "$3")"; }
inner_msg -q create_output || fail "the nested sway made no second output"
inner_outputs() { inner_msg -t get_outputs -r | jq -r '.[] | "\(.name) \(.rect.x) \(.rect.width)"' | paste -sd' ' -; }
# The outer sway tiles the two outputs' windows side by side, and the first
# shrinks some time after the second appears.
two_outputs() {
  local name1 x1 w1 name2 x2 w2
  read -r name1 x1 w1 name2 x2 w2 <<<"$(inner_outputs)"
  [ "$name1 $x1 $name2 $x2" = "WL-1 0 WL-2 $w1" ] && ((w1 < 700 && w2 < 700))
}
harness_wait "the nested sway's two outputs side by side" two_outputs
read -r _ _ w1 _ _ _ <<<"$(inner_outputs)"

driver_start WAYLAND_DISPLAY="$inner_display" QT_QPA_PLATFORM=offscreen
left=$(inner_pixel $((w1 - 20)) 100) right=$(inner_pixel $((w1 + 20)) 100)
driver show $((w1 - 50)) 50 100 100 ab
driver probe start
both_shown() { [[ $(driver_shown) == "WL-1:"*" WL-2:"* ]]; }
harness_wait "the overlay on both nested outputs" both_shown
harness_wait "the overlay's left piece" inner_red_over $((w1 - 20)) 100 "$left"
harness_wait "the overlay's right piece" inner_red_over $((w1 + 20)) 100 "$right"
swaymsg -q '[title="^wlroots - WL-2$"] kill' || fail "the outer sway found no window of WL-2"
only_left() { [[ $(driver_shown) == "WL-1:"* && $(driver_shown) != *"WL-2"* ]]; }
harness_wait "the overlay to leave the unplugged output" only_left
kill -0 "$DRIVER_PID" || fail "the driver died with the output"
# grim may find the outputs changing for a moment after the unplug.
harness_wait "the piece on the output that stayed" inner_red_over $((w1 - 20)) 100 "$left"
[ ! -s "$HARNESS_DIR/driver.err" ] || fail "an unplugged output was said as: $(cat "$HARNESS_DIR/driver.err")"
pass "an output unplugged under the overlay and the probe takes its piece along; the rest stays"

# The compositor goes away: said once, and every call after it is harmless.
{ kill -KILL "$inner_pid" && wait "$inner_pid"; } 2>/dev/null
gone="the Wayland compositor is gone"
harness_wait "the driver to say the compositor is gone" grep -q "$gone" "$HARNESS_DIR/driver.err"
driver show 10 10 100 100 cd
driver probe start
driver position
driver hide
driver_sync
driver_said "position none" || fail "with the compositor gone the probe still has a position"
[ "$(said "$gone")" = 1 ] && [ "$(wc -l <"$HARNESS_DIR/driver.err")" = 1 ] ||
  fail "with the compositor gone the driver said: $(cat "$HARNESS_DIR/driver.err")"
driver_stop || fail "the driver ended with status $? after the compositor went"
pass "the compositor gone: '$(cat "$HARNESS_DIR/driver.err")', once; nothing crashes"
