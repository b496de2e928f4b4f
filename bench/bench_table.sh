#!/usr/bin/env bash
# The table of a benchmark run: per measure and variant the number of
# samples, the median, the 10th to 90th percentile, and the ratio of the
# median to the measure's baseline variant.
#
#   bench/bench_table.sh SAMPLES_FILE
set -u
file=$1
printf '| measure | variant | n | median | p10–p90 | ratio |\n|---|---|---|---|---|---|\n'
# Measures and variants in the order they first appear.
cut -f2,3 <(grep '^sample' "$file") | awk '!seen[$0]++' | while IFS=$'\t' read -r measure variant; do
  stats=$(awk -F'\t' -v m="$measure" -v v="$variant" '$1 == "sample" && $2 == m && $3 == v {print $4}' "$file" |
    sort -g | awk '{x[NR] = $1} END {
      if (NR == 0) exit
      i = int(0.5 * (NR - 1)) + 1; j = int(0.1 * (NR - 1)) + 1; k = int(0.9 * (NR - 1)) + 1
      printf "%d %s %s %s\n", NR, x[i], x[j], x[k]}')
  base=$(awk -F'\t' -v m="$measure" '$1 == "baseline" && $2 == m {print $3; exit}' "$file")
  basemedian=$(awk -F'\t' -v m="$measure" -v v="$base" '$1 == "sample" && $2 == m && $3 == v {print $4}' "$file" |
    sort -g | awk '{x[NR] = $1} END {if (NR) print x[int(0.5 * (NR - 1)) + 1]}')
  echo "$measure|$variant|$stats|${basemedian:-}"
done | awk -F'|' '{
  split($3, s, " ")
  ratio = ($4 != "" && $4 + 0 > 0) ? sprintf("%.2f×", s[2] / $4) : "–"
  printf "| %s | %s | %d | %s | %s–%s | %s |\n", $1, $2, s[1], num(s[2]), num(s[3]), num(s[4]), ratio
}
function num(x) { return (x + 0 >= 100 || x == int(x)) ? sprintf("%.0f", x) : (x + 0 >= 10 ? sprintf("%.1f", x) : sprintf("%.3f", x)) }'
