# The KWin-test harness: one private headless KWin per suite. Source it from
# a bash script, then
#
#   kwin_start [--xwayland] [--permission-checks [--grant PROGRAM=INTERFACE]...]
#       a private session bus, runtime dir and config home, and KWin 5.27
#       headless (`--virtual`, 1280x800) on a socket of its own, with fake
#       input allowed; waits until org.kde.KWin answers Peer.Ping. With
#       --permission-checks KWin lets a program bind a restricted interface
#       only when a desktop file grants it, as on a desktop: fake input's is
#       written, and one for each --grant (before KWin starts: it reads them
#       once, through KService's cache). Exports
#       WAYLAND_DISPLAY, XDG_RUNTIME_DIR, XDG_CONFIG_HOME,
#       DBUS_SESSION_BUS_ADDRESS, XDG_SESSION_TYPE=wayland,
#       XDG_CURRENT_DESKTOP=KDE, and with --xwayland DISPLAY. Debian's
#       kwin_wayland carries the cap_sys_resource file capability, which a
#       container's bounding set may lack (exec fails): the harness runs a
#       copy, which has none. Everything started is stopped when the script
#       exits, however it exits, the keys it pressed released first.
#   kwin_input_start   the fake-input client as the coprocess
#   kwin_input LINE    one command to it ("down Super_L", "tap a", "move 10 10")
#   kwin_input_sync    waits until KWin has handled every command sent so far
#   kwin_input_stop    ends it; it lets go of what it holds first
#   kwin_window NAME [--x11] [test_window options]   a test window with title
#       and app id (X11 class) NAME, waited for until it has the keyboard;
#       WINDOW_PID; what it got in $HARNESS_DIR/NAME.out (test_window.cpp)
#   window_active NAME, window_key_count NAME, window_keys_since NAME N
#   kwin_call ARGS...  qdbus on the test's bus
#   harness_spawn, harness_wait, harness_try, fail, pass, skip
#
# A machine without kwin_wayland, or a build without the test programs,
# skips (77). HARNESS_KEEP=1 keeps $HARNESS_DIR.

KWIN_HARNESS_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$KWIN_HARNESS_SOURCE/../process_harness.sh"
HARNESS_DESKTOP=KWin

fail() {
  echo "FAIL: $*" >&2
  local log
  for log in fake_input.err kwin.log winhop.err; do
    if [ -s "${HARNESS_DIR:-/nonexistent}/$log" ]; then
      echo "$log ended:" >&2
      grep -v -e xkbcomp -e 'keycode 708' -e 'cannot support keycodes' -e 'not fatal' \
        "$HARNESS_DIR/$log" | tail -n 12 | sed 's/^/  /' >&2
    fi
  done
  exit 1
}
build_dir() { echo "${WINHOP_BUILD:-$KWIN_HARNESS_SOURCE/../../build}"; }

kwin_require() {
  command -v kwin_wayland >/dev/null || skip "kwin_wayland is not installed (scripts/setup installs kwin-wayland)"
  [ -x "$(build_dir)/tests/kwin/kwin_fake_input" ] || skip "kwin_fake_input was not built"
  [ -x "$(build_dir)/tests/sway/test_window" ] || skip "test_window was not built"
  local tool
  for tool in dbus-daemon qdbus; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
  done
}

# Keys first (a key left down in KWin stays down), then everything else,
# newest first.
kwin_stop() {
  [ -n "${KWIN_INPUT_PID:-}" ] && kwin_input_stop_quietly
  harness_stop_from 0
  if [ -n "${HARNESS_DIR:-}" ] && [ -z "${HARNESS_KEEP:-}" ]; then rm -rf "$HARNESS_DIR"; fi
}

kwin_start() {
  local xwayland= checks= grants=()
  while [ $# -gt 0 ]; do
    case $1 in
      --xwayland) xwayland=--xwayland ;;
      --permission-checks) checks=1 ;;
      --grant) grants+=("$2"); shift ;;
      *) fail "kwin_start: unknown option $1" ;;
    esac
    shift
  done
  kwin_require
  HARNESS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/winhop-kwin.XXXXXX")
  trap kwin_stop EXIT
  trap 'exit 130' INT TERM
  export XDG_RUNTIME_DIR="$HARNESS_DIR/runtime" XDG_CONFIG_HOME="$HARNESS_DIR/config"
  export HOME="$HARNESS_DIR/home" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME"
  unset DISPLAY SWAYSOCK WAYLAND_SOCKET
  # Qt's Wayland platform leaves proxies behind at exit, which tests/lsan.supp
  # lets go by its library; libwayland keeps no frame pointers, so only the
  # slow unwinder sees Qt beneath them.
  [ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"

  dbus-daemon --session --nofork --address="unix:path=$HARNESS_DIR/bus" \
    --print-address=4 4>"$HARNESS_DIR/bus.address" >"$HARNESS_DIR/dbus.out" 2>&1 &
  harness_track $!
  harness_wait "the session bus" test -s "$HARNESS_DIR/bus.address"
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$HARNESS_DIR/bus.address")

  # Screenshots are for programs a desktop file grants them: kwin_pixel's.
  export XDG_DATA_DIRS="$HARNESS_DIR/data:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
  export XDG_CACHE_HOME="$HARNESS_DIR/cache"
  mkdir -p "$HARNESS_DIR/data/applications" "$XDG_CACHE_HOME"
  printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=kwin_pixel' 'NoDisplay=true' \
    "Exec=$(cd "$(build_dir)" && pwd -P)/tests/kwin/kwin_pixel" \
    'X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2' \
    >"$HARNESS_DIR/data/applications/winhop-kwin-pixel.desktop"
  local -a grant=(KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)
  if [ -n "$checks" ]; then
    grant=(-u KWIN_WAYLAND_NO_PERMISSION_CHECKS)
    kwin_grant "$(build_dir)/tests/kwin/kwin_fake_input" org_kde_kwin_fake_input
    local grant_of
    for grant_of in "${grants[@]}"; do kwin_grant "${grant_of%%=*}" "${grant_of#*=}"; done
  fi

  # KWin's own Qt platform is built in and serves only a program whose name
  # ends in kwin_wayland: the copy keeps the name.
  mkdir "$HARNESS_DIR/bin"
  cp /usr/bin/kwin_wayland "$HARNESS_DIR/bin/kwin_wayland"
  export WAYLAND_DISPLAY=kwin-test-$$
  env "${grant[@]}" QT_QPA_PLATFORM= \
    "$HARNESS_DIR/bin/kwin_wayland" --virtual $xwayland --width 1280 --height 800 \
    --socket "$WAYLAND_DISPLAY" >"$HARNESS_DIR/kwin.log" 2>&1 &
  KWIN_PID=$!
  harness_track "$KWIN_PID"
  harness_wait "KWin to answer on the bus" kwin_answers
  if [ -n "$xwayland" ]; then
    harness_wait "KWin to start Xwayland" kwin_xwayland_known
    export DISPLAY
    DISPLAY=$(kwin_xwayland_display)
  fi
}
# kwin_grant PROGRAM INTERFACE: a desktop file that lets PROGRAM bind a
# restricted Wayland interface of KWin's, as an installed program's does
# (its Exec the program's full path, X-KDE-Wayland-Interfaces the interface).
kwin_grant() {
  local program
  program=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
  printf '%s\n' '[Desktop Entry]' 'Type=Application' "Name=$(basename "$1")" 'NoDisplay=true' \
    "Exec=$program" "X-KDE-Wayland-Interfaces=$2" \
    >"$HARNESS_DIR/data/applications/winhop-grant-$(basename "$1").desktop"
}
kwin_answers() {
  kill -0 "$KWIN_PID" 2>/dev/null || fail "KWin ended at start"
  dbus-send --session --print-reply --dest=org.kde.KWin /KWin org.freedesktop.DBus.Peer.Ping >/dev/null
}
# Xwayland's display, from its command line: KWin tells only its children.
kwin_xwayland_display() {
  local pid
  pid=$(pgrep -P "$KWIN_PID" -x Xwayland) || return 1
  tr '\0' '\n' <"/proc/$pid/cmdline" | grep -m1 -x ':[0-9]*'
}
kwin_xwayland_known() { kwin_xwayland_display >/dev/null; }
kwin_call() { qdbus "$@"; }
# "R G B" of one pixel of the screen, as KWin composes it.
kwin_pixel() { "$(build_dir)/tests/kwin/kwin_pixel" "$1" "$2"; }

kwin_input_start() {
  : >"$HARNESS_DIR/fake_input.err"
  coproc KWIN_INPUT { exec "$(build_dir)/tests/kwin/kwin_fake_input" 2>>"$HARNESS_DIR/fake_input.err"; }
  harness_track "$KWIN_INPUT_PID"
  KWIN_SYNCS=0
  local line=
  read -r -t "$HARNESS_TIMEOUT" -u "${KWIN_INPUT[0]}" line
  [ "$line" = ready ] || fail "kwin_fake_input did not start"
}
kwin_input() {
  [ -n "${KWIN_INPUT[1]:-}" ] || fail "kwin_fake_input is not running (to send: $*)"
  local status
  trap '' PIPE
  printf '%s\n' "$*" >&"${KWIN_INPUT[1]}" 2>/dev/null
  status=$?
  trap - PIPE
  ((status == 0)) || fail "kwin_fake_input took no more input (to send: $*)"
}
kwin_input_sync() {
  kwin_input sync
  local line=
  read -r -t "$HARNESS_TIMEOUT" -u "${KWIN_INPUT[0]}" line
  [ "$line" = "synced $((++KWIN_SYNCS))" ] || fail "kwin_fake_input did not sync (got \"$line\")"
}
# Its stdin closed: it releases every key it holds and exits.
kwin_input_stop() {
  local pid=$KWIN_INPUT_PID
  eval "exec ${KWIN_INPUT[1]}>&-"
  harness_wait "kwin_fake_input to end" process_gone "$pid"
  wait "$pid" 2>/dev/null
  KWIN_INPUT_PID=
}
kwin_input_stop_quietly() {
  local pid=$KWIN_INPUT_PID n=0
  [ -n "${KWIN_INPUT[1]:-}" ] && eval "exec ${KWIN_INPUT[1]}>&-" 2>/dev/null
  while ! process_gone "$pid" && ((n++ < 100)); do sleep 0.02; done
  KWIN_INPUT_PID=
}

kwin_window() {
  local name=$1
  test_window_start "$@"
  harness_wait "$name to have the keyboard" window_active "$name"
}
window_key_count() { grep -c '^key ' "$HARNESS_DIR/$1.out" || true; }
window_keys_since() { grep '^key ' "$HARNESS_DIR/$1.out" | tail -n +$(($2 + 1)); }

# Activates the window titled NAME as KRunner would (KWin's WindowsRunner,
# matched by title) and waits until it has the keyboard.
kwin_focus() {
  local id
  id=$(dbus-send --session --print-reply --dest=org.kde.KWin /WindowsRunner \
    org.kde.krunner1.Match "string:$1" | grep -o -m1 '"0_{[^}]*}"' | tr -d '"') ||
    fail "KWin's WindowsRunner knows no window \"$1\""
  dbus-send --session --type=method_call --dest=org.kde.KWin /WindowsRunner \
    org.kde.krunner1.Run "string:$id" string:
  harness_wait "$1 to have the keyboard" window_active "$1"
}
# Keys one at a time, each handled by KWin before the next.
kwin_keys() {
  local step
  for step in "$@"; do
    kwin_input "$step"
    kwin_input_sync
  done
}

# "X Y WIDTH HEIGHT" of the frame of the window titled NAME, as KWin has it:
# a one-shot script of the harness's own prints every frame to KWin's log.
KWIN_PROBES=0
kwin_frame() {
  local probe=harness-frames-$((++KWIN_PROBES)) script=$HARNESS_DIR/frames.js
  [ -f "$script" ] || cat >"$script" <<'JS'
var all = workspace.clientList();
for (var i = 0; i < all.length; ++i) {
    var g = all[i].frameGeometry;
    print("harness-frame " + all[i].caption + " " + g.x + " " + g.y + " " + g.width + " " + g.height);
}
print("harness-frames-done");
JS
  local before
  before=$(grep -c '^js: harness-frames-done' "$HARNESS_DIR/kwin.log" || true)
  qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript "$script" "$probe" >/dev/null
  qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null
  harness_wait "KWin to print its frames" kwin_frames_printed "$before"
  qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.unloadScript "$probe" >/dev/null
  grep "^js: harness-frame $1 " "$HARNESS_DIR/kwin.log" | tail -n1 | cut -d' ' -f4-
}
kwin_frames_printed() { (($(grep -c '^js: harness-frames-done' "$HARNESS_DIR/kwin.log") > $1)); }
# The pointer to X Y: KWin's fake pointer moves relative, and stops at the
# screen's edges.
kwin_pointer_to() {
  kwin_keys "move -5000 -5000" "move $1 $2"
}
