#!/usr/bin/env bash
# winhop itself on a real headless sway with Debian's stock configuration plus
# a Super binding of the person's own: it binds the focused window and the
# window under the pointer, switches by one key and by a two-key string,
# shows its overlay over the target, leaves plain keys and the person's own
# Super binding alone, serves an Xwayland window and winhopctl, and after
# SIGKILL every Super chord is the person's again.
set -u
here=$(dirname "$0")
. "$here/sway_harness.sh"
config=$(mktemp)
trap 'rm -f "$config"; sway_stop' EXIT
echo 'bindsym Mod4+t nop user-t' >"$config"
sway_require
[ -x "$(build_dir)/winhop" ] || skip "winhop was not built"
sway_start --xwayland --config "$config"
sway_listen events '["binding"]'
sway_input_start
sway_window beta --color '#202020'
beta_con=$WINDOW_CON
sway_window alpha --color '#202020'
alpha_con=$WINDOW_CON

focused_con() { sway_focused id; }
# The overlay's translucent red over a dark window, or the window alone.
overlay_red() { local r g b; read -r r g b < <(sway_pixel "$1" "$2"); ((r > 80 && g < 60 && b < 60)); }
overlay_gone() { local r g b; read -r r g b < <(sway_pixel "$1" "$2"); ((r < 60 && g < 60 && b < 60)); }
is_focused() { [ "$(focused_con)" = "$1" ]; }
wait_focused() { harness_wait "con $1 to be focused (now $(focused_con))" is_focused "$1"; }
focus() { swaymsg "[con_id=$1] focus" >/dev/null; wait_focused "$1"; }

winhop_start
grep -q 'Super chords are held by your sway configuration' "$HARNESS_DIR/winhop.err" ||
  fail "winhop did not name the configuration's Super chords: $(head -c 400 "$HARNESS_DIR/winhop.err")"
pass "winhop runs on sway and names the configuration's Super chords"

# Super+Shift+G binds the focused window; from another window Super+G brings
# it back (the stock configuration holds Super+A and most letters: theirs).
n=$(said 'bound "G"')
sway_step down Super_L
sway_step down Shift_L
sway_step tap g
sway_step up Shift_L
sway_step up Super_L
wait_said "$n" 'bound "G"'
# Binding raises the window bound: what winhop sent is done before the test
# moves the focus itself.
wait_focused "$alpha_con"
focus "$beta_con"
sway_step down Super_L
sway_step tap g
sway_step up Super_L
wait_focused "$alpha_con"
pass "Super+Shift+G binds the focused window and Super+G brings it back"

# A two-key string.
n=$(said 'bound "IO"')
focus "$beta_con"
sway_step down Super_L
sway_step down Shift_L
sway_step tap i
sway_step tap o
sway_step up Shift_L
sway_step up Super_L
wait_said "$n" 'bound "IO"'
wait_focused "$beta_con"
focus "$alpha_con"
sway_step down Super_L
sway_step tap i
sway_step tap o
sway_step up Super_L
wait_focused "$beta_con"
pass "a two-key string switches"

# Plain keys reach the window; the person's own Super+t still fires.
n=$(window_key_count beta)
sway_step tap x
sway_wait_key beta "$n" 53
sway_step down Super_L
sway_step tap t
sway_step up Super_L
grep -q '"command": *"nop user-t"' "$HARNESS_DIR/events.out" ||
  fail "the configuration's Super+t did not fire while winhop runs"
pass "plain keys reach the focused window, and the configuration's Super+t stays its own"

# The overlay over the focused window while Super+Shift is held: red over it.
read -r bx by bw bh < <(sway_con_rect "$beta_con")
sway_step down Super_L
sway_step down Shift_L
# Near a corner: the key string is drawn in white at the middle.
px=$((bx + 12)) py=$((by + bh - 12))
harness_wait "the overlay's red over beta at $px,$py (now $(sway_pixel $px $py))" overlay_red $px $py
sway_step up Shift_L
sway_step up Super_L
harness_wait "the overlay to go (at $px,$py now $(sway_pixel $px $py))" overlay_gone $px $py
pass "the overlay shows red over the focused window while Super+Shift is held, and goes"

# Super+Control binds the window under the pointer (alpha is focused, the
# pointer over beta): a key typed before the pointer is known is kept.
focus "$alpha_con"
sway_step move $((bx + bw / 2)) $((by + bh / 2))
focus "$alpha_con"
n=$(said 'bound "U"')
sway_step down Super_L
sway_step down Control_L
sway_step tap u
sway_step up Control_L
sway_step up Super_L
wait_said "$n" 'bound "U"'
grep 'bound "U"' "$HARNESS_DIR/winhop.err" | tail -n1 | grep -q beta ||
  fail "Super+Control+U bound $(grep 'bound "U"' "$HARNESS_DIR/winhop.err" | tail -n1), not beta under the pointer"
wait_focused "$beta_con"
focus "$alpha_con"
sway_step down Super_L
sway_step tap u
sway_step up Super_L
wait_focused "$beta_con"
pass "Super+Control binds the window under the pointer"

# winhopctl call.
"$(build_dir)/winhopctl" call G || fail "winhopctl call G failed"
wait_focused "$alpha_con"
pass "winhopctl call G switches"

# winhopctl set binds N to the focused beta: sway's binding of Super+N
# focuses beta from then on, with no event of sway's after the command (beta
# has the focus already) to have winhop plan again.
focus "$beta_con"
n=$(said "arm .*Mod4+n \"\[con_id=$beta_con\] focus")
"$(build_dir)/winhopctl" see || fail "winhopctl see failed"
"$(build_dir)/winhopctl" set N || fail "winhopctl set N failed"
wait_said "$n" "arm .*Mod4+n \"\[con_id=$beta_con\] focus"
focus "$alpha_con"
sway_step down Super_L
sway_step tap n
sway_step up Super_L
wait_focused "$beta_con"
pass "winhopctl set has sway's binding of the key focus the window at once"

# An Xwayland window binds and switches like the others.
sway_window gamma --x11
gamma_con=$WINDOW_CON
n=$(said 'bound "M"')
sway_step down Super_L
sway_step down Shift_L
sway_step tap m
sway_step up Shift_L
sway_step up Super_L
wait_said "$n" 'bound "M"'
wait_focused "$gamma_con"
focus "$alpha_con"
sway_step down Super_L
sway_step tap m
sway_step up Super_L
wait_focused "$gamma_con"
pass "an Xwayland window binds and switches"

# SIGKILL: within a second every Super chord is the person's again.
focus "$alpha_con"
super_z_reaches() {
  local n
  n=$(window_key_count alpha)
  sway_step down Super_L
  sway_step tap z
  sway_step up Super_L
  sway_key_since alpha "$n" 52
}
super_z_reaches && fail "Super+Z reached the window while winhop had it bound"
kill -KILL "$WINHOP_PID"
wait "$WINHOP_PID" 2>/dev/null
killed=$SECONDS
harness_wait "Super+Z to reach the window after winhop's death" super_z_reaches
((SECONDS - killed <= 1)) || fail "Super+Z reached the window only $((SECONDS - killed)) s after winhop died"
pass "after SIGKILL, Super+Z reaches the window again within a second"
