#!/usr/bin/env bash
# Runs winhop-sim on one file and checks how it ended:
#   check_run.sh SIM FILE STATUS [--stdout-is FILE] [--stdout-lacks TEXT]
#                [--stderr-has TEXT] [--failing-lines "N M ..."]
# --failing-lines names exactly the lines whose checks must be reported failed.
set -u
sim=$1 file=$2 want_status=$3
shift 3
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$sim" "$file" >"$out" 2>"$err"
status=$?
ok=1
fail() { echo "check_run: $*" >&2; ok=0; }

[ "$status" -eq "$want_status" ] || fail "exit status $status, expected $want_status"
while [ $# -gt 0 ]; do
  case $1 in
    --stdout-is) diff -u "$2" "$out" >&2 || fail "stdout differs from $2" ;;
    --stdout-lacks) ! grep -qF -- "$2" "$out" || fail "stdout holds '$2'" ;;
    --stderr-has) grep -qF -- "$2" "$err" || fail "stderr lacks '$2'" ;;
    --failing-lines)
      reported=$(grep -oE "^$(printf '%s' "$file" | sed 's/[][\.*^$/]/\\&/g'):[0-9]+: expected" "$err" |
                 sed -E 's/.*:([0-9]+): expected/\1/' | tr '\n' ' ' | sed 's/ $//')
      [ "$reported" = "$2" ] || fail "failed checks on lines '$reported', expected '$2'" ;;
    *) fail "unknown option $1" ;;
  esac
  shift 2
done
if [ $ok -eq 0 ]; then
  echo "--- stdout" >&2; cat "$out" >&2
  echo "--- stderr" >&2; cat "$err" >&2
  exit 1
fi
