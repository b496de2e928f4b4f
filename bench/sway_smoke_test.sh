#!/usr/bin/env bash
# The sway benchmark runs end to end and prints its table, at two rounds and
# one plain-key block. It checks that it works, never how fast anything is.
set -u
. "$(dirname "$0")/../tests/sway/sway_harness.sh"
sway_require
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bash "$(dirname "$0")/sway_switch_bench.sh" 2 1 "$out/results" >"$out/bench.out" 2>&1
status=$?
[ "$status" = 77 ] && skip "$(tail -n1 "$out/bench.out")"
[ "$status" = 0 ] || fail "the benchmark failed: $(tail -n 20 "$out/bench.out")"
for row in "sway's own binding" "winhop, first key" "winhop, second key" "not running" "winhop running"; do
  grep -q "^| [a-z ]* | $row" "$out/bench.out" || fail "no \"$row\" row in: $(cat "$out/bench.out")"
done
grep -q 'replies awaited: [0-9]*, while a key was held: [0-9]*' "$out/bench.out" ||
  fail "no count of awaited replies in: $(cat "$out/bench.out")"
pass "the sway benchmark runs and prints its table"
