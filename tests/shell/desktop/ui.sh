# Reading and driving the shell through the X server. Sourced after session.sh.

# The tray icon window of the program whose X class instance is $1, printed;
# fails when trayer holds none.
tray_icon() {
  local panel
  panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -n1)
  [ -n "$panel" ] || return 1
  local icon
  icon=$(xwininfo -tree -id "$panel" | awk -v c="(\"$1\"" 'index($0, c) { print $1; exit }')
  [ -n "$icon" ] && echo "$icon"
}
has_tray_icon() { tray_icon "$1" >/dev/null; }
has_no_tray_icon() { ! tray_icon "$1" >/dev/null; }

# The visible top-level window named exactly $1, printed.
window_named() {
  local w
  w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
  [ -n "$w" ] && echo "$w"
}
shows_window() { window_named "$1" >/dev/null; }
shows_no_window() { ! window_named "$1" >/dev/null; }

# Sets X, Y, WIDTH, HEIGHT to window $1's place on the screen. (xdotool's
# own answer counts the window manager's frame twice.)
window_geometry() {
  local info
  info=$(xwininfo -id "$1") || return 1
  X=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
  WIDTH=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
  HEIGHT=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
}

# Clicks window $1 with button $2 (1 by default) at its middle, or at the
# fractions $3, $4 of its width and height.
click_window() {
  window_geometry "$1" || return 1
  local fx=${3:-0.5} fy=${4:-0.5}
  xdotool mousemove "$(awk -v a="$X" -v w="$WIDTH" -v f="$fx" 'BEGIN { printf "%d", a + w * f }')" \
    "$(awk -v a="$Y" -v h="$HEIGHT" -v f="$fy" 'BEGIN { printf "%d", a + h * f }')" click "${2:-1}"
}

# Opens the status menu of program $1 from its tray icon and picks the entry
# at position $2 among its actions (separators are skipped by the keyboard).
choose_from_tray_menu() {
  local icon attempt opened=""
  # A click that lands while the tray is still embedding the icon is lost;
  # a person would click again, and so do we.
  for attempt in 1 2 3; do
    icon=$(tray_icon "$1") || fail "no tray icon to click"
    click_window "$icon" 1
    if wait_until 3 shows_window "Contextual Menu"; then opened=yes; break; fi
  done
  [ -n "$opened" ] || fail "the status menu did not open"
  local downs=""
  for ((i = 0; i < $2; i++)); do downs+=" Down"; done
  # shellcheck disable=SC2086
  xdotool key $downs Return
  wait_until 10 shows_no_window "Contextual Menu" || fail "the status menu did not close"
}

# Presses the default button of the alert titled $1.
press_ok() {
  local alert
  alert=$(window_named "$1") || fail "no alert \"$1\""
  xdotool windowactivate --sync "$alert" key Return
  wait_until 10 shows_no_window "$1" || fail "the alert \"$1\" stayed"
}

# The program under test, with its stdout in $probe_out and commands to its
# stdin through probe_tell.
probe_start() {
  local program=${1:-$SHELL_PROBE}
  probe_out=$session_dir/probe.$RANDOM.out
  probe_in=$session_dir/probe.$RANDOM.in
  mkfifo "$probe_in"
  "$program" <"$probe_in" >"$probe_out" 2>>"$session_dir/probe.err" &
  probe_pid=$!
  track $probe_pid
  exec {probe_fd}>"$probe_in"
  wait_until 10 said ready || fail "the probe did not start: $(cat "$session_dir/probe.err")"
}
probe_tell() {
  echo "$1" >&"$probe_fd"
  wait_until 10 said "done $1" || fail "the probe did not do \"$1\""
}
said() { grep -qx -- "$1" "$probe_out"; }
# What the probe has said since the mark: mark=$(probe_mark); ... said_since "$mark" LINE
probe_mark() { wc -l <"$probe_out"; }
said_since() { tail -n +$(($1 + 1)) "$probe_out" | grep -qx -- "$2"; }
lines_since() { tail -n +$(($1 + 1)) "$probe_out"; }
process_ended() { ! kill -0 "$1" 2>/dev/null; }
