# The shell's desktop tests run on the common desktop harness
# (tests/desktop/harness.sh): a private Xvfb, session bus and openbox for each
# test, all stopped when the test's shell exits, however it exits. These are
# the few words the shell's tests add to it:
#
#   shell_desktop_start      start X, the window manager and the bus
#   desktop_tray             start trayer and wait until the tray is there
#   track PID                stop PID too at exit
#   wait_until SECONDS CMD…  run CMD every 50 ms until it succeeds; false after SECONDS
#   session_dir              the test's own folder, removed at exit

set -uo pipefail
shell_session_source=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$shell_session_source/../../desktop/harness.sh"

track() { harness_track "$1"; }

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

shell_desktop_start() {
  desktop_start --rc "$shell_session_source/openbox-rc.xml"
  session_dir=$HARNESS_DIR
  # Nothing of the person's own desktop reaches the test.
  unset WAYLAND_DISPLAY SESSION_MANAGER PULSE_SERVER
  export QT_QPA_PLATFORM=xcb
}

desktop_tray() {
  command -v trayer >/dev/null || fail "trayer is not installed (scripts/setup installs it)"
  harness_spawn trayer trayer --edge top --align right --widthtype pixel --width 120 --height 28 \
    --SetDockType true --expand false
  "$WAIT_FOR_TRAY" 10000 || fail "trayer's tray did not appear"
}
