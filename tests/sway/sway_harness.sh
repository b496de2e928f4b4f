# The sway-test harness: a private headless sway per test. Source it from a
# bash script, then
#
#   sway_start [--xwayland] [--config SNIPPET] [--outputs N]
#       starts a private session bus and sway 1.7 headless with Debian's stock
#       configuration (/etc/sway/config, copied) plus SNIPPET, as $SWAY_USER
#       (sway refuses root), in a runtime dir of that user's own; waits until
#       sway answers IPC; exports SWAYSOCK, WAYLAND_DISPLAY (an absolute path),
#       XDG_RUNTIME_DIR and XDG_CONFIG_HOME (the test's own, root's, fresh),
#       DBUS_SESSION_BUS_ADDRESS, and with --xwayland DISPLAY (Xwayland, which
#       lets root's clients in). Everything it starts is stopped when the
#       script exits, however it exits.
#   sway_listen NAME EVENTS   a `swaymsg -t subscribe -m` listener of EVENTS (a
#       JSON list, "tick" is added), one event a line in $HARNESS_DIR/NAME.out
#   sway_barrier   an IPC tick with a payload of its own, waited for until
#       every listener has seen it: what sway did before it, each listener has
#       got (events of one subscriber arrive in order)
#   sway_input_start [wl_input options]   the virtual keyboard and pointer
#       (wl_input) as the coprocess; SWAY_INPUT_PID, its stderr in
#       $HARNESS_DIR/wl_input.err
#   sway_input LINE   one command to it ("down Super_L", "tap a", "move 10 10")
#   sway_input_sync   waits until sway has handled every command sent so far
#   sway_step LINE    sway_input, sway_input_sync and sway_barrier: the line's
#       effects are in every listener's file when it returns
#   sway_input_stop   ends its input; it lets go of what it holds and exits
#   sway_input_kill SIGNAL   sends it SIGNAL and waits until it has ended
#   sway_window NAME [--x11] [test_window options]   a test window with title
#       and app_id (X11 class) NAME, waited for until sway focuses it;
#       and until it has the keyboard; WINDOW_PID, WINDOW_CON (its con id),
#       what it got in $HARNESS_DIR/NAME.out ("key XKB_KEYCODE TEXT MODIFIERS",
#       "keyup XKB_KEYCODE", "active", "inactive": test_window.cpp)
#   window_key_count NAME, window_keys_since NAME N (the key lines after the
#       first N), sway_wait_key NAME N KEYCODE (until one of KEYCODE follows
#       them: windows get keys after sway has passed them on)
#   sway_focused [FIELD]   the focused con: "APP PID NAME" (APP its app_id or
#       X11 class), or one FIELD of app_id, class, pid, name, id, type
#   sway_con_of_pid PID, sway_is_focused CON, sway_con_rect CON ("X Y W H")
#   sway_pixel X Y   "R G B" of a pixel on screen (grim)
#   harness_spawn, harness_wait, harness_try, harness_stop_from, fail, pass,
#   skip: as in tests/desktop/harness.sh
#
# A test on a machine without sway, or a build without wl_input, exits 77,
# which CTest reports as skipped. Set HARNESS_KEEP=1 to keep $HARNESS_DIR.
# sway's IPC and Wayland sockets belong to $SWAY_USER, in a folder only that
# user may enter; root reaches them all the same (CAP_DAC_OVERRIDE), and
# sway asks no client who it is. Root's own clients get a runtime dir of
# their own: Qt rejects one that root does not own.

SWAY_HARNESS_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$SWAY_HARNESS_SOURCE/../process_harness.sh"
HARNESS_DESKTOP=sway
SWAY_USER=${SWAY_USER:-nobody}
SWAY_GROUP=${SWAY_GROUP:-nogroup}
SWAY_LISTENERS=()
SWAY_BARRIERS=0

fail() {
  echo "FAIL: $*" >&2
  # What sway and the injector said is the first thing to read.
  local log
  for log in wl_input.err sway.log; do
    if [ -s "${HARNESS_DIR:-/nonexistent}/$log" ]; then
      echo "$log ended:" >&2
      grep -v -e 'drmGetDevices2' -e 'wlr_drm_lease' "$HARNESS_DIR/$log" | tail -n 10 | sed 's/^/  /' >&2
    fi
  done
  exit 1
}
# Where the build put its programs: CTest passes WINHOP_BUILD, else build/.
build_dir() { echo "${WINHOP_BUILD:-$SWAY_HARNESS_SOURCE/../../build}"; }

sway_require() {
  local tool
  command -v sway >/dev/null || skip "sway is not installed"
  [ -x "$(build_dir)/tests/sway/wl_input" ] || skip "wl_input was not built (wayland-client, wayland-scanner, wayland-protocols or xkbcommon missing)"
  for tool in swaymsg jq dbus-daemon setpriv grim; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
  done
  id -u "$SWAY_USER" >/dev/null 2>&1 || skip "there is no user $SWAY_USER to run sway as"
}

# Ends what we started and what sway started, which is detached from it
# (`exec`, the bar, the wallpaper, Xwayland) and found by the IPC socket in
# its environment: all asked at once (the stock bar's status loop outlives
# the bar by up to a second), then killed if they have not ended in two
# seconds, which it says on stderr. Safe under set -e.
sway_stop() {
  local pids
  pids=$(printf '%s\n' "${HARNESS_PIDS[@]}" $(sway_leftovers) | sort -u | paste -sd, -)
  harness_end_pids sway_stop "$pids" 2000000
  local pid
  for pid in "${HARNESS_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  HARNESS_PIDS=()
  if [ -n "${HARNESS_DIR:-}" ] && [ -z "${HARNESS_KEEP:-}" ]; then rm -rf "$HARNESS_DIR"; fi
}
any_running() { harness_any_running "$@"; }

# The processes that carry this sway's socket in their environment. The
# search itself must not: it runs where the socket is not exported.
sway_leftovers() {
  [ -n "${SWAYSOCK:-}" ] || return 0
  local socket=$SWAYSOCK
  (
    export -n SWAYSOCK
    grep -lzxF "SWAYSOCK=$socket" /proc/[0-9]*/environ 2>/dev/null |
      sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' | grep -vx "$$"
  )
  return 0
}

as_sway_user() { "${SWAY_AS_USER[@]}" "$@"; }

sway_start() {
  local xwayland= snippet= outputs=1
  while [ $# -gt 0 ]; do
    case $1 in
      --xwayland) xwayland=1 ;;
      --config) snippet=$2; shift ;;
      --outputs) outputs=$2; shift ;;
      *) fail "sway_start: unknown option $1" ;;
    esac
    shift
  done
  sway_require
  HARNESS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/winhop-sway.XXXXXX")
  trap sway_stop EXIT
  trap 'exit 130' INT TERM
  # sway's user must reach its configuration and its own folders in here.
  chmod 755 "$HARNESS_DIR"
  SWAY_RUNTIME_DIR=$HARNESS_DIR/sway-runtime
  SWAY_HOME=$HARNESS_DIR/sway-home
  mkdir -m 700 "$SWAY_RUNTIME_DIR" "$SWAY_HOME"
  chown "$SWAY_USER:$SWAY_GROUP" "$SWAY_RUNTIME_DIR" "$SWAY_HOME"
  SWAY_AS_USER=(setpriv --reuid="$SWAY_USER" --regid="$SWAY_GROUP" --clear-groups --pdeathsig TERM
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$SWAY_HOME" SHELL=/bin/sh LANG=C.UTF-8
    XDG_RUNTIME_DIR="$SWAY_RUNTIME_DIR" XDG_CONFIG_HOME="$SWAY_HOME/.config")
  export XDG_RUNTIME_DIR="$HARNESS_DIR/runtime" XDG_CONFIG_HOME="$HARNESS_DIR/config"
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"

  dbus-daemon --config-file="$SWAY_HARNESS_SOURCE/session-bus.conf" --nofork \
    --address="unix:path=$HARNESS_DIR/bus" --print-address=4 4>"$HARNESS_DIR/bus.address" \
    >"$HARNESS_DIR/dbus.out" 2>&1 &
  harness_track $!
  harness_wait "the session bus" test -s "$HARNESS_DIR/bus.address"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$HARNESS_DIR/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
  SWAY_AS_USER+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")

  # The stock configuration as it is, then the harness's lines, then the
  # test's. sway runs what `exec` says once it is up: there it tells us its
  # sockets, which only its own environment knows.
  local config=$HARNESS_DIR/sway.config
  cp /etc/sway/config "$config"
  {
    echo "# Added by tests/sway/sway_harness.sh"
    echo "include $HARNESS_DIR/harness.config"
    [ -z "$snippet" ] || echo "include $HARNESS_DIR/test.config"
  } >>"$config"
  {
    [ -n "$xwayland" ] || echo "xwayland disable"
    echo "exec printf '%s\\n' \"\$SWAYSOCK\" \"\$WAYLAND_DISPLAY\" \"\$DISPLAY\" >$SWAY_HOME/session.new && mv $SWAY_HOME/session.new $SWAY_HOME/session"
  } >"$HARNESS_DIR/harness.config"
  [ -z "$snippet" ] || cp "$snippet" "$HARNESS_DIR/test.config"
  chmod 644 "$HARNESS_DIR"/*.config

  # setpriv and env exec sway: SWAY_PID is sway's, and this shell reaps it.
  "${SWAY_AS_USER[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    WLR_HEADLESS_OUTPUTS="$outputs" sway -c "$config" >"$HARNESS_DIR/sway.log" 2>&1 &
  SWAY_PID=$!
  harness_track "$SWAY_PID"
  harness_wait "sway to start" sway_session_known
  local session
  mapfile -t session <"$SWAY_HOME/session"
  export SWAYSOCK=${session[0]}
  export WAYLAND_DISPLAY=$SWAY_RUNTIME_DIR/${session[1]}
  harness_wait "sway to answer IPC" sway_answers
  if [ -n "$xwayland" ]; then
    [ -n "${session[2]}" ] || fail "sway started no Xwayland"
    export DISPLAY=${session[2]}
    # Xwayland lets in only its own user; the tests' clients run as root.
    harness_wait "Xwayland to let root in" sway_let_root_in
  else
    unset DISPLAY
  fi
}

sway_let_root_in() { as_sway_user DISPLAY="$DISPLAY" xhost +si:localuser:root >/dev/null; }
sway_answers() { swaymsg -t get_version >/dev/null; }
sway_session_known() {
  kill -0 "$SWAY_PID" 2>/dev/null || fail "sway ended at start"
  [ -s "$SWAY_HOME/session" ]
}

sway_listen() {
  local name=$1 events=$2
  events=$(jq -c '. + ["tick"] | unique' <<<"$events") || fail "sway_listen: $2 is no JSON list"
  harness_spawn "$name" swaymsg -t subscribe -m -r "$events"
  # sway greets a new tick subscriber with a first tick: from then on the
  # listener misses nothing.
  harness_wait "the $name listener to subscribe" grep -qE '"first": ?true' "$HARNESS_DIR/$name.out"
  SWAY_LISTENERS+=("$name")
}

sway_barrier() {
  local payload="barrier-$$-$((++SWAY_BARRIERS))" name
  swaymsg -t send_tick "$payload" >/dev/null || fail "sway refused a tick"
  for name in "${SWAY_LISTENERS[@]}"; do
    harness_wait "the $name listener to see tick $payload" \
      grep -qF "\"$payload\"" "$HARNESS_DIR/$name.out"
  done
}

sway_input_start() {
  : >"$HARNESS_DIR/wl_input.err"
  coproc SWAY_INPUT { exec "$(build_dir)/tests/sway/wl_input" "$@" 2>>"$HARNESS_DIR/wl_input.err"; }
  harness_track "$SWAY_INPUT_PID"
  local line=
  read -r -t "$HARNESS_TIMEOUT" -u "${SWAY_INPUT[0]}" line
  [ "$line" = ready ] || fail "wl_input did not start"
}

sway_input() {
  [ -n "${SWAY_INPUT[1]:-}" ] || fail "wl_input is not running (to send: $*)"
  # SIGPIPE ignored for the write alone: were wl_input gone, it would end
  # the test silently. (A subshell would not do: it has no coprocess fds.)
  local status
  trap '' PIPE
  printf '%s\n' "$*" >&"${SWAY_INPUT[1]}" 2>/dev/null
  status=$?
  trap - PIPE
  ((status == 0)) || fail "wl_input took no more input (to send: $*)"
}

sway_input_sync() {
  sway_input sync
  local line=
  read -r -t "$HARNESS_TIMEOUT" -u "${SWAY_INPUT[0]}" line
  [ "$line" = ok ] || fail "wl_input did not sync (got \"$line\")"
}

sway_step() {
  sway_input "$@"
  sway_input_sync
  sway_barrier
}

# Sends wl_input a signal and reaps it.
sway_input_kill() {
  local pid=$SWAY_INPUT_PID
  kill "-$1" "$pid"
  { wait "$pid"; } 2>/dev/null
}

sway_input_stop() {
  local pid=$SWAY_INPUT_PID
  [ -n "${SWAY_INPUT[1]:-}" ] && eval "exec ${SWAY_INPUT[1]}>&-"
  harness_wait "wl_input to end" process_gone "$pid"
  wait "$pid" 2>/dev/null
}

sway_window() {
  local name=$1
  test_window_start "$@"
  harness_wait "sway to manage $name" sway_con_known "$WINDOW_PID"
  WINDOW_CON=$(sway_con_of_pid "$WINDOW_PID")
  harness_wait "sway to focus $name" sway_is_focused "$WINDOW_CON"
  harness_wait "$name to have the keyboard" window_active "$name"
}
# Whether the window said last that it has the keyboard.

# A window gets its keys after sway has passed them on, Xwayland's later
# still: a test reads them once they are there. The key presses a window has
# logged, those after the first N, and a wait for one of KEYCODE after them.
window_key_count() { grep -c '^key ' "$HARNESS_DIR/$1.out"; }
window_keys_since() { grep '^key ' "$HARNESS_DIR/$1.out" | tail -n +$(($2 + 1)); }
sway_wait_key() {
  harness_wait "$1 to get key $3" sway_key_since "$@"
}
sway_key_since() { window_keys_since "$1" "$2" | grep -q "^key $3 "; }

# "R G B" (0-255) of one pixel of the layout, as sway composes it.
sway_pixel() { grim -g "$1,$2 1x1" -t ppm - | tail -c 3 | od -An -tu1 | xargs; }
# "X Y WIDTH HEIGHT" of a con in the layout (without its title bar).
sway_con_rect() {
  sway_tree | jq -r --argjson con "$1" \
    'first(.. | objects | select(.id? == $con)) | .rect | "\(.x) \(.y) \(.width) \(.height)"'
}

sway_tree() { swaymsg -t get_tree -r; }
sway_con_of_pid() {
  sway_tree | jq -r --argjson pid "$1" 'first(.. | objects | select(.pid? == $pid) | .id) // empty'
}
sway_con_known() { [ -n "$(sway_con_of_pid "$1")" ]; }
sway_is_focused() { [ "$(sway_focused id)" = "$1" ]; }

sway_focused() {
  sway_tree | jq -r --arg field "${1:-}" '
    first(.. | objects | select(.focused? == true)) as $con
    | if $field == "" then
        [$con.app_id // $con.window_properties.class // "-", $con.pid // "-", $con.name // "-"] | join(" ")
      elif $field == "class" then $con.window_properties.class // ""
      else $con[$field] // "" | tostring end'
}
