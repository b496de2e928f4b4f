#!/usr/bin/env bash
# The sway harness's own pieces, each proved once on a real headless sway:
# sway runs as its unprivileged user with the stock configuration, a Super
# chord typed through wl_input fires a binding added at run time, plain keys
# and a layout group reach the focused window, the pointer moves and clicks,
# grim reads pixels, an Xwayland window shows in the tree with its pid, a
# killed injector leaves no key down, and teardown leaves no process behind.
set -u
here=$(dirname "$0")
. "$here/sway_harness.sh"
sway_start --xwayland

[ "$(ps -o user= -p "$SWAY_PID")" = "$SWAY_USER" ] || fail "sway does not run as $SWAY_USER"
swaymsg -t get_version -r | jq -e --arg config "$HARNESS_DIR/sway.config" \
  '.loaded_config_file_name == $config' >/dev/null || fail "sway did not load the harness's configuration"
swaymsg -t get_config -r | jq -r .config | head -n "$(wc -l </etc/sway/config)" | cmp -s - /etc/sway/config ||
  fail "sway's configuration does not begin with Debian's stock one"
pass "sway $(swaymsg -t get_version -r | jq -r .human_readable) runs headless as $SWAY_USER with the stock configuration"

sway_listen events '["binding", "input"]'
sway_input_start --layout us,ru
sway_window alpha
alpha_con=$WINDOW_CON

# Lines wl_input cannot carry out are reported with the line, and change
# nothing: a stays up after the refused "up a", so "down a" works.
for line in "tap NoSuchKey" "frobnicate" "up a" "group 2" "move 99999 5"; do sway_input "$line"; done
sway_input down a
sway_input up a
sway_input_sync
expected='wl_input: line 1 "tap NoSuchKey": unknown key NoSuchKey
wl_input: line 2 "frobnicate": unknown command frobnicate
wl_input: line 3 "up a": a is not down
wl_input: line 4 "group 2": the keymap has 2 groups
wl_input: line 5 "move 99999 5": outside the outputs (0,0 to 1280,720)'
[ "$(cat "$HARNESS_DIR/wl_input.err")" = "$expected" ] ||
  fail "wl_input reported bad lines as: $(cat "$HARNESS_DIR/wl_input.err")"
sway_wait_key alpha 0 38
: >"$HARNESS_DIR/wl_input.err"
pass "wl_input reports each line it cannot carry out, and goes on"

# The last key a window logged.
last_key() { grep "^key " "$HARNESS_DIR/$1.out" | tail -n1; }
# The commands of the binding events so far.
bindings_run() { jq -r 'select(.change == "run") | .binding.command' "$HARNESS_DIR/events.out"; }

# A chord held across steps: Super goes down, a is typed, Super goes up; the
# b after it shows what the window got meanwhile.
swaymsg -q 'bindsym --to-code Mod4+a nop probe' || fail "sway refused a run-time binding"
n=$(window_key_count alpha)
sway_step down Super_L
sway_step tap a
sway_step up Super_L
[ "$(bindings_run)" = "nop probe" ] || fail "Super+a fired '$(bindings_run | paste -sd, -)', not 'nop probe'"
sway_step tap b
sway_wait_key alpha "$n" 56
[ "$(window_keys_since alpha "$n" | cut -d' ' -f2 | paste -sd' ' -)" = "133 56" ] ||
  fail "around the chord the window got: $(window_keys_since alpha "$n" | paste -sd, -)"
pass "Super+a typed through the virtual keyboard fires the run-time binding; the window gets Super, not a"
[ "$(last_key alpha)" = "key 56 b -" ] || fail "a plain b reached the window as '$(last_key alpha)'"
pass "a plain key reaches the focused window"

n=$(window_key_count alpha)
sway_step group 1
sway_step tap a
sway_wait_key alpha "$n" 38
[ "$(last_key alpha)" = "key 38 ф -" ] || fail "a with the second group active gave '$(last_key alpha)'"
layout=$(swaymsg -t get_inputs -r | jq -r '.[] | select(.type == "keyboard") | .xkb_active_layout_name')
[ "$layout" = Russian ] || fail "sway named the second group '$layout'"
n=$(window_key_count alpha)
sway_step group 0
sway_step tap a
sway_wait_key alpha "$n" 38
[ "$(last_key alpha)" = "key 38 a -" ] || fail "a back in the first group gave '$(last_key alpha)'"
pass "a layout group switch reaches the window and sway's input list"

# Two tiled windows side by side. sway focuses a window the pointer enters
# from another one (not one it was over already when the other mapped): over
# beta first, then into alpha.
sway_window beta
centre() { local x y w h; read -r x y w h < <(sway_con_rect "$1"); echo $((x + w / 2)) $((y + h / 2)); }
sway_step move $(centre "$WINDOW_CON")
sway_step move $(centre "$alpha_con")
harness_wait "the pointer to focus alpha" sway_is_focused "$alpha_con"
swaymsg -q 'bindsym --whole-window button3 nop clicked' || fail "sway refused a button binding"
sway_step click right
bindings_run | grep -qx 'nop clicked' || fail "a right click fired no binding"
pass "the pointer moves (focus follows it into alpha) and clicks"

# Away from the pointer, which headless sway draws into the picture.
read -r x y w h < <(sway_con_rect "$alpha_con")
pixel=$(sway_pixel $((x + w / 4)) $((y + h / 4)))
[ "$pixel" = "48 96 192" ] || fail "alpha shows $pixel, not its colour #3060c0"
pass "grim reads a window's pixels"

sway_window gamma --x11
[ "$(sway_focused class)" = gamma ] || fail "the X11 window's class is '$(sway_focused class)'"
[ "$(sway_focused pid)" = "$WINDOW_PID" ] || fail "the X11 window's pid is '$(sway_focused pid)', not $WINDOW_PID"
sway_tree | jq -e --argjson con "$WINDOW_CON" '.. | objects | select(.id? == $con) | .shell == "xwayland"' \
  >/dev/null || fail "the X11 window is not an Xwayland one"
n=$(window_key_count gamma)
sway_step tap c
sway_wait_key gamma "$n" 54
[ "$(last_key gamma)" = "key 54 c -" ] || fail "c reached the X11 window as '$(last_key gamma)'"
pass "an Xwayland window shows in the tree with its class and pid, and gets keys"

# Stopped politely, wl_input lets go of Super itself: the window sees it up.
sway_step down Super_L
sway_input_kill TERM
harness_wait "Super to come up in the window" grep -q '^keyup 133$' "$HARNESS_DIR/gamma.out"
pass "wl_input stopped while Super is down releases it"

# Killed outright, it cannot: sway releases a dead virtual keyboard's keys
# towards the focused window itself, and drops the device. After it, a is a
# plain a: no binding fires, and the window sees no Super with it.
sway_input_start --layout us,ru
sway_step down Super_L
ups=$(grep -c '^keyup 133$' "$HARNESS_DIR/gamma.out")
sway_input_kill KILL
more_ups() { [ "$(grep -c '^keyup 133$' "$HARNESS_DIR/gamma.out")" -gt "$ups" ]; }
harness_wait "sway to release the dead keyboard's Super" more_ups
no_virtual_keyboard() { ! swaymsg -t get_inputs -r | jq -e '.[] | select(.type == "keyboard")' >/dev/null; }
harness_wait "sway to drop the dead keyboard" no_virtual_keyboard
sway_input_start --layout us,ru
n=$(window_key_count gamma)
sway_step tap a
sway_wait_key gamma "$n" 38
[ "$(last_key gamma)" = "key 38 a -" ] || fail "a after the kill reached the window as '$(last_key gamma)'"
[ "$(bindings_run | grep -c 'nop probe')" = 1 ] || fail "a after the kill fired Super+a"
pass "after wl_input dies holding Super, sway lets Super up and keys arrive plain"

[ -s "$HARNESS_DIR/wl_input.err" ] && fail "wl_input reported: $(cat "$HARNESS_DIR/wl_input.err")"

# Teardown: nothing of this sway outlives it. sway's bar, wallpaper and
# Xwayland are detached from it (their parent is init), so they are found by
# the socket in their environment.
children=$(sway_leftovers | paste -sd' ' -)
for program in swaybar swaybg Xwayland; do
  pgrep -x "$program" | grep -qxF -f <(tr ' ' '\n' <<<"$children") ||
    fail "found no $program of this sway to watch"
done
started=$(printf '%s,' "${HARNESS_PIDS[@]}" $children)
started=${started%,}
report=$(mktemp)
sway_stop 2>"$report"
trap 'rm -f "$report"' EXIT
! any_running "$started" || fail "outlived the teardown: $(ps -o pid=,stat=,cmd= -p "$started" | paste -sd';' -)"
# Once, on a loaded machine, swaybar outlived SIGTERM by two seconds: the
# kill after them is part of the teardown, and said, not a fault.
[ ! -s "$report" ] || echo "  (teardown: $(cat "$report"))"
pass "teardown ended sway, what it started and everything the test started ($(tr , ' ' <<<"$started" | wc -w) processes)"
