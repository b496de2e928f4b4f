# The checks every window manager of the matrix runs (matrix.sh), one
# function each, sourced after harness.sh and steps.sh. Each starts its own
# clients and winhop; what it started ends with it. The steps do not count on
# the window manager focusing new windows, placing them where asked or
# keeping them on the current desktop.

WM_CHECKS=(switch two_keys under_pointer overlay_pixels call_after_click sigkill plain_keys wm_super
  keymap_mid_string bare_window move_string)

# The key strings are typed with letters that the window manager does not
# bind with Super ($KEY_A, $KEY_B, $KEY_V, $KEY_Z, $KEY_Q: a b v z q unless
# WM_KEYS says otherwise): winhop leaves a chord another program holds to it,
# and says that a string made of one cannot be typed back (sxhkd holds
# Super+B for bspwm, GNOME Shell Super+A and Super+V).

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
  if ! focused "$1"; then
    click_window "$1"
    HARNESS_TIMEOUT=2 harness_try focused "$1" || { xdotool windowactivate "$1" 2>/dev/null; wait_focused "$1"; }
  fi
  # winhop binds the window _NET_ACTIVE_WINDOW names, which fluxbox sets
  # only on the focus event that follows the input focus: a bind typed in
  # between would go to the window before.
  [ -z "$(active_window)" ] || HARNESS_TIMEOUT=3 harness_try is_active "$1" || true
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
# The X keycode of a letter, as the keymap has it now.
keycode_of() { xmodmap -pke | awk -v k="$1" '$4 == k {print $2; exit}'; }
# Names what a check does next, for the result line when it fails there.
step() { echo "step: $*" >&2; }

check_switch() {
  wm_client one 0; local one=$CLIENT_WINDOW
  wm_client two 1; local two=$CLIENT_WINDOW
  start_winhop
  step "bind $KEY_A and $KEY_B"
  focus_window "$one"; bind_focused "$KEY_A"
  focus_window "$two"; bind_focused "$KEY_B"
  step "Super+$KEY_A, Super+$KEY_B switch"
  switch_to "$KEY_A"; wait_focused "$one"
  switch_to "$KEY_B"; wait_focused "$two"
}

check_two_keys() {
  wm_client one 0; local one=$CLIENT_WINDOW
  wm_client two 1; local two=$CLIENT_WINDOW
  start_winhop
  step "bind $KEY_A$KEY_V and $KEY_A$KEY_Z"
  focus_window "$one"; bind_focused "$KEY_A" "$KEY_V"
  focus_window "$two"; bind_focused "$KEY_A" "$KEY_Z"
  step "Super+$KEY_A $KEY_V, Super+$KEY_A $KEY_Z switch"
  switch_to "$KEY_A" "$KEY_V"; wait_focused "$one"
  switch_to "$KEY_A" "$KEY_Z"; wait_focused "$two"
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
  step "Super+Control+$KEY_V over the unfocused window"
  bind_under_pointer "$under" "$KEY_V"
  focus_window "$other"
  step "Super+$KEY_V switches to it"
  switch_to "$KEY_V"; wait_focused "$under"
}

# Red over the focused window, exactly: a red frame around it where nothing
# composites, 0.6 of red over all of it where something does.
check_overlay_pixels() {
  wm_client target 0 --colour '#2f6f3f'; local target=$CLIENT_WINDOW
  start_winhop
  bind_focused "$KEY_A"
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
  focus_window "$one"; bind_focused "$KEY_A"
  step "a click focuses the other window"
  click_window "$two"; wait_focused "$two"
  step "winhopctl call $KEY_A switches"
  "$(build_dir)/winhopctl" call "$KEY_A" || fail "winhopctl call $KEY_A failed"
  wait_focused "$one"
}

# Killed under Super, winhop leaves every later key to the focused client.
check_sigkill() {
  wm_client log 0
  start_winhop
  step "SIGKILL under Super"
  hold_super_and_type "$KEY_A"
  kill -KILL "$WINHOP_PID"
  { wait "$WINHOP_PID"; } 2>/dev/null
  no_overlay() { [ -z "$(overlay_window)" ]; }
  harness_wait "the server to drop winhop" no_overlay
  release_super
  xdotool key "$KEY_A" c
  harness_wait "c to reach the client" key_arrived 54
  [ "$(keys_logged log "$(keycode_of "$KEY_A")")" = 1 ] || fail "$KEY_A after the kill was lost (or the first leaked)"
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
  focus_window "$one"; bind_focused "$KEY_A" "$KEY_V"
  focus_window "$log"
  step "Super+$KEY_A, setxkbmap de, $KEY_V"
  xdotool keydown super key "$KEY_A"
  setxkbmap de
  xdotool key "$KEY_V"
  release_super
  local outcome=0
  harness_try focused "$one" || outcome=1
  setxkbmap us
  ((outcome == 0)) || fail "Super+$KEY_A $KEY_V did not switch across the keymap change (focused: $(xdotool getwindowfocus -f 2>/dev/null))"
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
  step "Super+Control+$KEY_Q over it"
  bind_under_pointer "$bare" "$KEY_Q"
  focus_window "$log"
  step "Super+$KEY_Q switches to it"
  switch_to "$KEY_Q"; wait_focused "$bare"
  step "keys after it reach the client"
  focus_window "$log"
  xdotool key x
  harness_wait "x to reach the client" key_arrived 53
  winhop_alive || fail "winhop ended"
}

# The root's child that holds a window: its frame, or itself.
top_level_of() {
  local window=$1 parent root
  root=$(xwininfo -root | awk '/Window id/ {print $4}')
  while parent=$(xwininfo -id "$window" -tree 2>/dev/null | awk '/Parent window id/ {print $4}'); do
    [ -n "$parent" ] || return 1
    same_window "$parent" "$root" && break
    window=$parent
  done
  echo "$window"
}
# Whether the first window is stacked above the second, by the server's own
# order of the root's children (xwininfo lists them top first): some window
# managers (jwm) write _NET_CLIENT_LIST_STACKING top first, against EWMH.
stacked_above() {
  local upper lower
  upper=$(top_level_of "$1") && lower=$(top_level_of "$2") || return 1
  xwininfo -root -children | awk -v u="$(printf 0x%x "$upper")" -v l="$(printf 0x%x "$lower")" '
    $1 == u && !seen { found = 1; exit } $1 == l { seen = 1 } END { exit !found }'
}

# A key string bound again to another window moves there: the new owner ends
# on top and with the keyboard (xfwm4 once gave it to the old owner), and the
# string switches to it.
check_move_string() {
  wm_client one 0; local one=$CLIENT_WINDOW
  wm_client two 1; local two=$CLIENT_WINDOW
  start_winhop
  focus_window "$one"; bind_focused "$KEY_A"
  step "Super+Shift+$KEY_A on the other window"
  focus_window "$two"; bind_focused "$KEY_A"
  wait_focused "$two"
  # (A tiling window manager that keeps no stacking list stacks nothing.)
  if root_has _NET_CLIENT_LIST_STACKING; then
    harness_wait "window $two above $one" stacked_above "$two" "$one"
  fi
  step "Super+$KEY_A switches to it"
  focus_window "$one"
  switch_to "$KEY_A"; wait_focused "$two"
}

# winhop's alert, where one shows (a notification may stand in for it),
# answered as a person would: it holds the focus until then.
answer_alert() {
  local text=$1 alert
  alert_shown() { alert=$(xdotool search --onlyvisible --name "$text" 2>/dev/null | head -n1); [ -n "$alert" ]; }
  HARNESS_TIMEOUT=5 harness_try alert_shown || return 0
  alert_shown || return 0
  # A click on it, for a window manager that keeps it from taking the focus
  # (GNOME Shell, as it does with any window that asks unprompted).
  local x y w h
  read -r x y w h <<<"$(window_geometry "$alert")"
  move_pointer_to $((x + w / 2)) $((y + 12))
  xdotool click 1
  harness_wait "the alert to take the keys" focused "$alert"
  xdotool key Return
  alert_gone() { ! xdotool search --onlyvisible --name "$text" >/dev/null 2>&1; }
  harness_wait "the alert to go" alert_gone
}

# Presses GNOME Shell's overlay key until the overview is shown ($1: true) or
# not (false): it lets a press go by while the overview moves.
overlay_key_makes() {
  local try
  for try in 1 2 3; do
    xdotool key super
    HARNESS_TIMEOUT=3 harness_try gnome_shell_overview_is "$1" && return 0
  done
  fail "the overlay key did not make the overview $1"
}

# GNOME Shell with its stock overlay key (Super_L alone, held through
# XInput 2): winhop leaves it there and says so once, naming GNOME Shell and
# the setting that frees it; the overlay key and Super+Up still do what
# GNOME does, and plain keys reach the client. Once the setting is made,
# winhop takes Super from the next press on: Super+Z switches, and Super+A
# still shows GNOME's applications.
check_overlay_key() {
  wm_client one 0; local one=$CLIENT_WINDOW
  wm_client log 1; local log=$CLIENT_WINDOW
  start_winhop
  step "told once, naming GNOME Shell and the setting"
  local said='GNOME Shell takes the Super key pressed alone'
  harness_wait "the line about Super" grep -q "$said" "$HARNESS_DIR/winhop.err"
  grep -q "gsettings set org.gnome.mutter overlay-key ''" "$HARNESS_DIR/winhop.err" ||
    fail "the setting not given: $(grep "$said" "$HARNESS_DIR/winhop.err")"
  answer_alert "$said"
  step "the overlay key opens and closes the overview"
  overlay_key_makes true
  overlay_key_makes false
  step "Super+Up maximizes"
  focus_window "$one"; WM_SUPER_CLIENT=$one
  xdotool key super+Up
  harness_wait "the window to be maximized" client_maximized
  step "plain keys reach the client"
  focus_window "$log"
  xdotool key x y
  harness_wait "x and y to reach the client" key_arrived 29
  [ "$(grep -c "$said" "$HARNESS_DIR/winhop.err")" = 1 ] || fail "told $(grep -c "$said" "$HARNESS_DIR/winhop.err") times"
  step "overlay-key '' frees Super for winhop"
  HOME="$HARNESS_DIR/home" gsettings set org.gnome.mutter overlay-key ''
  overlay_key_free() { ! key_held_by_other xi2 133 0; }
  harness_wait "mutter to let go of Super_L" overlay_key_free
  # The first press alone after it shows winhop that the key is free.
  xdotool key super
  harness_wait "winhop to take Super_L" key_held_by_other 133 0
  step "Super+Z switches"
  focus_window "$one"; bind_focused z
  focus_window "$log"
  switch_to z; wait_focused "$one"
  step "Super+A still shows the applications"
  xdotool key super+a
  harness_wait "the overview" gnome_shell_overview_is true
  winhop_alive || fail "winhop ended"
}
