#!/usr/bin/env bash
# The desktop checks on one window manager with its stock configuration, on
# one private desktop:
#
#   matrix.sh NAME [CHECK...]    (NAME: one of window_managers.sh; all checks by default)
#
# One line per check. A check that known_failures.txt expects to fail on this
# window manager is run too: its failure passes, its success is pointed out.
# Any other failure fails the test, naming the check.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness.sh"
. "$here/../steps.sh"
. "$here/checks.sh"
wm=${1:?usage: matrix.sh WINDOW_MANAGER [CHECK...]}; shift
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=("${WM_CHECKS[@]}")

# The reason known_failures.txt gives for this window manager and check.
known_reason() {
  awk -v wm="$wm" -v check="$1" '$1 == wm && $2 == check { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' \
    "$here/known_failures.txt"
}

desktop_start --wm "$wm"
read -r KEY_A KEY_B KEY_V KEY_Z KEY_Q <<<"${WM_KEYS[*]}"
failed=()
for check in "${checks[@]}"; do
  declare -F "check_$check" >/dev/null || fail "no check called $check (known: ${WM_CHECKS[*]})"
  if [ "$check" = wm_super ] && [ -z "$WM_SUPER_KEYS" ]; then
    echo "$wm $check: n/a: $WM_SUPER_NONE"
    continue
  fi
  reason=$(known_reason "$check")
  first=${#HARNESS_PIDS[@]}
  # A known failure needs no long wait to show itself.
  timeout=${HARNESS_TIMEOUT}
  [ -n "$reason" ] && timeout=${WM_KNOWN_TIMEOUT:-5}
  (
    # A check that failed with keys down must not leave them to the next.
    trap 'xdotool keyup super shift ctrl alt 2>/dev/null; harness_stop_from $first' EXIT
    HARNESS_TIMEOUT=$timeout
    "check_$check"
  ) 2>"$HARNESS_DIR/check_$check.err"
  outcome=$?
  why=$(sed -n 's/^FAIL: //p' "$HARNESS_DIR/check_$check.err" | head -n1)
  at=$(sed -n 's/^step: //p' "$HARNESS_DIR/check_$check.err" | tail -n1)
  [ -z "$at" ] || why="$at: $why"
  if ((outcome == 0)) && [ -z "$reason" ]; then
    echo "$wm $check: ok"
  elif ((outcome == 0)); then
    echo "$wm $check: ok, though known_failures.txt expects: $reason (take it out)"
  elif [ -n "$reason" ]; then
    echo "$wm $check: known failure: $reason ($why)"
  else
    echo "$wm $check: FAIL: ${why:-exit $outcome}"
    # All the check said of it, winhop's stderr among it (see fail()).
    grep -v '^step: ' "$HARNESS_DIR/check_$check.err" | sed 's/^/  /'
    failed+=("$check")
  fi
done
[ ${#failed[@]} -eq 0 ] || fail "$wm: ${failed[*]} broke"
