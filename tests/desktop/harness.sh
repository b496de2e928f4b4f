# The desktop-test harness: a private X desktop per test. Source it from a bash
# script, then
#
#   desktop_start [--rc openbox-rc.xml | --wm NAME | --no-wm] [--size 1280x800] [--compositor] [--tray]
#       starts Xvfb on a free display (-displayfd), a private session bus
#       (dbus-daemon --session), openbox (or the window manager NAME with its
#       stock configuration, wm/window_managers.sh, or none: a session the
#       test starts brings its own) and, if asked, xcompmgr and trayer;
#       exports DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR and
#       XDG_CONFIG_HOME (fresh temporary folders) and stops everything it
#       started when the script exits, however it exits.
#   harness_spawn NAME COMMAND...   runs a program in the background, its output
#       in $HARNESS_DIR/NAME.out, stopped at exit like the rest; HARNESS_PID
#   harness_stop_from N   stops what was started after the first N of
#       HARNESS_PIDS (a part of a test that cleans up after itself)
#   harness_wait DESCRIPTION COMMAND...   polls COMMAND until it succeeds,
#       failing the test after $HARNESS_TIMEOUT seconds (default 30)
#   harness_try COMMAND...   the same, but false instead of failing
#   start_client NAME [key_logger options]   a logging window; its X window ID
#       in CLIENT_WINDOW once the window manager has activated it; keys it got
#       in $HARNESS_DIR/NAME.out
#   start_winhop [ARGS]   winhop, waited for until its keys are grabbed;
#       WINHOP_PID, its stderr in $HARNESS_DIR/winhop.err; $WINHOP_ARGS (say
#       --verbose, when looking into a failure) go before ARGS
#   winhop_alive, winhop_gone, quit_winhop_for_counts (a --verbose winhop's
#       count of replies it awaited, said as it quits)
#   active_window, wait_active WINDOW, window_geometry WINDOW, frame_geometry
#   WINDOW, screenshot FILE,
#   pixel FILE X Y, fail MESSAGE, pass MESSAGE
#
# A test that lacks Xvfb or its window manager exits 77, which CTest reports as skipped.
# Set HARNESS_KEEP=1 to keep $HARNESS_DIR after the test.

HARNESS_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$HARNESS_SOURCE/../process_harness.sh"
. "$HARNESS_SOURCE/wm/window_managers.sh"

fail() {
  echo "FAIL: $*" >&2
  # What winhop said is the first thing to read when a desktop test fails.
  if [ -s "${HARNESS_DIR:-/nonexistent}/winhop.err" ]; then
    echo "winhop's stderr ended:" >&2
    tail -n 15 "$HARNESS_DIR/winhop.err" | sed 's/^/  /' >&2
  fi
  # And what it had bound, if it still runs.
  if [ -n "${WINHOP_PID:-}" ] && kill -0 "$WINHOP_PID" 2>/dev/null; then
    echo "its bindings:" >&2
    timeout 2 "$(build_dir)/winhopctl" list 2>&1 | sed 's/^/  /' >&2
  fi
  exit 1
}
harness_require() {
  local tool
  for tool in Xvfb "${1:-openbox}"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  for tool in xdotool xprop xwininfo dbus-daemon; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
  done
}

# Ends what we started, newest first: politely, then for sure. Safe under
# set -e, and when something ended on its own already.
desktop_stop() {
  harness_stop_from 0
  if [ -n "${HARNESS_DIR:-}" ] && [ -z "${HARNESS_KEEP:-}" ]; then rm -rf "$HARNESS_DIR"; fi
}

desktop_start() {
  local rc="$HARNESS_SOURCE/openbox-rc.xml" wm= size=1280x800 compositor= tray= no_wm=
  while [ $# -gt 0 ]; do
    case $1 in
      --rc) rc=$2; shift ;;
      --wm) wm=$2; shift ;;
      --no-wm) no_wm=1 ;;
      --size) size=$2; shift ;;
      --compositor) compositor=1 ;;
      --tray) tray=1 ;;
    esac
    shift
  done
  if [ -n "$wm" ]; then
    wm_define "$wm"; harness_require "$WM_PROGRAM"
  elif [ -n "$no_wm" ]; then
    harness_require Xvfb
  else
    harness_require
  fi
  HARNESS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/winhop-desktop.XXXXXX")
  trap desktop_stop EXIT
  trap 'exit 130' INT TERM
  export XDG_RUNTIME_DIR="$HARNESS_DIR/runtime" XDG_CONFIG_HOME="$HARNESS_DIR/config"
  # An X11 desktop of its own, also when the tests run from a Wayland session.
  unset WAYLAND_DISPLAY SWAYSOCK XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
  # A login sets SHELL; a CI job may not, and sxhkd, for one, quits without it.
  export SHELL="${SHELL:-/bin/sh}"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"

  # Xvfb picks a free display and writes its number when it accepts clients.
  local displayfile="$HARNESS_DIR/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$displayfile" \
    >"$HARNESS_DIR/xvfb.out" 2>&1 &
  harness_track $!
  harness_wait "Xvfb to start" test -s "$displayfile"
  export DISPLAY=":$(head -n1 "$displayfile")"

  dbus-daemon --session --nofork --address="unix:dir=$HARNESS_DIR" --print-address=4 4>"$HARNESS_DIR/bus" \
    >"$HARNESS_DIR/dbus.out" 2>&1 &
  harness_track $!
  harness_wait "the session bus" test -s "$HARNESS_DIR/bus"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$HARNESS_DIR/bus")
  export DBUS_SESSION_BUS_ADDRESS

  if [ -n "$no_wm" ]; then
    :
  elif [ -n "$wm" ]; then
    wm_start "$wm"
  else
    harness_spawn openbox openbox --config-file "$rc"
    harness_wait "openbox to manage the screen" wm_running
  fi
  # It says so before it has finished starting: openbox, for one, drops a
  # window mapped then. A window it manages shows that it takes them.
  if [ -z "$no_wm" ] && { [ -z "$wm" ] || [ -n "$WM_PROBE" ]; }; then
    harness_wait "${wm:-openbox} to manage a window" "$(build_dir)/tests/desktop/x_probe" manages 500
  fi
  if [ -n "$compositor" ]; then
    harness_spawn xcompmgr xcompmgr
    harness_wait "the compositor" compositor_running
  fi
  if [ -n "$tray" ]; then
    harness_spawn trayer trayer --edge top --align right --widthtype pixel --width 120 --height 24
    harness_wait "the tray" tray_running
  fi
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
compositor_running() { ! selection_free _NET_WM_CM_S0; }
tray_running() { ! selection_free _NET_SYSTEM_TRAY_S0; }
selection_free() { [ "$("$(build_dir)/tests/desktop/x_probe" owner "$1")" = 0x0 ]; }

# Where the build put its programs: CTest passes WINHOP_BUILD, else build/.
build_dir() { echo "${WINHOP_BUILD:-$HARNESS_SOURCE/../../build}"; }

# The first window the property names: xfwm4 sets two (the second 0x0).
active_window() {
  xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# *\(0x[0-9a-fA-F]*\).*/\1/p' |
    sed 's/^0x0*/0x/'
}
same_window() { [ "$(printf '%d' "$1" 2>/dev/null)" = "$(printf '%d' "$2" 2>/dev/null)" ]; }
is_active() { same_window "$(active_window)" "$1"; }
wait_active() { harness_wait "window $1 to be active (now $(active_window))" is_active "$1"; }
in_client_list() { xprop -root -notype _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")"; }

start_client() {
  local name=$1; shift
  harness_spawn "$name" "$(build_dir)/tests/desktop/key_logger" --title "$name" "$@"
  harness_wait "$name to start" grep -q '^ready' "$HARNESS_DIR/$name.out"
  CLIENT_WINDOW=$(awk '/^ready/ {print $2; exit}' "$HARNESS_DIR/$name.out")
  harness_wait "$name to be managed" in_client_list "$CLIENT_WINDOW"
  wait_active "$CLIENT_WINDOW"
}

start_winhop() {
  local ready="$HARNESS_DIR/winhop.ready"
  : >"$ready"
  "$(build_dir)/winhop" --ready-fd 5 ${WINHOP_ARGS:-} "$@" 5>"$ready" >"$HARNESS_DIR/winhop.out" 2>"$HARNESS_DIR/winhop.err" &
  WINHOP_PID=$!
  harness_track "$WINHOP_PID"
  harness_try grep -q '^ready' "$ready" || fail "timed out waiting for winhop to grab its keys; $(winhop_state)"
}

# Whether winhop still runs and, if so, where each of its threads waits.
winhop_state() {
  if ! kill -0 "$WINHOP_PID" 2>/dev/null; then
    wait "$WINHOP_PID" 2>/dev/null
    echo "it ended with status $?"
    return
  fi
  echo "it runs; its threads:"
  command -v gdb >/dev/null || return
  gdb -batch -p "$WINHOP_PID" -ex 'thread apply all bt 12' 2>/dev/null | grep -E '^(#|Thread)' | head -n 60
}

winhop_alive() { kill -0 "$WINHOP_PID" 2>/dev/null; }
winhop_gone() { ! winhop_alive; }
# Quits winhop as its menu would, so that a --verbose winhop says at exit how
# many replies it awaited; prints that line ("replies awaited: N, while a key
# was held: M"), nothing when it said none.
quit_winhop_for_counts() {
  "$(build_dir)/winhopctl" quit >/dev/null 2>&1 || return 1
  harness_wait "winhop to quit" winhop_gone
  grep -o 'replies awaited: [0-9]*, while a key was held: [0-9]*' "$HARNESS_DIR/winhop.err" | tail -n1
}

# "X Y WIDTH HEIGHT" of a window's area in root coordinates.
# (xwininfo given no window waits for a click: never let it.)
window_geometry() {
  [ -n "$1" ] || fail "window_geometry: no window given"
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
# "X Y WIDTH HEIGHT" of a client's frame, the window manager's decorations
# included (its area widened by _NET_FRAME_EXTENTS).
frame_geometry() {
  local x y w h l r t b
  read -r x y w h <<<"$(window_geometry "$1")"
  read -r l r t b <<<"$(xprop -id "$1" -notype _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)"
  echo $((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))
}
# The overlay's X window, by its title. It stays mapped; hidden, it waits off
# the screen (far to the left and above it).
overlay_window() { xwininfo -root -tree | awk '/"winhop overlay"/ {print $1; exit}'; }
overlay_on_screen() {
  xwininfo -id "$1" | awk '/IsViewable/ {v = 1} /Absolute upper-left X/ {x = $NF} END {exit !(v && x > -10000)}'
}
overlay_viewable() { local w; w=$(overlay_window); [ -n "$w" ] && overlay_on_screen "$w"; }
overlay_hidden() { local w; w=$(overlay_window); [ -n "$w" ] && ! overlay_on_screen "$w"; }

screenshot() { import -window root "$1"; }
# "R G B" (0-255) of one pixel of an image.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r+.5)] %[fx:int(255*p{$2,$3}.g+.5)] %[fx:int(255*p{$2,$3}.b+.5)]" info:; }

# Lines a client logged for an X keycode.
keys_logged() { grep -c "^key $2 " "$HARNESS_DIR/$1.out"; }
