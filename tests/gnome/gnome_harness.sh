# The GNOME Shell test harness: a private headless GNOME Shell 43 per suite.
# Source it from a bash script, then
#
#   gnome_start [--xwayland]   a private session bus, a private system bus, a runtime
#       dir, HOME and XDG folders of the test's own; winhop's extension (from
#       the source tree) and the test probe (tests/gnome/probe-extension)
#       installed and enabled; `gnome-shell --headless --wayland --no-x11
#       --virtual-monitor 1280x800`, waited for until both extensions are on
#       the bus, the overview it opens at start closed. Exports
#       WAYLAND_DISPLAY, XDG_RUNTIME_DIR, HOME, XDG_CONFIG_HOME,
#       XDG_DATA_HOME, DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS,
#       XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=GNOME, and with
#       --xwayland DISPLAY and XAUTHORITY (Xwayland, which the shell starts
#       itself). Everything it
#       starts is stopped when the script exits, however it exits.
#   gnome_input_start   the remote-desktop input (gnome_input) as the
#       coprocess, once mutter takes its keys (a Shift seen held, then let
#       go); gnome_input LINE sends one command ("down Super_L",
#       "tap a", "move 10 10", "home"), gnome_input_sync waits until mutter
#       has taken every one sent, gnome_input_stop ends it (it lets go of
#       every key it holds), gnome_input_kill SIGNAL kills it
#   gnome_window NAME [--x11] [test_window options]   a test window titled NAME
#       (tests/sway/test_window), waited for until the shell focuses it and
#       it has the keyboard; WINDOW_PID, what it got in $HARNESS_DIR/NAME.out
#   gnome_focused   the focused window's title; gnome_wait_focused NAME
#   gnome_frame NAME   "ID X Y W H" of the window titled NAME
#   gnome_pixel X Y    "R G B" of one pixel as the shell draws it
#   gnome_probe METHOD [ARGS]   a raw call to the probe
#   harness_spawn, harness_wait, harness_try, harness_stop_from, fail, pass,
#   skip: as in tests/desktop/harness.sh
#
# A machine without gnome-shell, or a build without the test tools, exits 77
# (skipped). HARNESS_KEEP=1 keeps $HARNESS_DIR.

GNOME_HARNESS_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$GNOME_HARNESS_SOURCE/../process_harness.sh"
HARNESS_DESKTOP=GNOME
GNOME_SOURCE_ROOT=$(cd "$GNOME_HARNESS_SOURCE/../.." && pwd)
GNOME_EXTENSION_UUID=winhop@glidera.com
GNOME_PROBE_UUID=winhop-probe@tests.glidera.com

fail() {
  echo "FAIL: $*" >&2
  local log
  for log in gnome_input.err gnome-shell.log winhop.err; do
    if [ -s "${HARNESS_DIR:-/nonexistent}/$log" ]; then
      echo "$log ended:" >&2
      grep -v -e 'accountsservice' -e 'PolicyKit' -e 'GeoClue' "$HARNESS_DIR/$log" | tail -n 12 | sed 's/^/  /' >&2
    fi
  done
  exit 1
}
build_dir() { echo "${WINHOP_BUILD:-$GNOME_SOURCE_ROOT/build}"; }

gnome_require() {
  local tool
  command -v gnome-shell >/dev/null || skip "gnome-shell is not installed"
  [ -x "$(build_dir)/tests/gnome/gnome_input" ] || skip "gnome_input was not built (Qt 6 D-Bus missing)"
  [ -x "$(build_dir)/tests/sway/test_window" ] || skip "test_window was not built (Qt 6 Widgets missing)"
  for tool in dbus-daemon gdbus gsettings; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
  done
}

# Ends everything this test started and what the shell or the buses started
# for it (dconf-service, activated services), found by the private session
# bus's address in their environment. Safe under set -e.
gnome_stop() {
  local pids
  [ -n "${GNOME_INPUT_PID:-}" ] && gnome_input_stop_quietly
  pids=$(printf '%s\n' "${HARNESS_PIDS[@]}" $(gnome_leftovers) | sort -u | paste -sd, -)
  harness_end_pids gnome_stop "$pids" 3000000
  local pid
  for pid in "${HARNESS_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  HARNESS_PIDS=()
  if [ -n "${HARNESS_DIR:-}" ] && [ -z "${HARNESS_KEEP:-}" ]; then rm -rf "$HARNESS_DIR"; fi
}
gnome_leftovers() {
  [ -n "${HARNESS_DIR:-}" ] || return 0
  local marker="XDG_RUNTIME_DIR=$HARNESS_DIR/runtime"
  (
    export -n XDG_RUNTIME_DIR
    grep -lzxF "$marker" /proc/[0-9]*/environ 2>/dev/null |
      sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' | grep -vx "$$"
  )
  return 0
}

gnome_install_extension() {
  local from=$1 uuid=$2 to="$XDG_DATA_HOME/gnome-shell/extensions/$2"
  mkdir -p "$to"
  cp "$from"/*.js "$from"/metadata.json "$to/"
}

gnome_start() {
  local x11=--no-x11
  if [ "${1:-}" = --xwayland ]; then x11=; fi
  gnome_require
  HARNESS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/winhop-gnome.XXXXXX")
  trap gnome_stop EXIT
  trap 'exit 130' INT TERM
  export XDG_RUNTIME_DIR="$HARNESS_DIR/runtime" HOME="$HARNESS_DIR/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
  mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  unset DISPLAY WAYLAND_DISPLAY SWAYSOCK

  dbus-daemon --config-file="$GNOME_HARNESS_SOURCE/system-bus.conf" --nofork \
    --address="unix:path=$HARNESS_DIR/system_bus" >"$HARNESS_DIR/system-bus.out" 2>&1 &
  harness_track $!
  dbus-daemon --session --nofork --address="unix:path=$HARNESS_DIR/bus" --print-address=4 \
    4>"$HARNESS_DIR/bus.address" >"$HARNESS_DIR/dbus.out" 2>&1 &
  harness_track $!
  harness_wait "the session bus" test -s "$HARNESS_DIR/bus.address"
  harness_wait "the system bus" test -S "$HARNESS_DIR/system_bus"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$HARNESS_DIR/bus.address")
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$HARNESS_DIR/system_bus"

  gnome_install_extension "$GNOME_SOURCE_ROOT/platform/linux/gnome/extension" "$GNOME_EXTENSION_UUID"
  gnome_install_extension "$GNOME_HARNESS_SOURCE/probe-extension" "$GNOME_PROBE_UUID"
  gsettings set org.gnome.shell disable-user-extensions false
  gsettings set org.gnome.shell enabled-extensions "['$GNOME_EXTENSION_UUID', '$GNOME_PROBE_UUID']"
  # No welcome tour over the windows.
  gsettings set org.gnome.shell welcome-dialog-last-shown-version "'999'"

  local display=winhop-gnome-$$
  gnome-shell --headless --wayland $x11 --virtual-monitor 1280x800 --wayland-display "$display" \
    >"$HARNESS_DIR/gnome-shell.log" 2>&1 &
  GNOME_SHELL_PID=$!
  harness_track "$GNOME_SHELL_PID"
  export WAYLAND_DISPLAY=$display
  harness_wait "GNOME Shell and the probe to be on the bus" gnome_probe_answers
  harness_wait "winhop's extension to be on the bus" gnome_name_owned com.glidera.Winhop.Shell
  harness_wait "the overview to close" gnome_overview_closed
  if [ -z "$x11" ]; then
    local shown
    harness_wait "the shell to start Xwayland" gnome_has_display
    shown=$(gnome_probe Display)
    DISPLAY=$(sed -E "s/^\('([^']*)', '([^']*)'\)$/\1/" <<<"$shown")
    XAUTHORITY=$(sed -E "s/^\('([^']*)', '([^']*)'\)$/\2/" <<<"$shown")
    export DISPLAY XAUTHORITY
  fi
}
gnome_has_display() { gnome_probe Display | grep -q "^('[^']"; }
gnome_probe_answers() {
  kill -0 "$GNOME_SHELL_PID" 2>/dev/null || fail "gnome-shell ended at start"
  gnome_name_owned com.glidera.WinhopProbe
}
gnome_name_owned() {
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}
gnome_overview_closed() { gnome_probe HideOverview | grep -q true; }

gnome_probe() {
  local method=$1; shift
  gdbus call --session -d com.glidera.WinhopProbe -o /com/glidera/WinhopProbe \
    -m "com.glidera.WinhopProbe.$method" "$@"
}

gnome_activate() { gnome_probe Activate "$1" | grep -q true; }
gnome_focused() { gnome_probe Focus | sed -E "s/^\(uint32 [0-9]+, '(.*)'\)$/\1/"; }
gnome_is_focused() { [ "$(gnome_focused)" = "$1" ]; }
gnome_wait_focused() { harness_wait "$1 to have the focus" gnome_is_focused "$1"; }
# gdbus prints "(uint32 1, 29, 65)": the numbers alone.
gnome_numbers() { sed -e 's/uint32 //g' | tr -d '(),' | xargs; }
gnome_frame() { gnome_probe Frame "$1" | gnome_numbers; }
gnome_pixel() { gnome_probe Pixel "$1" "$2" | gnome_numbers; }
gnome_pointer() { gnome_probe Pointer | gnome_numbers; }

gnome_input_start() {
  : >"$HARNESS_DIR/gnome_input.err"
  coproc GNOME_INPUT { exec "$(build_dir)/tests/gnome/gnome_input" 2>>"$HARNESS_DIR/gnome_input.err"; }
  harness_track "$GNOME_INPUT_PID"
  local line=
  read -r -t "$HARNESS_TIMEOUT" -u "${GNOME_INPUT[0]}" line
  [ "$line" = ready ] || fail "gnome_input did not start"
  # mutter drops what a new device types until it has set it up: a Shift is
  # pressed until the shell's state shows it, then let go.
  local tries=0
  until gnome_input_shift_seen; do
    ((++tries < 50)) || fail "mutter never took a key from gnome_input"
  done
  gnome_step up Shift_L
  harness_wait "mutter to let go of the Shift" gnome_shift_state 0
}
gnome_shift_state() { (( ($(gnome_pointer | cut -d' ' -f3) & 1) == $1 )); }
gnome_input_shift_seen() {
  local n=0
  gnome_step down Shift_L
  while ((n++ < 10)); do
    gnome_shift_state 1 && return 0
    sleep 0.02
  done
  gnome_step up Shift_L
  return 1
}
gnome_input() {
  [ -n "${GNOME_INPUT[1]:-}" ] || fail "gnome_input is not running (to send: $*)"
  local status
  trap '' PIPE
  printf '%s\n' "$*" >&"${GNOME_INPUT[1]}" 2>/dev/null
  status=$?
  trap - PIPE
  ((status == 0)) || fail "gnome_input took no more input (to send: $*)"
}
gnome_input_sync() {
  gnome_input sync
  local line=
  read -r -t "$HARNESS_TIMEOUT" -u "${GNOME_INPUT[0]}" line
  [[ $line == synced* ]] || fail "gnome_input did not sync (got \"$line\")"
}
gnome_step() { gnome_input "$@"; gnome_input_sync; }
gnome_input_stop() {
  local pid=$GNOME_INPUT_PID
  [ -n "${GNOME_INPUT[1]:-}" ] && eval "exec ${GNOME_INPUT[1]}>&-"
  harness_wait "gnome_input to end" process_gone "$pid"
  wait "$pid" 2>/dev/null
  GNOME_INPUT_PID=
}
# At exit, however the test ended: every key let go before the shell stops.
gnome_input_stop_quietly() {
  local pid=$GNOME_INPUT_PID n=0
  [ -n "${GNOME_INPUT[1]:-}" ] && eval "exec ${GNOME_INPUT[1]}>&-" 2>/dev/null
  while ! process_gone "$pid" && ((n++ < 100)); do sleep 0.02; done
  GNOME_INPUT_PID=
}
gnome_input_kill() {
  local pid=$GNOME_INPUT_PID
  kill "-$1" "$pid"
  { wait "$pid"; } 2>/dev/null
  GNOME_INPUT_PID=
}

gnome_window() {
  local name=$1
  test_window_start "$@"
  # The shell leaves a new window without the focus when no input came
  # since its start: the test clicks it, as it were.
  harness_wait "the shell to manage $name" gnome_activate "$name"
  gnome_wait_focused "$name"
  harness_wait "$name to have the keyboard" window_active "$name"
}
window_key_count() { grep -c '^key ' "$HARNESS_DIR/$1.out"; }
window_keys_since() { grep '^key ' "$HARNESS_DIR/$1.out" | tail -n +$(($2 + 1)); }
