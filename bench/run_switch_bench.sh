#!/usr/bin/env bash
# The live-desktop benchmark of winhop: on a private headless desktop per
# window manager (openbox, then i3), every variant of a measure interleaved
# round by round in the same run. Prints the table for README at the end and
# keeps every sample. It measures and judges nothing.
#
#   bench/run_switch_bench.sh [ROUNDS (default 300)] [RESULTS_DIR]
#
# The build is $WINHOP_BUILD (default build/).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-300}
results=${2:-$root/build/bench-results/$(date -u +%Y%m%dT%H%M%SZ)}
export WINHOP_BUILD=${WINHOP_BUILD:-$root/build}
cmake --build "$WINHOP_BUILD" -j6 --target winhop key_logger x_probe switch_latency minimal_switcher \
  key_arrival window_filler bind_windows pointer_motion companion_flood >/dev/null || exit 1
mkdir -p "$results/tmp"
# The desktops' folders live with the results, out of reach of whatever
# tidies the shared /tmp during a long run.
export TMPDIR="$results/tmp"
samples="$results/samples.tsv"
: >"$samples"; : >"$samples.load"
for wm in openbox i3; do
  command -v "$wm" >/dev/null || { echo "$wm is not installed: skipped" >&2; continue; }
  bash "$root/bench/desktop_bench.sh" "$wm" "$samples" "$rounds" || echo "the $wm run failed (see above)" >&2
done
echo
echo "winhop $(git -C "$root" describe --always --dirty 2>/dev/null), $(date -u '+%F %T UTC')"
cat "$samples.load"
echo
bash "$root/bench/bench_table.sh" "$samples" | tee "$results/table.md"
echo
echo "samples: $samples"
