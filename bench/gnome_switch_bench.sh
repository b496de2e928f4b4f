#!/usr/bin/env bash
# The GNOME benchmark of winhop, on a private headless GNOME Shell 43: key ->
# target focused for winhop's first key of a string, its second key of a
# two-key string, and the shell's own shortcut to the same window (an
# accelerator of the test probe that activates it inside the shell: the
# floor), interleaved round by round. Prints the table at the end and keeps
# every sample. It measures and judges nothing.
#
#   bench/gnome_switch_bench.sh [ROUNDS (default 250)] [RESULTS_DIR]
#
# The build is $WINHOP_BUILD (default build/).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-250}
results=${2:-${WINHOP_BUILD:-$root/build}/bench-results/gnome-$(date -u +%Y%m%dT%H%M%SZ)}
. "$root/tests/gnome/gnome_harness.sh"
tool=$(build_dir)/bench/gnome_switch_latency
[ -x "$tool" ] && [ -x "$(build_dir)/winhop" ] || skip "winhop or bench/gnome_switch_latency was not built"
mkdir -p "$results"
samples=$results/samples.tsv
: >"$samples"
gnome_start

coproc BENCH { exec "$tool" 2>>"$results/bench.err"; }
harness_track "$BENCH_PID"
bench_say() { printf '%s\n' "$1" >&"${BENCH[1]}"; }
bench_read() {
  local line=
  read -r -t "${2:-60}" -u "${BENCH[0]}" line || fail "the timer said nothing (waiting for $1): $(tail -n 3 "$results/bench.err")"
  REPLY_LINE=$line
}
bench_read ready
[ "$REPLY_LINE" = ready ] || fail "the timer did not start: $REPLY_LINE"
# The floor's chord, Super+Y, is the shell's before winhop asks for it.
bench_say "floor <Super>0x1d"
bench_read floor
[ "$REPLY_LINE" = "floor ok" ] || fail "the shell refused the floor's shortcut: $REPLY_LINE"

ready="$HARNESS_DIR/winhop.ready"
"$(build_dir)/winhop" --verbose --ready-fd 5 5>"$ready" >"$results/winhop.out" 2>"$results/winhop.err" &
WINHOP_PID=$!
harness_track "$WINHOP_PID"
harness_try grep -q '^ready' "$ready" || fail "winhop never got ready: $(tail -n 20 "$results/winhop.err")"
bench_say bind
bench_read bind
harness_wait "winhop to bind J and KL" eval \
  'grep -q "bound \"J\" to \"bench-target\"" "$results/winhop.err" && grep -q "bound \"KL\" to \"bench-second\"" "$results/winhop.err"'

bench_say "run $rounds"
while bench_read sample 120 && [ "$REPLY_LINE" != done ]; do
  printf '%s\n' "$REPLY_LINE" >>"$samples"
done
"$(build_dir)/winhopctl" quit >/dev/null 2>&1 || kill -TERM "$WINHOP_PID"
wait "$WINHOP_PID" 2>/dev/null

# The table: each path's median, quartiles and p90 in ms, and its median
# against the floor's.
awk -F'\t' '
  $2 == "lost" { lost[$1]++; next }
  { v[$1, ++n[$1]] = $2 / 1000 }
  function q(p, f,   k) { k = int(f * (n[p] - 1)) + 1; return v[p, k] }
  END {
    printf "%-14s %7s %8s %8s %8s %8s %6s %s\n", "path", "samples", "median", "q1", "q3", "p90", "×floor", "lost"
    for (p in n) {
      # sort the samples of p
      m = n[p]; for (i = 1; i <= m; i++) s[i] = v[p, i]
      for (i = 2; i <= m; i++) { x = s[i]; j = i - 1; while (j > 0 && s[j] > x) { s[j + 1] = s[j]; j-- } s[j + 1] = x }
      for (i = 1; i <= m; i++) v[p, i] = s[i]
      med[p] = q(p, 0.5)
    }
    for (p in n)
      printf "%-14s %7d %8.2f %8.2f %8.2f %8.2f %6.2f %d\n", p, n[p], med[p], q(p, 0.25), q(p, 0.75), q(p, 0.9), ("shell" in med && med["shell"] > 0) ? med[p] / med["shell"] : 0, lost[p]
  }' "$samples" | sort | tee "$results/table.txt"
echo "samples: $samples"
