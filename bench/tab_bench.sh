#!/usr/bin/env bash
# The browser-tab benchmark of winhop: Firefox ESR and Chromium, each on a
# private headless desktop (bench/tab_bench_browser.sh), every variant of a
# measure interleaved in the same run. Prints the table for README at the
# end and keeps every sample. It measures and judges nothing.
#
#   bench/tab_bench.sh [ROUNDS (default 100)] [RESULTS_DIR]
#
# The build is $WINHOP_BUILD (default build/).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-100}
results=${2:-$root/build/bench-results/tabs-$(date -u +%Y%m%dT%H%M%SZ)}
export WINHOP_BUILD=${WINHOP_BUILD:-$root/build}
cmake --build "$WINHOP_BUILD" -j6 --target winhop winhopctl key_logger x_probe tab_switch_latency \
  key_arrival >/dev/null || exit 1
mkdir -p "$results/tmp"
export TMPDIR="$results/tmp"
samples="$results/samples.tsv"
: >"$samples"; : >"$samples.load"
for browser in firefox chromium; do
  bash "$root/bench/tab_bench_browser.sh" "$browser" "$samples" "$rounds" ||
    echo "the $browser run failed or was skipped (see above)" >&2
done
echo
echo "winhop $(git -C "$root" describe --always --dirty 2>/dev/null), $(date -u '+%F %T UTC')"
cat "$samples.load"
echo
bash "$root/bench/bench_table.sh" "$samples" | tee "$results/table.md"
echo
echo "samples: $samples"
