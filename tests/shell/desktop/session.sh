# A private desktop for one test: Xvfb on a display it picks itself
# (-displayfd), openbox with no key bindings, a private session bus and a
# private runtime folder. Sourced by each desktop test; every process started
# through it is stopped when the test's shell exits, however it exits.
#
#   desktop_start            start X, the window manager and the bus
#   desktop_tray             start trayer and wait until the tray is there
#   track PID                stop PID too at exit
#   wait_until SECONDS CMD…  run CMD every 50 ms until it succeeds; fail after SECONDS
#   fail MESSAGE             say why and exit 1
#
# Skips (exit 77) only when Xvfb itself is missing.

set -uo pipefail

SKIP=77
session_pids=()
session_dir=$(mktemp -d /tmp/winhop-desktop.XXXXXX)

track() { session_pids+=("$1"); }

session_stop() {
  local i
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    kill "${session_pids[i]}" 2>/dev/null
  done
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    # Wait a little for each, then insist.
    local n=0
    while kill -0 "${session_pids[i]}" 2>/dev/null && ((n < 40)); do sleep 0.05; n=$((n + 1)); done
    kill -9 "${session_pids[i]}" 2>/dev/null
  done
  rm -rf "$session_dir"
}
trap session_stop EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  while ! "$@" >/dev/null 2>&1; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.05
  done
  return 0
}

file_has_line() { [ -s "$1" ] && grep -q . "$1"; }

desktop_start() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed" >&2; exit $SKIP; }
  for tool in openbox dbus-daemon xdotool xprop; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
  done
  export XDG_RUNTIME_DIR=$session_dir/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  export XDG_CONFIG_HOME=$session_dir/config
  mkdir -p "$XDG_CONFIG_HOME"
  # Nothing of the person's own desktop reaches the test.
  unset WAYLAND_DISPLAY SESSION_MANAGER PULSE_SERVER
  export QT_QPA_PLATFORM=xcb

  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset \
    5>"$session_dir/display" >"$session_dir/xvfb.log" 2>&1 &
  track $!
  wait_until 10 file_has_line "$session_dir/display" || fail "Xvfb did not start: $(cat "$session_dir/xvfb.log")"
  export DISPLAY=:$(head -n1 "$session_dir/display")

  dbus-daemon --session --nofork --nopidfile --address="unix:path=$session_dir/bus" \
    --print-address=6 6>"$session_dir/bus-address" >/dev/null 2>&1 &
  track $!
  wait_until 10 file_has_line "$session_dir/bus-address" || fail "dbus-daemon did not start"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$session_dir/bus-address")

  cat >"$session_dir/openbox.xml" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard></keyboard>
  <mouse>
    <context name="Client"><mousebind button="Left" action="Press">
      <action name="Focus"/><action name="Raise"/></mousebind></context>
  </mouse>
</openbox_config>
XML
  openbox --config-file "$session_dir/openbox.xml" >"$session_dir/openbox.log" 2>&1 &
  track $!
  wait_until 10 window_manager_ready || fail "openbox did not start"
}

window_manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

desktop_tray() {
  command -v trayer >/dev/null || fail "trayer is not installed (scripts/setup installs it)"
  trayer --edge top --align right --widthtype pixel --width 120 --height 28 \
    --SetDockType true --expand false >"$session_dir/trayer.log" 2>&1 &
  track $!
  "$WAIT_FOR_TRAY" 10000 || fail "trayer's tray did not appear"
}
