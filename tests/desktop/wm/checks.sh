# The checks every window manager of the matrix runs (matrix.sh), one
# function each, sourced after harness.sh and steps.sh. Each starts its own
# clients and winhop; what it started ends with it. The steps do not count on
# the window manager focusing new windows, placing them where asked or
# keeping them on the current desktop.

WM_CHECKS=(switch two_keys under_pointer overlay_pixels call_after_click sigkill plain_keys wm_super
  keymap_mid_string bare_window)

# The key strings are typed with letters that no stock configuration here
# binds with Super: winhop leaves a chord another program holds to it (sxhkd
# holds Super+B and Super+C for bspwm, awesome Super+U for its urgent client).

# Input focus or _NET_ACTIVE_WINDOW: some window managers set only one. (-f:
# without it xdotool may search forever when the focus is PointerRoot.)
focused() { is_active "$1" || same_window "$(xdotool getwindowfocus -f 2>/dev/null)" "$1"; }
wait_focused() { harness_wait "window $1 to have the focus (active: $(active_window))" focused "$1"; }
viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Clicks the middle of a window, as a person would to focus it.
click_window() {
  local x y w h
  read -r x y w h <<<"$(window_geometry "$1")"
  move_pointer_to $((x + w / 2)) $((y + h / 2))
  xdotool click 1
}

# A click focuses on every window manager here; where another window covers
# the middle, the window manager's activation does.
focus_window() {
  focused "$1" && return
  click_window "$1"
  HARNESS_TIMEOUT=2 harness_try focused "$1" && return
  xdotool windowactivate "$1" 2>/dev/null
  wait_focused "$1"
}

# Clients side by side where the window manager lets them be.
CLIENT_PLACES=(40,40 680,40 40,440)
wm_client() {
  local name=$1 place=$2; shift 2
  step "start and focus $name"
  harness_spawn "$name" "$(build_dir)/tests/desktop/key_logger" --title "$name" --label "$name" \
    --size 520x320 --position "${CLIENT_PLACES[place]}" "$@"
  harness_wait "$name to start" grep -q '^ready' "$HARNESS_DIR/$name.out"
  CLIENT_WINDOW=$(awk '/^ready/ {print $2; exit}' "$HARNESS_DIR/$name.out")
  harness_wait "$name to be shown" viewable "$CLIENT_WINDOW"
  focus_window "$CLIENT_WINDOW"
}

switch_to() { hold_super_and_type "$@"; release_super; }
# Names what a check does next, for the result line when it fails there.
step() { echo "step: $*" >&2; }

check_switch() {
  wm_client one 0; local one=$CLIENT_WINDOW
  wm_client two 1; local two=$CLIENT_WINDOW
  start_winhop
  step "bind A and B"
  focus_window "$one"; bind_focused a
  focus_window "$two"; bind_focused b
  step "Super+A, Super+B switch"
  switch_to a; wait_focused "$one"
  switch_to b; wait_focused "$two"
}

check_two_keys() {
  wm_client one 0; local one=$CLIENT_WINDOW
  wm_client two 1; local two=$CLIENT_WINDOW
  start_winhop
  step "bind AV and AZ"
  focus_window "$one"; bind_focused a v
  focus_window "$two"; bind_focused a z
  step "Super+A V, Super+A Z switch"
  switch_to a v; wait_focused "$one"
  switch_to a z; wait_focused "$two"
}

# Binds KEY to WINDOW with Super+Control, the pointer moved to its middle.
bind_under_pointer() {
  local x y w h
  read -r x y w h <<<"$(window_geometry "$1")"
  move_pointer_to $((x + w / 2)) $((y + h / 2))
  xdotool keydown super keydown ctrl
  harness_wait "the overlay" overlay_viewable
  xdotool key "$2"
  xdotool keyup ctrl keyup super
  harness_wait "the overlay to go" overlay_hidden
}

# Super+Control binds the window under the pointer, focused or not.
check_under_pointer() {
  wm_client under 0; local under=$CLIENT_WINDOW
  wm_client other 1; local other=$CLIENT_WINDOW
  start_winhop
  step "Super+Control+V over the unfocused window"
  bind_under_pointer "$under" v
  focus_window "$other"
  step "Super+V switches to it"
  switch_to v; wait_focused "$under"
}

# Red over the focused window, exactly: a red frame around it where nothing
# composites, 0.6 of red over all of it where something does.
check_overlay_pixels() {
  wm_client target 0 --colour '#2f6f3f'; local target=$CLIENT_WINDOW
  start_winhop
  bind_focused a
  local x y w h
  read -r x y w h <<<"$(window_geometry "$target")"
  # At the overlay's own edge: opaque red without a compositor, 0.6 of it
  # over the decorations or the window's green with one. Some window managers
  # (marco, metacity) composite on their own, and may start doing so only
  # after the overlay was made: red over either will do. (0.6 of red over the
  # green is (126, 60, 41), the least red of them.)
  step "Super+Shift shows the overlay"
  xdotool keydown super keydown shift
  harness_wait "the overlay" overlay_viewable
  # Over the whole frame, title bar included: within a border's width of the
  # decorations the window manager gives (_NET_FRAME_EXTENTS); where it gives
  # none (i3), around the window with at most a title bar and borders more.
  local at fx fy fw fh; at=$(overlay_geometry)
  read -r fx fy fw fh <<<"$(frame_geometry "$target")"
  local -a o=($at)
  within() { local d=$(($1 - $2)); ((d >= $3 && d <= $4)); }
  if xprop -id "$target" _NET_FRAME_EXTENTS | grep -q '='; then
    within "${o[0]}" "$fx" -4 4 && within "${o[1]}" "$fy" -4 4 &&
      within $((o[0] + o[2])) $((fx + fw)) -4 4 && within $((o[1] + o[3])) $((fy + fh)) -4 4
  else
    within "${o[0]}" "$x" -4 0 && within "${o[1]}" "$y" -30 0 &&
      within $((o[0] + o[2])) $((x + w)) 0 4 && within $((o[1] + o[3])) $((y + h)) 0 4
  fi || fail "the overlay is at $at, the frame at $fx $fy $fw $fh (the window at $x $y $w $h)"
  step "red at its corners"
  # A compositor paints after the map: poll the screen until it has.
  local shot="$HARNESS_DIR/overlay.png"
  red_at() {
    screenshot "$shot" || return 1
    local -a got; read -r -a got <<<"$(pixel "$shot" "$1" "$2")"
    ((got[0] - got[1] >= 50 && got[0] - got[2] >= 50))
  }
  harness_wait "red at the top-left corner" red_at $((o[0] + 2)) $((o[1] + 2))
  harness_wait "red at the bottom-right corner" red_at $((o[0] + o[2] - 3)) $((o[1] + o[3] - 3))
  xdotool keyup shift keyup super
  harness_wait "the overlay to go" overlay_hidden
}

# The companion's call raises the bound window after a click elsewhere.
check_call_after_click() {
  wm_client one 0; local one=$CLIENT_WINDOW
  wm_client two 1; local two=$CLIENT_WINDOW
  start_winhop
  focus_window "$one"; bind_focused a
  step "a click focuses the other window"
  click_window "$two"; wait_focused "$two"
  step "winhopctl call A switches"
  "$(build_dir)/winhopctl" call a || fail "winhopctl call a failed"
  wait_focused "$one"
}

# Killed under Super, winhop leaves every later key to the focused client.
check_sigkill() {
  wm_client log 0
  start_winhop
  step "SIGKILL under Super"
  hold_super_and_type a
  kill -KILL "$WINHOP_PID"
  { wait "$WINHOP_PID"; } 2>/dev/null
  no_overlay() { [ -z "$(overlay_window)" ]; }
  harness_wait "the server to drop winhop" no_overlay
  release_super
  xdotool key a c
  harness_wait "c to reach the client" key_arrived 54
  [ "$(keys_logged log 38)" = 1 ] || fail "a after the kill was lost (or the first a leaked)"
}

# Keys typed without Super reach the client, shifted or with control too.
check_plain_keys() {
  wm_client log 0
  start_winhop
  xdotool key x y
  xdotool keydown shift key a keyup shift
  xdotool keydown ctrl key a keyup ctrl
  harness_wait "x to reach the client" key_arrived 53
  harness_wait "y to reach the client" key_arrived 29
  harness_wait "both a to reach the client" key_arrived 38 2
}

# The window manager's own Super shortcut, after the keymap changed twice
# with winhop running (the window manager re-grabs its keys each time).
check_wm_super() {
  wm_client log 0; WM_SUPER_CLIENT=$CLIENT_WINDOW
  WM_SUPER_GEOMETRY=$(window_geometry "$WM_SUPER_CLIENT")
  start_winhop
  step "$WM_SUPER_KEYS after setxkbmap us, de"
  setxkbmap us; setxkbmap de
  # The window manager grabs its keys again a moment after the change; a key
  # typed within that moment is lost to it, with or without winhop. What must
  # not be is a shortcut that stays dead: typed again, it acts.
  local outcome=1 try
  for try in 1 2 3; do
    xdotool key "$WM_SUPER_KEYS"
    if HARNESS_TIMEOUT=$((HARNESS_TIMEOUT / 3 + 1)) harness_try eval "$WM_SUPER_EFFECT"; then
      outcome=0
      break
    fi
  done
  setxkbmap us
  ((outcome == 0)) || fail "$WM_SUPER_KEYS did nothing after two keymap changes"
}

# The keymap changes while Super is held and a key string is half typed (the
# window manager drops and grabs its keys again meanwhile): the string goes
# on, and the keys after it reach the focused client.
check_keymap_mid_string() {
  wm_client one 0; local one=$CLIENT_WINDOW
  wm_client log 1; local log=$CLIENT_WINDOW
  start_winhop
  focus_window "$one"; bind_focused a v
  focus_window "$log"
  step "Super+A, setxkbmap de, V"
  xdotool keydown super key a
  setxkbmap de
  xdotool key v
  release_super
  local outcome=0
  harness_try focused "$one" || outcome=1
  setxkbmap us
  ((outcome == 0)) || fail "Super+A V did not switch across the keymap change (focused: $(xdotool getwindowfocus -f 2>/dev/null))"
  step "keys after it reach the client"
  focus_window "$log"
  xdotool key x
  harness_wait "x to reach the client" key_arrived 53
  winhop_alive || fail "winhop ended"
}

# A window that sets no property at all (no name, class, hints or pid) is
# bound under the pointer and switched to like any other.
check_bare_window() {
  wm_client log 0; local log=$CLIENT_WINDOW
  step "start a window without any property"
  harness_spawn bare "$(build_dir)/tests/desktop/x_probe" bare 680 40
  harness_wait "the bare window to be listed" grep -q '^ready' "$HARNESS_DIR/bare.out"
  local bare; bare=$(awk '/^ready/ {print $2; exit}' "$HARNESS_DIR/bare.out")
  harness_wait "the bare window to be shown" viewable "$bare"
  start_winhop
  step "Super+Control+Q over it"
  bind_under_pointer "$bare" q
  focus_window "$log"
  step "Super+Q switches to it"
  switch_to q; wait_focused "$bare"
  step "keys after it reach the client"
  focus_window "$log"
  xdotool key x
  harness_wait "x to reach the client" key_arrived 53
  winhop_alive || fail "winhop ended"
}
