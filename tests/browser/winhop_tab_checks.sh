# The browser's selected tab as winhop's target, on the browser a suite has
# started: source after tab_checks.sh (whose probe tells the tabs' boxes and
# order, as winhop's own cache sees them), then
#   winhop_tabs_start   a window to switch away to ("other"), and winhop --verbose
#   winhop_tab_checks NAME PID WINDOW   Super+Alt binds the selected tab (the
#       blue overlay over it, from a screenshot), Super switches back to it
#       from another tab and another window, also once it has been moved; a
#       closed tab's binding is gone after the next bind. Needs the tabs
#       "Tab 4" and "Tab 5" open.
#   winhop_while_stopped NAME WINDOW   (a tab_suite_stopped hook) with the
#       browser stopped, switching, binding and plain keys still work at once
#   winhop_quit_mid_bind NAME PID   the browser quits (tab_suite_quit) while
#       Super+Alt is held over its tab: winhop goes on, the dead tabs'
#       bindings are pruned
#   winhop_tabs_end   winhop never waited for the X server while a key was held
# Keys are the defaults: Super types, Shift binds the focused window, Alt
# the browser's selected tab.

BLUE="0 77 179"  # the tab overlay's (0, 0.3, 0.7)

winhop_tabs_start() {
  start_client other --label Other --colour '#2f6f3f' --size 300x200
  OTHER_WINDOW=$CLIENT_WINDOW
  start_winhop --verbose
}

winhopctl_keys() { "$(build_dir)/winhopctl" list | cut -f1 | sort | tr '\n' ' '; }
bound() { [[ " $(winhopctl_keys) " == *" $1 "* ]]; }

# The index of the window's selected tab in its strip, "I/COUNT", as the
# probe's cache has it (bound as "selected").
selected_index() {
  probe bind selected $(window_facts "$1" "$2")
  echo "$REPLY" | awk '$1 == "tab" {print $2}'
}

# Brings the tab titled TITLE to the front by the browser's own keys, and
# waits until the cache has seen each selection: the title comes first.
show_tab() {
  local pid=$1 window=$2 title=$3 tries=0 before index
  xdotool windowactivate --sync "$window"
  wait_active "$window"
  until title_is "$window" "$title"; do
    ((tries++ < 10)) || fail "no tab titled $title in window $window"
    before=$(window_title "$window")
    index=$(selected_index "$pid" "$window")
    xdotool key --clearmodifiers ctrl+Next
    harness_wait "the browser to show the next tab after $before" eval '[ "$(window_title "$window")" != "$before" ]'
    harness_wait "the cache to see the tab after $before selected" eval '[ "$(selected_index "$pid" "$window")" != "$index" ]'
  done
}

# "X Y W H" of the selected tab of the window, as the probe's cache has it;
# the probe keeps the tab as NAME.
selected_tab_box() {
  probe bind "$1" $(window_facts "$2" "$3")
  [[ $REPLY == tab* ]] || return 1
  echo "$REPLY" | awk '{print $3, $4, $5, $6}'
}

tab_overlay_hidden() { xdotool keyup alt keyup super; harness_wait "the overlay to go" overlay_hidden; }

# Super+Alt held until the overlay stands over the tab's box and 100 pixels
# below it (the overlay is placed when the modifiers go down: a box the cache
# had not read yet is tried again). Super and Alt stay held.
hold_tab_overlay() {
  local expected=$1 x y w h
  read -r x y w h <<<"$expected"
  expected="$x $y $w $((h + 100))"
  local deadline=$((SECONDS + HARNESS_TIMEOUT))
  while :; do
    xdotool keydown super keydown alt
    harness_wait "the overlay over the selected tab" overlay_viewable
    [ "$(overlay_geometry)" = "$expected" ] && return 0
    ((SECONDS < deadline)) || fail "the overlay is at $(overlay_geometry), the tab with its 100 px below at $expected"
    tab_overlay_hidden
  done
}

# Binds the selected tab of the focused browser window to KEY.
bind_tab() {
  xdotool keydown super keydown alt
  harness_wait "the overlay over the selected tab" overlay_viewable
  xdotool key "$1"
  tab_overlay_hidden
}

switch_to_tab() {
  local key=$1 window=$2 title=$3 began=$EPOCHREALTIME
  activate "$OTHER_WINDOW"
  hold_super_and_type "$key"; release_super
  wait_active "$window"
  harness_wait "the browser to show $title again" title_is "$window" "$title"
  SWITCH_MS=$(awk -v a="$began" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.0f", (b - a) * 1000}')
}

winhop_tab_checks() {
  local name=$1 pid=$2 window=$3 box x y w h

  show_tab "$pid" "$window" "Tab 4"
  box=$(selected_tab_box a "$pid" "$window") || fail "$name: the probe finds no selected tab"
  read -r x y w h <<<"$box"
  hold_tab_overlay "$box"
  is_active "$window" || fail "$name: showing the overlay moved the focus to $(active_window)"
  local shot="$HARNESS_DIR/$name-tab-overlay.png"
  screenshot_when "$shot" pixel_near $((x + 3)) $((y + 3)) "$BLUE"
  expect_pixel "$shot" $((x + 3)) $((y + 3)) "$BLUE" "$name: the overlay's top-left corner, on the tab"
  expect_pixel "$shot" $((x + w - 4)) $((y + h - 4)) "$BLUE" "$name: the overlay over the tab's bottom-right corner"
  expect_pixel "$shot" $((x + w / 2)) $((y + h + 96)) "$BLUE" "$name: the overlay's bottom edge, below the tab"
  colour_near "$(pixel "$shot" $((x + w + 12)) $((y + h / 2)))" "$BLUE" 30 &&
    fail "$name: blue beside the tab, at $((x + w + 12)), $((y + h / 2))"
  xdotool key a
  tab_overlay_hidden
  bound A || fail "$name: Super+Alt+A bound nothing: $(winhopctl_keys)"
  pass "$name: Super+Alt+A binds the selected tab; the blue overlay covers it at $box and 100 px below"

  show_tab "$pid" "$window" "Tab 5"
  switch_to_tab a "$window" "Tab 4"
  pass "$name: from another tab and another window, Super+A selects the tab and brings its window to the front ($SWITCH_MS ms)"

  # Ctrl+Shift+PageUp moves the tab one place left; Firefox makes a new
  # object of it, which winhop follows through its panel.
  xdotool windowactivate --sync "$window"
  probe index a
  local was=${REPLY#index }
  xdotool key --clearmodifiers ctrl+shift+Prior
  harness_wait "$name: Tab 4 to move left (it was at $was)" eval 'probe index a; [ "${REPLY#index }" != "$was" ]'
  local now=${REPLY#index }
  show_tab "$pid" "$window" "Tab 5"
  switch_to_tab a "$window" "Tab 4"
  pass "$name: the tab moved from $was to $now, and Super+A still selects it"

  # A closed tab's binding goes with the next bind, the others stay.
  show_tab "$pid" "$window" "Tab 5"
  bind_tab z
  bound Z || fail "$name: Super+Alt+Z bound nothing: $(winhopctl_keys)"
  xdotool key --clearmodifiers ctrl+w
  harness_wait "$name: the tab to close" eval '! title_is "$window" "Tab 5"'
  rebind_other() { activate "$OTHER_WINDOW"; bind_focused o; ! bound Z; }
  harness_wait "$name: the closed tab's binding to be pruned by a bind ($(winhopctl_keys))" rebind_other
  bound A || fail "$name: closing one tab pruned the binding of another: $(winhopctl_keys)"
  pass "$name: the closed tab's binding is pruned at the next bind; now bound: $(winhopctl_keys)"
}

# Run while the browser is stopped: nothing winhop does may wait for it.
winhop_while_stopped() {
  local name=$1 window=$2 began
  began=$EPOCHREALTIME
  activate "$OTHER_WINDOW"
  hold_super_and_type a; release_super
  wait_active "$window"
  local switched
  switched=$(awk -v a="$began" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.0f", (b - a) * 1000}')
  bind_tab s
  bound S || fail "$name: with the browser stopped, Super+Alt+S bound nothing: $(winhopctl_keys)"
  activate "$OTHER_WINDOW"
  local typed
  typed=$(keys_logged other 53 || true)
  xdotool key x
  harness_wait "$name: a plain key to reach the other window" eval '[ "$(keys_logged other 53)" -gt "$typed" ]'
  pass "$name: the browser stopped, Super+A still brings its window ($switched ms), Super+Alt binds, keys reach other windows"
}

winhop_quit_mid_bind() {
  local name=$1 pid=$2 window
  window=$(window_of_pid "$pid") || fail "$name: the browser has no window to bind in"
  xdotool windowactivate --sync "$window"
  xdotool keydown super keydown alt
  harness_wait "the overlay over the selected tab" overlay_viewable
  tab_suite_quit "$name" "$pid"
  xdotool key q
  tab_overlay_hidden
  winhop_alive || fail "$name: winhop died when the browser quit under Super+Alt"
  activate "$OTHER_WINDOW"
  bind_focused o
  [ "$(winhopctl_keys)" = "O " ] ||
    fail "$name: after the browser quit, a bind left the bindings $(winhopctl_keys), not only O"
  pass "$name: the browser quit while Super+Alt was held: winhop goes on, the dead tabs' bindings are pruned"
}

winhop_tabs_end() {
  local name=$1 line
  line=$(quit_winhop_for_counts) || fail "$name: winhop did not quit"
  echo "measure: $name winhop $line"
  [[ $line == *"while a key was held: 0" ]] ||
    fail "$name: winhop waited for the X server while a key was held ($line)"
  pass "$name: winhop never waited for the X server while a key was held"
}

# Each of winhop's lines about accessibility said exactly once.
said_once() {
  local n
  n=$(grep -c "$2" "$HARNESS_DIR/winhop.err")
  [ "$n" = 1 ] || fail "$1: winhop said \"$2\" $n times, not once: $(grep "$2" "$HARNESS_DIR/winhop.err")"
}
