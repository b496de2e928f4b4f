#!/usr/bin/env bash
# The GNOME benchmark runs: a few rounds, every path measured, none lost.
set -u
here=$(cd "$(dirname "$0")" && pwd)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
bash "$here/gnome_switch_bench.sh" 3 "$results" >"$results/out" 2>&1
status=$?
((status == 77)) && { cat "$results/out"; exit 77; }
((status == 0)) || { cat "$results/out"; echo "FAIL: the benchmark ended with $status"; exit 1; }
for path in shell winhop-first winhop-second; do
  [ "$(grep -c "^$path	[0-9]" "$results/samples.tsv")" = 3 ] ||
    { cat "$results/out" "$results/samples.tsv"; echo "FAIL: $path was not measured 3 times"; exit 1; }
done
echo "ok: the GNOME benchmark measures every path"
