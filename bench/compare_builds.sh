#!/usr/bin/env bash
# Two builds of winhop side by side in one interleaved run: each on a private
# desktop of its own (bench/desktop_holder.sh), the same window manager,
# clients and minimal switchers on both, and one switch_latency going round
# by round through both desktops, so that the machine's load weighs on both
# builds alike. Halfway, both desktops are made again with the builds the
# other way round, so that neither keeps the desktop that happened to be
# started first. Prints per measure the medians of both and after over
# before, and each build's own ratios to its desktop's minimal switcher and
# window-manager request. It measures and judges nothing.
#
#   bench/compare_builds.sh BEFORE_WINHOP [ROUNDS (300)] [RESULTS_DIR]
#
# "after" is the build's winhop ($WINHOP_BUILD, default build/). MEASURES
# (default "switch overlay"): the switch, on each of WMS (default "openbox")
# and in each of MODES (default "steady fresh": Super held through the run,
# or pressed for each switch); the keyboard held for winhop's overlay with
# 2,000 windows on openbox, beside the bare overlay on each desktop.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
before=$1 rounds=${2:-300}
results=${3:-$root/build/bench-results/compare-$(date -u +%Y%m%dT%H%M%SZ)}
export WINHOP_BUILD=${WINHOP_BUILD:-$root/build}
after=$WINHOP_BUILD/winhop
[ -x "$before" ] || { echo "compare_builds: $before is no program" >&2; exit 2; }
cmake --build "$WINHOP_BUILD" -j6 --target winhop winhopctl key_logger x_probe switch_latency \
  minimal_switcher key_arrival window_filler overlay_floor >/dev/null || exit 1
mkdir -p "$results/tmp"
export TMPDIR="$results/tmp"
samples=$results/samples.tsv
: >"$samples"
SUPER=133
. "$root/bench/bench_desktop_lib.sh"
note() { echo "[compare $(date +%T)] $*" >&2; }

# Starts a holder for BINARY as NAME; its info file is $results/NAME.info.
# FILLERS more windows (bench/desktop_holder.sh).
hold_desktop() {
  local name=$1 binary=$2 wm=$3 fillers=${4:-0}
  rm -f "$results/$name.info" "$results/$name.stop"
  HOLDER_FILLERS=$fillers bash "$root/bench/desktop_holder.sh" "$wm" "$binary" "$results/$name.info" \
    "$results/$name.stop" >"$results/$name.log" 2>&1 &
  HOLDERS+=($!)
}
wait_holder() {
  local name=$1 n=0
  until grep -q '^ready=1' "$results/$name.info" 2>/dev/null; do
    ((n++ < 6000)) || { echo "compare_builds: the $name desktop never got ready:" >&2; cat "$results/$name.log" >&2; exit 1; }
    sleep 0.05
  done
  . "$results/$name.info"
}
# switch_latency's arguments for the desktop of NAME, its variants named "NAME: ...".
desktop_args() {
  local name=$1 mode=$2
  wait_holder "$name"
  local variant_prefix="$name: "
  switch_variants "$mode"
  DESKTOP_ARGS=(--display "$display")
  [ "$mode" = steady ] && DESKTOP_ARGS+=(--hold $SUPER)
  DESKTOP_ARGS+=("$one" "$two" "${SWITCH_VARIANTS[@]}")
}

# However this ends, the desktops go too.
trap 'touch "$results/after.stop" "$results/before.stop"' EXIT
half=$(((rounds + 1) / 2))
# Both desktops, made afresh for each turn, in the order of the turn.
both_desktops() {
  local turn=$1 wm=$2 fillers=${3:-0}
  HOLDERS=()
  if [ "$turn" = 1 ]; then
    hold_desktop after "$after" "$wm" "$fillers"; hold_desktop before "$before" "$wm" "$fillers"
  else
    hold_desktop before "$before" "$wm" "$fillers"; hold_desktop after "$after" "$wm" "$fillers"
  fi
}
end_desktops() {
  touch "$results/after.stop" "$results/before.stop"
  wait "${HOLDERS[@]}"
}
measure_switch() {
  local wm mode turn m a b
  for wm in ${WMS:-openbox}; do
    command -v "$wm" >/dev/null || { note "$wm is not installed: skipped"; continue; }
    for turn in 1 2; do
      both_desktops "$turn" "$wm"
      for mode in ${MODES:-steady fresh}; do
        desktop_args after "$mode"; a=("${DESKTOP_ARGS[@]}")
        desktop_args before "$mode"; b=("${DESKTOP_ARGS[@]}")
        if [ "$mode" = steady ]; then m="key → target active on $wm, Super held through the run (ms)"
        else m="key → target active on $wm, Super pressed for each switch (ms)"; fi
        note "$wm, turn $turn, $mode: $half rounds over both desktops"
        "$WINHOP_BUILD/bench/switch_latency" --rounds "$half" --measure "$m" "${a[@]}" "${b[@]}" |
          grep '^sample' >>"$samples"
      done
      end_desktops
    done
  done
}
measure_overlay() {
  local turn up held
  local mu="Super+Shift until the overlay is on the screen, 2,000 windows (ms)"
  local mh="keyboard held for Super+Shift, the overlay over the focused window, 2,000 windows (ms)"
  local wm=openbox
  for turn in 1 2; do
    both_desktops "$turn" openbox 2000
    up=() held=()
    for name in after before; do
      wait_holder "$name"
      local variant_prefix="$name: "
      overlay_variants "$display" "$overlay_window" "$floor_window"
      up+=("${OVERLAY_UP_VARIANTS[@]}") held+=("${OVERLAY_HELD_VARIANTS[@]}")
    done
    note "overlay, turn $turn: $half samples of each over both desktops"
    "$WINHOP_BUILD/bench/key_arrival" --samples "$half" --measure "$mu" "${up[@]}" | grep '^sample' >>"$samples"
    "$WINHOP_BUILD/bench/key_arrival" --samples "$half" --measure "$mh" "${held[@]}" | grep '^sample' >>"$samples"
    end_desktops
  done
}
for measure in ${MEASURES:-switch overlay}; do
  "measure_$measure"
done
echo
echo "winhop $(git -C "$root" describe --always --dirty 2>/dev/null) against $before, $(date -u '+%F %T UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
python3 "$root/bench/compare_table.py" "$samples" | tee "$results/table.md"
echo
echo "samples: $samples"
