#!/usr/bin/env bash
# The program's command line: --help and --version answer without a display;
# without a reachable display winhop says so in one line and fails.
set -u
winhop="${WINHOP_BUILD:-$(dirname "$0")/../../build}/winhop"
fail() { echo "FAIL: $*" >&2; exit 1; }

env -u DISPLAY "$winhop" --help | grep -q -- '--version' || fail "--help does not list the options"
version=$(env -u DISPLAY "$winhop" --version) || fail "--version failed"
[[ $version =~ ^winhop\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said '$version'"

for display in "" ":4095"; do
  err=$(DISPLAY=$display "$winhop" 2>&1 >/dev/null)
  status=$?
  [ $status -ne 0 ] || fail "started without a display ('$display')"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "more than one line for '$display': $err"
  [[ $err == *"X display"* ]] || fail "unclear message for '$display': $err"
done
DISPLAY= "$winhop" --bogus 2>/dev/null; [ $? = 2 ] || fail "an unknown argument was accepted"
echo "ok: --help, --version, no display, bad argument"
