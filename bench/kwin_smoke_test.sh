#!/usr/bin/env bash
# The KWin benchmark runs end to end and prints its table, at two rounds. It
# checks that it works, never how fast anything is.
set -u
. "$(dirname "$0")/../tests/kwin/kwin_harness.sh"
kwin_require
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bash "$(dirname "$0")/kwin_switch_bench.sh" 2 "$out/results" >"$out/bench.out" 2>&1
status=$?
[ "$status" = 77 ] && skip "$(tail -n1 "$out/bench.out")"
[ "$status" = 0 ] || fail "the benchmark failed: $(tail -n 20 "$out/bench.out")"
for row in kwin-own winhop-first winhop-second; do
  grep -qE "^$row +2 " "$out/bench.out" || fail "no \"$row\" row of 2 samples in: $(cat "$out/bench.out")"
done
pass "the KWin benchmark runs and prints its table"
