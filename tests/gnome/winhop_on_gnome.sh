#!/usr/bin/env bash
# winhop itself on a real headless GNOME Shell 43 with its extension: it
# binds the focused window and the window under the pointer, switches by one
# key and by a two-key string, shows its overlay over the target, leaves
# plain keys and the shell's own Super shortcuts alone (and says which it
# could not take), serves an Xwayland window and winhopctl, and after SIGKILL
# in the middle of a string no key stays grabbed.
set -u
here=$(dirname "$0")
. "$here/gnome_harness.sh"
gnome_require
[ -x "$(build_dir)/winhop" ] || skip "winhop was not built"
gnome_start --xwayland
gnome_input_start
gnome_window beta --color '#202020'
gnome_window alpha --color '#202020'

focus() { gnome_activate "$1"; gnome_wait_focused "$1"; }

winhop_start
pass "winhop runs on GNOME Shell"

n=$(said 'bound "G"')
gnome_step down Super_L
gnome_step down Shift_L
gnome_step tap g
gnome_step up Shift_L
gnome_step up Super_L
wait_said "$n" 'bound "G"'
gnome_wait_focused alpha
focus beta
gnome_step down Super_L
gnome_step tap g
gnome_step up Super_L
gnome_wait_focused alpha
pass "Super+Shift+G binds the focused window and Super+G brings it back"

# A two-key string.
n=$(said 'bound "IO"')
focus beta
gnome_step down Super_L
gnome_step down Shift_L
gnome_step tap i
gnome_step tap o
gnome_step up Shift_L
gnome_step up Super_L
wait_said "$n" 'bound "IO"'
gnome_wait_focused beta
focus alpha
gnome_step down Super_L
gnome_step tap i
gnome_step tap o
gnome_step up Super_L
gnome_wait_focused beta
pass "a two-key string switches"

# Plain keys reach the window; the shell keeps Super+A (its application
# grid), and winhop said it could not take it.
grep -q 'Super chords are held by GNOME Shell or another program: Super+A' "$HARNESS_DIR/winhop.err" ||
  fail "winhop did not name the shell's Super chords: $(grep 'held by' "$HARNESS_DIR/winhop.err")"
n=$(window_key_count beta)
gnome_step tap x
harness_wait "beta to get x" eval 'window_keys_since beta "$n" | grep -q "^key 53 "'
gnome_step down Super_L
gnome_step tap a
gnome_step up Super_L
harness_wait "the shell's Super+A to open the overview" eval 'gnome_probe OverviewShown | grep -q true'
harness_wait "the overview to close" gnome_overview_closed
focus beta
pass "plain keys reach the focused window, Super+A stays the shell's, and winhop says so"

# The overlay over the focused window: red over it from the first key on
# (a bare Super+Shift is not seen), gone once Super is up.
overlay_red() { local r g b; read -r r g b < <(gnome_pixel "$1" "$2"); ((r > 80 && g < 60 && b < 60)); }
overlay_gone() { local r g b; read -r r g b < <(gnome_pixel "$1" "$2"); ((r < 60 && g < 60 && b < 60)); }
read -r _ bx by bw bh < <(gnome_frame beta)
px=$((bx + 12)) py=$((by + bh - 12))
overlay_gone $px $py || fail "beta is not dark at $px,$py before the overlay: $(gnome_pixel $px $py)"
n=$(said 'bound "IO"')
gnome_step down Super_L
gnome_step down Shift_L
gnome_step tap i
harness_wait "the overlay's red over beta at $px,$py (now $(gnome_pixel $px $py))" overlay_red $px $py
gnome_step tap o
gnome_step up Shift_L
gnome_step up Super_L
harness_wait "the overlay to go (at $px,$py now $(gnome_pixel $px $py))" overlay_gone $px $py
pass "the overlay shows red over the focused window while Super+Shift is held, and goes"

# Super+Control binds the window under the pointer (alpha is focused, the
# pointer over beta).
focus alpha
gnome_step home
gnome_step move $((bx + bw / 2)) $((by + bh / 2))
n=$(said 'bound "U"')
gnome_step down Super_L
gnome_step down Control_L
gnome_step tap u
gnome_step up Control_L
gnome_step up Super_L
wait_said "$n" 'bound "U"'
grep 'bound "U"' "$HARNESS_DIR/winhop.err" | tail -n1 | grep -q beta ||
  fail "Super+Control+U bound $(grep 'bound "U"' "$HARNESS_DIR/winhop.err" | tail -n1), not beta under the pointer"
gnome_wait_focused beta
focus alpha
gnome_step down Super_L
gnome_step tap u
gnome_step up Super_L
gnome_wait_focused beta
pass "Super+Control binds the window under the pointer"

# winhopctl call.
"$(build_dir)/winhopctl" call G || fail "winhopctl call G failed"
gnome_wait_focused alpha
pass "winhopctl call G switches"

# An Xwayland window binds and switches like the others.
gnome_window gamma --x11 --color '#202020'
n=$(said 'bound "J"')
gnome_step down Super_L
gnome_step down Shift_L
gnome_step tap j
gnome_step up Shift_L
gnome_step up Super_L
wait_said "$n" 'bound "J"'
gnome_wait_focused gamma
focus alpha
gnome_step down Super_L
gnome_step tap j
gnome_step up Super_L
gnome_wait_focused gamma
pass "an Xwayland window binds and switches"

# SIGKILL in the middle of a string, Super still held: the shell lets go of
# the grab and of every chord at once.
focus alpha
# While winhop runs, Super+Z is its own: a plain x typed after it comes
# alone (the window gets its keys in order).
n=$(window_key_count alpha)
gnome_step down Super_L
gnome_step tap z
gnome_step up Super_L
gnome_step tap x
harness_wait "x to reach alpha" eval 'window_keys_since alpha "$n" | grep -q "^key 53 "'
window_keys_since alpha "$n" | grep -q '^key 52 ' && fail "Super+Z reached alpha while winhop had it"
gnome_step down Super_L
gnome_step tap g
kill -KILL "$WINHOP_PID"
wait "$WINHOP_PID" 2>/dev/null
n=$(window_key_count alpha)
gnome_step tap z
gnome_step up Super_L
harness_wait "Super+Z to reach alpha after winhop's death" eval 'window_keys_since alpha "$n" | grep -q "^key 52 "'
n=$(window_key_count alpha)
gnome_step tap x
harness_wait "x to reach alpha" eval 'window_keys_since alpha "$n" | grep -q "^key 53 "'
pass "after SIGKILL mid-string, Super+Z and plain keys reach the window at once"
