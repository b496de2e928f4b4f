#!/usr/bin/env bash
# The live-desktop benchmark of winhop: on a private headless desktop per
# window manager (openbox, then i3), every variant of a measure interleaved
# round by round in the same run. Prints the table for README at the end and
# keeps every sample. It measures and judges nothing.
#
#   bench/run_switch_bench.sh [ROUNDS (default 300)] [RESULTS_DIR]
#
# The build is $WINHOP_BUILD (default build/). With WINHOP_BEFORE set to
# another winhop binary (an older commit's build), each desktop runs twice in
# the same run, once with each winhop, in alternating order; every measure
# is then marked "after:" or "before:" and a second table gives the ratio of
# the medians, after over before.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-300}
results=${2:-$root/build/bench-results/$(date -u +%Y%m%dT%H%M%SZ)}
export WINHOP_BUILD=${WINHOP_BUILD:-$root/build}
cmake --build "$WINHOP_BUILD" -j6 --target winhop key_logger x_probe switch_latency minimal_switcher \
  key_arrival window_filler bind_windows pointer_motion companion_flood overlay_floor >/dev/null || exit 1
mkdir -p "$results/tmp"
# The desktops' folders live with the results, out of reach of whatever
# tidies the shared /tmp during a long run.
export TMPDIR="$results/tmp"
samples="$results/samples.tsv"
: >"$samples"; : >"$samples.load"
run_desktop() {  # WM [LABEL BINARY]
  WINHOP_LABEL=${2:-} WINHOP_BIN=${3:-$WINHOP_BUILD/winhop} \
    bash "$root/bench/desktop_bench.sh" "$1" "$samples" "$rounds" || echo "the $1 run${2:+ ($2)} failed (see above)" >&2
}
turn=0
for wm in openbox i3; do
  command -v "$wm" >/dev/null || { echo "$wm is not installed: skipped" >&2; continue; }
  if [ -z "${WINHOP_BEFORE:-}" ]; then
    run_desktop "$wm"
  elif [ $((turn++ % 2)) -eq 0 ]; then
    run_desktop "$wm" after "$WINHOP_BUILD/winhop"; run_desktop "$wm" before "$WINHOP_BEFORE"
  else
    run_desktop "$wm" before "$WINHOP_BEFORE"; run_desktop "$wm" after "$WINHOP_BUILD/winhop"
  fi
done
echo
echo "winhop $(git -C "$root" describe --always --dirty 2>/dev/null), $(date -u '+%F %T UTC')"
cat "$samples.load"
echo
bash "$root/bench/bench_table.sh" "$samples" | tee "$results/table.md"
if [ -n "${WINHOP_BEFORE:-}" ]; then
  echo
  # Medians of the same measure and variant, after over before.
  awk -F' [|] ' '/^[|] (after|before): / {
      m = $1; sub(/^[|] /, "", m); side = m; sub(/:.*/, "", side); sub(/^[a-z]*: /, "", m)
      key = m " | " $2; med[side, key] = $4; if (!(key in seen)) { seen[key] = 1; order[++n] = key } }
    END {
      print "| measure | variant | before | after | after/before |"; print "|---|---|---|---|---|"
      for (i = 1; i <= n; i++) { k = order[i]; b = med["before", k]; a = med["after", k]
        r = (b != "" && a != "" && b + 0 > 0) ? sprintf("%.2f×", a / b) : "–"
        printf "| %s | %s | %s | %s |\n", k, (b == "" ? "–" : b), (a == "" ? "–" : a), r } }' \
    "$results/table.md" | tee "$results/before_after.md"
fi
echo
echo "samples: $samples"
