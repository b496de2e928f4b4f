#!/usr/bin/env bash
# winhop itself on a headless KWin: it binds the focused window and the
# window under the pointer, switches by one key and by a two-key string,
# leaves plain keys and KWin's own Super shortcuts alone (and says which it
# left), serves an Xwayland window and winhopctl, and after SIGKILL every
# Super chord is the focused window's again.
set -u
. "$(dirname "$0")/kwin_harness.sh"
kwin_require
[ -x "$(build_dir)/winhop" ] || skip "winhop was not built"
kwin_start --xwayland
kwin_input_start
kwin_window beta --color '#202020'
kwin_window alpha --color '#202020'

wait_active() { harness_wait "$1 to have the keyboard" window_active "$1"; }
bind_focused() {  # KEY...
  local k steps=("down Super_L" "down Shift_L")
  for k in "$@"; do steps+=("tap $k"); done
  kwin_keys "${steps[@]}" "up Shift_L" "up Super_L"
}
switch_to() {  # KEY...
  local k steps=("down Super_L")
  for k in "$@"; do steps+=("tap $k"); done
  kwin_keys "${steps[@]}" "up Super_L"
}

winhop_start
grep -q 'Super chords are held by KWin or its shortcut settings: .*Super+D' "$HARNESS_DIR/winhop.err" ||
  fail "winhop did not name KWin's own Super chords: $(grep -m3 held "$HARNESS_DIR/winhop.err")"
pass "winhop runs on KWin and names the Super chords KWin keeps (Super+D among them)"

# Super+Shift+G binds the focused window; from another window Super+G brings
# it back.
n=$(said 'bound "G"')
bind_focused g
wait_said "$n" 'bound "G"'
grep 'bound "G"' "$HARNESS_DIR/winhop.err" | tail -n1 | grep -q alpha || fail "Super+Shift+G did not bind alpha"
kwin_focus beta
switch_to g
wait_active alpha
pass "Super+Shift+G binds the focused window and Super+G brings it back"

# A two-key string: the second key comes through winhop's keyboard surface.
n=$(said 'bound "IO"')
kwin_focus beta
bind_focused i o
wait_said "$n" 'bound "IO"'
kwin_focus alpha
switch_to i o
wait_active beta
pass "a two-key string binds and switches"

# The second key's switch: winhop's keyboard surface holds the keyboard when
# it comes, and goes only once KWin has activated the target. Let go before,
# KWin hands the keyboard back to the window the string began in for a
# moment, which then (a Qt 6 window asks to be activated whenever it gets the
# keyboard) takes it back from the target now and then.
id_of() { grep -m1 "KWin has a window {[^}]*} \"$1\"" "$HARNESS_DIR/winhop.err" | grep -o '{[^}]*}'; }
alpha_id=$(id_of alpha) beta_id=$(id_of beta)
[ -n "$alpha_id" ] && [ -n "$beta_id" ] || fail "winhop did not name alpha's and beta's KWin ids"
activations_since() { tail -n +$(($1 + 1)) "$HARNESS_DIR/winhop.err" | grep -o 'KWin activated {[^}]*}' | cut -d' ' -f3; }
last_activation_is() { [ "$(activations_since 0 | tail -n1)" = "$1" ]; }
activated_since() { activations_since "$1" | grep -qF "$2"; }
window_inactive() { [ "$(grep -E '^(in)?active$' "$HARNESS_DIR/$1.out" | tail -n1)" = inactive ]; }
for round in 1 2 3 4 5; do
  kwin_focus alpha
  harness_wait "winhop to hear that alpha is active" last_activation_is "$alpha_id"
  from=$(wc -l <"$HARNESS_DIR/winhop.err")
  kwin_keys "down Super_L" "tap i"
  harness_wait "winhop's keyboard surface to take the keyboard from alpha" window_inactive alpha
  kwin_keys "tap o"
  harness_wait "KWin to activate beta (round $round)" activated_since "$from" "$beta_id"
  kwin_keys "up Super_L"
  before=$(activations_since "$from" | sed "/^${beta_id}\$/q")
  grep -qF "$alpha_id" <<<"$before" &&
    fail "KWin gave alpha the keyboard between winhop's keyboard surface and beta (round $round)"
  wait_active beta
done
pass "a second key's switch goes from winhop's keyboard surface to the target with nothing between"

# Plain keys reach the window, and so does a chord winhop does not hold.
n=$(window_key_count beta)
kwin_keys "tap x"
harness_wait "beta to get x" sh -c "grep '^key ' '$HARNESS_DIR/beta.out' | tail -n +$((n + 1)) | grep -q '^key 53 x -'"
pass "plain keys reach the focused window"

# winhopctl call.
"$(build_dir)/winhopctl" call G || fail "winhopctl call G failed"
wait_active alpha
pass "winhopctl call G switches"

# An Xwayland window binds and switches like the others.
kwin_window gamma --x11
n=$(said 'bound "M"')
bind_focused m
wait_said "$n" 'bound "M"'
grep 'bound "M"' "$HARNESS_DIR/winhop.err" | tail -n1 | grep -q gamma || fail "Super+Shift+M did not bind gamma"
kwin_focus alpha
switch_to m
wait_active gamma
pass "an Xwayland window binds and switches"

# The overlay: KWin tells no bare Super+Shift, so it shows from the first key
# on, red over the focused window while the modifiers are held, and goes.
overlay_red() { local r g b; read -r r g b < <(kwin_pixel "$1" "$2"); ((r > 80 && g < 60 && b < 60)); }
overlay_gone() { local r g b; read -r r g b < <(kwin_pixel "$1" "$2"); ((r < 60 && g < 60 && b < 60)); }
kwin_focus alpha
read -r ax ay aw ah < <(kwin_frame alpha)
px=$((ax + 12)) py=$((ay + ah - 12))
overlay_gone $px $py || fail "alpha is not dark at $px,$py before the overlay ($(kwin_pixel $px $py))"
n=$(said 'bound "K"')
kwin_keys "down Super_L" "down Shift_L" "tap k"
harness_wait "the overlay's red over alpha at $px,$py (now $(kwin_pixel $px $py))" overlay_red $px $py
kwin_keys "up Shift_L" "up Super_L"
wait_said "$n" 'bound "K"'
harness_wait "the overlay to go (at $px,$py now $(kwin_pixel $px $py))" overlay_gone $px $py
pass "the overlay shows red over the focused window from the first key while Super+Shift is held, and goes"

# Super+Control binds the window under the pointer (alpha focused, the
# pointer over the part of beta that alpha leaves uncovered).
read -r bx by bw bh < <(kwin_frame beta)
kwin_pointer_to $((bx + 8)) $((by + bh / 2))
n=$(said 'bound "U"')
kwin_keys "down Super_L" "down Control_L" "tap u" "up Control_L" "up Super_L"
wait_said "$n" 'bound "U"'
grep 'bound "U"' "$HARNESS_DIR/winhop.err" | tail -n1 | grep -q beta ||
  fail "Super+Control+U bound $(grep 'bound "U"' "$HARNESS_DIR/winhop.err" | tail -n1), not beta under the pointer"
kwin_focus alpha
switch_to u
wait_active beta
pass "Super+Control binds the window under the pointer"

# A program that is not KWin cannot feed winhop windows.
out=$(qdbus com.glidera.Winhop.KWin /com/glidera/Winhop/KWin com.glidera.Winhop.KWinFeed.Window \
  '{"id":"{forged}","x":0,"y":0,"width":1280,"height":800,"normal":true}' 2>&1) &&
  fail "winhop took a window report from the test: $out"
grep -q 'AccessDenied\|only' <<<"$out" || fail "a forged report was not refused as such: $out"
kill -0 "$WINHOP_PID" || fail "winhop ended after a forged report"
pass "a window report from another program is refused"

# A window that closes while the overlay shows over it.
kwin_window doomed --color '#202020'
kwin_keys "down Super_L" "down Shift_L" "tap j"
kill "$WINDOW_PID"
kwin_keys "up Shift_L" "up Super_L"
kwin_focus alpha
switch_to g
wait_active alpha
kill -0 "$WINHOP_PID" || fail "winhop ended when a window closed under its overlay"
pass "a window closing under the overlay leaves winhop switching"

# SIGKILL: soon after, Super+Z is the window's again, and no key is stuck.
kwin_focus alpha
super_z_reaches() {
  local n
  n=$(window_key_count alpha)
  kwin_keys "down Super_L" "tap z" "up Super_L"
  sleep 0.05
  window_keys_since alpha "$n" | grep -q '^key 52 '
}
super_z_reaches && fail "Super+Z reached the window while winhop had it bound"
kwin_keys "down Super_L"
kill -KILL "$WINHOP_PID"
wait "$WINHOP_PID" 2>/dev/null
killed=$SECONDS
kwin_keys "up Super_L"
harness_wait "Super+Z to reach the window after winhop's death" super_z_reaches
((SECONDS - killed <= 2)) || fail "Super+Z reached the window only $((SECONDS - killed)) s after winhop died"
n=$(window_key_count alpha)
kwin_keys "tap x"
harness_wait "alpha to get a plain x" sh -c "grep '^key ' '$HARNESS_DIR/alpha.out' | tail -n +$((n + 1)) | grep -q '^key 53 x -'"
pass "after SIGKILL, Super+Z reaches the window again and plain keys come without a modifier"
