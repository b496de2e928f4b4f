# Sourced by the desktop harnesses (tests/desktop/harness.sh and the sway,
# KWin and GNOME ones): the processes a test starts, waiting on a condition
# with a deadline, the verdict words, and winhop started on a compositor. Each
# harness defines fail() itself, to show the logs that matter on its desktop.

HARNESS_TIMEOUT=${HARNESS_TIMEOUT:-30}
HARNESS_PIDS=()
HARNESS_SKIP=77

pass() { echo "ok: $*"; }
skip() { echo "SKIP: $*" >&2; exit $HARNESS_SKIP; }

harness_track() { HARNESS_PIDS+=("$1"); }

# Ends what was started since HARNESS_PIDS had FIRST entries, newest first:
# politely, then for sure. Safe under set -e, and when something ended on
# its own already.
harness_stop_from() {
  local first=$1 i pid n
  for ((i = ${#HARNESS_PIDS[@]} - 1; i >= first; i--)); do
    kill -TERM "${HARNESS_PIDS[i]}" 2>/dev/null || true
  done
  for ((i = ${#HARNESS_PIDS[@]} - 1; i >= first; i--)); do
    pid=${HARNESS_PIDS[i]}
    n=0
    while kill -0 "$pid" 2>/dev/null && ((n++ < 100)); do sleep 0.02; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  HARNESS_PIDS=("${HARNESS_PIDS[@]:0:first}")
}

# Polls COMMAND until it succeeds; fails naming WHAT after $HARNESS_TIMEOUT s.
harness_wait() {
  local what=$1; shift
  local deadline=$((SECONDS + HARNESS_TIMEOUT))
  until "$@" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.02
  done
}

# harness_wait that reports instead of failing: true once COMMAND succeeds,
# false after $HARNESS_TIMEOUT seconds.
harness_try() { (harness_wait "" "$@") 2>/dev/null; }

# Starts COMMAND in the background with its output in $HARNESS_DIR/NAME.out
# and .err; its pid in HARNESS_PID.
harness_spawn() {
  local name=$1; shift
  # Emptied here, not by the child's own redirection, which may come after
  # the caller has read an earlier program's output under the same name.
  : >"$HARNESS_DIR/$name.out"
  : >"$HARNESS_DIR/$name.err"
  "$@" >>"$HARNESS_DIR/$name.out" 2>>"$HARNESS_DIR/$name.err" &
  HARNESS_PID=$!
  harness_track "$HARNESS_PID"
}

# Whether any of the comma-separated processes still runs (not merely waits
# to be reaped).
harness_any_running() { ps -o stat= -p "$1" | grep -qv '^Z'; }

# Ends the comma-separated PIDS: SIGTERM, and SIGKILL for what still runs
# after MICROSECONDS, named on stderr as WHO's doing. Safe under set -e.
harness_end_pids() {  # WHO PIDS MICROSECONDS
  local who=$1 pids=$2 deadline
  [ -n "$pids" ] || return 0
  kill -TERM ${pids//,/ } 2>/dev/null || true
  deadline=$((${EPOCHREALTIME/./} + $3))
  while harness_any_running "$pids" && ((${EPOCHREALTIME/./} < deadline)); do sleep 0.01; done
  if harness_any_running "$pids"; then
    echo "$who: killing what did not end on SIGTERM: $(ps -o pid=,cmd= -p "$pids" | paste -sd';' -)" >&2
    kill -KILL ${pids//,/ } 2>/dev/null || true
  fi
}

# winhop itself, for the compositor suites (sway, KWin, GNOME), whose harness
# defines build_dir and names its desktop in HARNESS_DESKTOP:
#   winhop_start [PROGRAM]   winhop --verbose (PROGRAM, default the build's)
#       in the background, its stderr in $HARNESS_DIR/winhop.err (anew), its
#       stdout added to winhop.out; waits for its ready line. WINHOP_PID.
#   said TEXT         how many lines of winhop's stderr have TEXT (a pattern)
#   wait_said N TEXT  waits until more than N have it, counted anew each look
winhop_start() {
  local program=${1:-$(build_dir)/winhop} ready="$HARNESS_DIR/winhop.ready"
  : >"$ready"
  "$program" --verbose --ready-fd 5 5>"$ready" >>"$HARNESS_DIR/winhop.out" 2>"$HARNESS_DIR/winhop.err" &
  WINHOP_PID=$!
  harness_track "$WINHOP_PID"
  harness_try grep -q '^ready' "$ready" ||
    fail "winhop never got ready on ${HARNESS_DESKTOP:-its desktop}: $(tail -n 20 "$HARNESS_DIR/winhop.err")"
}
said() { grep -c -- "$1" "$HARNESS_DIR/winhop.err"; }
said_more() { [ "$(said "$2")" -gt "$1" ]; }
wait_said() { harness_wait "winhop to say \"$2\"" said_more "$1" "$2"; }

# A process that has ended but is not yet reaped counts as gone: what a
# compositor detaches is reaped by init, which may take its time.
process_running() { local state; state=$(ps -o stat= -p "$1") && [[ $state != Z* ]]; }
process_gone() { ! process_running "$1"; }

# The compositor suites' test window (tests/sway/test_window) titled and
# named NAME, a Wayland client or with --x11 an Xwayland one (DISPLAY set by
# the harness's start with --xwayland), the rest of the arguments its own;
# what it got in $HARNESS_DIR/NAME.out. Waits until it has started:
# WINDOW_PID. Each harness then waits for what its compositor does with it.
test_window_start() {  # NAME [--x11] [test_window options]
  local name=$1 platform=wayland
  shift
  if [ "${1:-}" = --x11 ]; then
    [ -n "${DISPLAY:-}" ] || fail "an X11 test window needs the ${HARNESS_DESKTOP:-desktop} started with --xwayland"
    platform=xcb
    shift
  fi
  harness_spawn "$name" env QT_QPA_PLATFORM=$platform "$(build_dir)/tests/sway/test_window" \
    --title "$name" --app-id "$name" "$@"
  WINDOW_PID=$HARNESS_PID
  harness_wait "$name to start" grep -q '^ready' "$HARNESS_DIR/$name.out"
}
# Whether the test window NAME last said it has the keyboard.
window_active() { [ "$(grep -E '^(in)?active$' "$HARNESS_DIR/$1.out" | tail -n1)" = active ]; }
