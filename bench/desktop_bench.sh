#!/usr/bin/env bash
# One window manager's part of the live-desktop benchmark, on a private
# headless desktop (tests/desktop/harness.sh). Appends "sample" and
# "baseline" lines to OUT; bench/run_switch_bench.sh runs it and prints the
# table. It measures and judges nothing.
#
#   bench/desktop_bench.sh openbox|i3 OUT [ROUNDS (300)]
#
# openbox: the switch (Super held through the run, and pressed for each
# switch), the plain keystroke, wakeups under pointer motion, the
# keyboard held for Super+Control with 0 and 2,000 windows, the overlay of
# Super+Shift with 2,000 windows beside the bare overlay of
# bench/overlay_floor.cpp, a bind with 10 and 200 bindings, companion floods
# with winhop's memory, start-up.
# i3: the switch, with i3's own marks as a fifth variant.
# Both: the replies winhop awaited while a key was frozen (--verbose count).
# BENCH_ONLY="switch round_trips plain_key wakeups crowded overlay bind flood"
# (any of them) runs only those.
#
# WINHOP_BIN is the winhop to run (default: the build's); WINHOP_LABEL, when
# set, goes in front of every measure, so that two builds run one after the
# other into the same OUT keep their figures apart.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
wm=$1 out=$2 rounds=${3:-300}
. "$root/tests/desktop/harness.sh"
. "$root/tests/desktop/steps.sh"
. "$root/bench/bench_desktop_lib.sh"
tools=$(build_dir)/bench

note() { echo "[$wm $(date +%T)] $*" >&2; }
label=${WINHOP_LABEL:+$WINHOP_LABEL: }
winhop_bin=${WINHOP_BIN:-$(build_dir)/winhop}
baseline() { printf 'baseline\t%s%s\t%s\n' "$label" "$1" "$2" >>"$out"; }
sample() { printf 'sample\t%s%s\t%s\t%s\n' "$label" "$1" "$2" "$3" >>"$out"; }
samples_from() { grep '^sample' | sed "s/^sample\t/sample\t$label/" >>"$out"; }

arrival() { "$tools/key_arrival" "$@" | samples_from; }

# Context switches of every thread of winhop, and its CPU ticks.
wakeups() { cat /proc/"$WINHOP_PID"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
ticks() { awk '{print $14 + $15}' "/proc/$WINHOP_PID/stat"; }
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$WINHOP_PID/status"; }

# Every variant interleaved round by round, in blocks: Super held through
# the block (the steady state of a person switching again and again), then
# Super pressed and let go around each switch; twice each.
measure_switch() {
  local steady="key → target active on $wm, Super held through the run (ms)"
  local fresh="key → target active on $wm, Super pressed for each switch (ms)" block half=$(((rounds + 1) / 2))
  baseline "$steady" wm-request
  baseline "$fresh" wm-request
  for block in 1 2; do
    switch_variants
    note "switch, Super held: ${#SWITCH_VARIANTS[@]} variants, $half rounds, interleaved"
    "$tools/switch_latency" --rounds "$half" --measure "$steady" --hold $SUPER "$one" "$two" \
      "${SWITCH_VARIANTS[@]}" | samples_from
    switch_variants fresh
    note "switch, Super pressed each time: ${#SWITCH_VARIANTS[@]} variants, $half rounds, interleaved"
    "$tools/switch_latency" --rounds "$half" --measure "$fresh" "$one" "$two" "${SWITCH_VARIANTS[@]}" | samples_from
  done
}

# The replies winhop awaited while a key was frozen, as winhop --verbose
# counts them and says at exit, over 100 switches and on openbox 20
# Super+Control sequences with the pointer over the probe's window (i3 tiles
# it elsewhere). A winhop that keeps no such count is skipped.
measure_round_trips() {
  local m="replies awaited while a key was frozen, 100 switches" line
  grep -q 'replies awaited' "$winhop_bin" || { note "this winhop keeps no count of awaited replies"; return; }
  [ "$wm" = openbox ] && m+=" + 20 Super+Control"
  note "round trips: $m"
  stop_winhop
  : >"$HARNESS_DIR/winhop.err"
  start_winhop_timed --verbose
  bind_both
  "$tools/switch_latency" --rounds 100 --measure "switch, winhop --verbose (ms)" "$one" "$two" \
    winhop=key:$SUPER:$KEY_A:$KEY_B >/dev/null
  if [ "$wm" = openbox ]; then
    xdotool mousemove 350 300
    "$tools/key_arrival" --samples 20 "${held_sequence[@]}" >/dev/null
  fi
  line=$(quit_winhop_for_counts)
  stop_winhop
  if [ -n "$line" ]; then
    sample "$m" "while a key was frozen" "$(echo "$line" | sed 's/.*held: //')"
    sample "$m" "all replies awaited, start-up included" "$(echo "$line" | sed 's/replies awaited: \([0-9]*\),.*/\1/')"
  else
    note "winhop said no count of awaited replies"
  fi
  start_winhop_timed
}

# A key with no Super held, to a client, winhop running and not, in
# alternating blocks (winhop restarted for each).
measure_plain_key() {
  local m="plain keystroke to a client (ms)" block per=$((rounds / 6 + 1))
  baseline "$m" "winhop not running"
  note "plain keystroke: 6 blocks of $per each way"
  for block in 1 2 3 4 5 6; do
    arrival --samples "$per" --measure "$m" --variant "winhop running" +$KEY_X =$KEY_X -$KEY_X
    stop_winhop
    arrival --samples "$per" --measure "$m" --variant "winhop not running" +$KEY_X =$KEY_X -$KEY_X
    start_winhop_timed
  done
}

measure_wakeups() {
  local m="winhop's context switches in 10 s" a b ta tb
  baseline "$m" "idle"
  note "wakeups: 10 s idle, 10 s of pointer motion, twice"
  for round in 1 2; do
    a=$(wakeups); sleep 10; b=$(wakeups)  # idle on purpose: this is what is measured
    sample "$m" "idle" $((b - a))
    a=$(wakeups); ta=$(ticks)
    "$tools/pointer_motion" 10 200 >/dev/null
    b=$(wakeups); tb=$(ticks)
    sample "$m" "pointer moving, no modifier (200 moves/s)" $((b - a))
    sample "winhop's CPU ticks in 10 s of pointer motion" "pointer moving" $((tb - ta))
  done
}

# Super, Control (the window under the pointer), a grabbed Escape that holds
# the keyboard until winhop answers it, Super let go, then X, which the
# client sees only once every key before it has been answered: timed from the
# press of Super. A winhop that grabs keys only while Super is held freezes
# the keyboard at Super (while it sends its grabs) and at every key after it,
# and keeps the keys made under Super, so the key that ends the probe comes
# after Super; the second sequence starts the clock once Super has been
# handled, at Control.
held_sequence=(+$SUPER +$CONTROL +$ESCAPE -$ESCAPE -$CONTROL -$SUPER +$KEY_X =$KEY_X -$KEY_X)
control_sequence=(+$SUPER t +$CONTROL +$ESCAPE -$ESCAPE -$CONTROL -$SUPER +$KEY_X =$KEY_X -$KEY_X)
measure_crowded() {
  local m="keyboard held for Super+Control, window under the pointer (ms)" n cycle per=$((rounds / 6 + 1))
  local mc="keyboard held from Control (Super handled) to the next key, window under the pointer (ms)"
  baseline "$m" "0 windows, winhop running"
  baseline "$mc" "0 windows"
  xdotool mousemove 350 300
  for cycle in 1 2; do
    for n in 0 2000; do
      if [ "$n" -gt 0 ]; then
        note "mapping $n windows"
        harness_spawn filler "$tools/window_filler" "$n"
        FILLER_PID=$HARNESS_PID
        HARNESS_TIMEOUT=150 harness_wait "the window manager to list $n windows" grep -q '^ready' "$HARNESS_DIR/filler.out"
      fi
      note "held for Super+Control: $n windows, $per samples each way"
      arrival --samples "$per" --measure "$m" --variant "$n windows, winhop running" "${held_sequence[@]}"
      arrival --samples "$per" --measure "$mc" --variant "$n windows" "${control_sequence[@]}"
      stop_winhop
      arrival --samples "$per" --measure "$m" --variant "$n windows, winhop not running" "${held_sequence[@]}"
      start_winhop_timed
      if [ "$n" -gt 0 ]; then
        kill -TERM "$FILLER_PID"; wait "$FILLER_PID" 2>/dev/null
        HARNESS_TIMEOUT=150 harness_wait "the fillers to go" fillers_gone
      fi
    done
  done
}
# Super+Shift with 2,000 windows (the overlay over the focused window) and
# the bare overlay of overlay_floor over the same windows while F12 is held,
# sample by sample: until the overlay is on the screen, and the keyboard held
# until an X typed after the release reaches the client.
measure_overlay() {
  local mu="Super+Shift until the overlay is on the screen, 2,000 windows (ms)"
  local mh="keyboard held for Super+Shift, the overlay over the focused window, 2,000 windows (ms)"
  baseline "$mu" overlay-floor
  baseline "$mh" overlay-floor
  note "overlay: mapping 2000 windows"
  harness_spawn filler "$tools/window_filler" 2000
  FILLER_PID=$HARNESS_PID
  HARNESS_TIMEOUT=150 harness_wait "the window manager to list 2000 windows" grep -q '^ready' "$HARNESS_DIR/filler.out"
  harness_spawn floor "$tools/overlay_floor" $KEY_F12 "$(overlay_window)"
  local floor_pid=$HARNESS_PID
  harness_wait "the bare overlay's grab" grep -q '^ready' "$HARNESS_DIR/floor.out"
  overlay_variants "" "$(overlay_window)" "$(awk '/^ready/ {print $2}' "$HARNESS_DIR/floor.out")"
  note "overlay: $rounds samples each, until on the screen, then the keyboard held"
  arrival --samples "$rounds" --measure "$mu" "${OVERLAY_UP_VARIANTS[@]}"
  arrival --samples "$rounds" --measure "$mh" "${OVERLAY_HELD_VARIANTS[@]}"
  kill -TERM "$floor_pid" "$FILLER_PID"; wait "$floor_pid" "$FILLER_PID" 2>/dev/null
  HARNESS_TIMEOUT=150 harness_wait "the fillers to go" fillers_gone
}

fillers_gone() { ! xprop -root _NET_CLIENT_LIST | tr ',' '\n' | wc -l | awk '{exit !($1 > 100)}'; }

# Super+Shift, X typed, then the clock starts at the release of Shift (the
# bind, with its pruning of every binding) and stops when the X typed after
# a grabbed Escape and the release of Super reaches the client: the server
# holds it until winhop has answered the Escape, after the bind.
bind_sequence=(+$SUPER +$SHIFT +$KEY_X -$KEY_X t -$SHIFT +$ESCAPE -$ESCAPE -$SUPER +$KEY_X =$KEY_X -$KEY_X)
measure_bind() {
  local m="bind to the focused window, shift release until the keyboard is free (ms)" cycle per=$((rounds / 4 + 1))
  baseline "$m" "10 bindings"
  harness_spawn filler "$tools/window_filler" 200
  FILLER_PID=$HARNESS_PID
  HARNESS_TIMEOUT=150 harness_wait "the window manager to list 200 windows" grep -q '^ready' "$HARNESS_DIR/filler.out"
  grep '^0x' "$HARNESS_DIR/filler.out" >"$HARNESS_DIR/fillers"
  for cycle in 1 2; do
    stop_winhop; start_winhop_timed
    note "bind: 10 bindings"
    head -n 10 "$HARNESS_DIR/fillers" | "$tools/bind_windows" >/dev/null
    arrival --samples "$per" --measure "$m" --variant "10 bindings" "${bind_sequence[@]}"
    note "bind: 200 bindings"
    tail -n +11 "$HARNESS_DIR/fillers" | "$tools/bind_windows" --first 10 >/dev/null
    arrival --samples "$per" --measure "$m" --variant "200 bindings" "${bind_sequence[@]}"
  done
  kill -TERM "$FILLER_PID"; wait "$FILLER_PID" 2>/dev/null
  stop_winhop; start_winhop_timed
}

# Five floods of 10,000 companion messages, each probed by Super+Escape then
# X once Super is let go; winhop's resident memory before, after each, and a
# while after.
probe_sequence=(+$SUPER +$ESCAPE -$ESCAPE -$SUPER +$KEY_X =$KEY_X -$KEY_X)
measure_flood() {
  local m="keyboard held while 10,000 companion messages arrive (ms)" r="winhop VmRSS (MB)" flood go
  baseline "$m" "no flood"
  baseline "$r" "before the floods"
  arrival --samples 20 --measure "$m" --variant "no flood" "${probe_sequence[@]}"
  sample "$r" "before the floods" "$(rss_mb)"
  for flood in 1 2 3 4 5; do
    go="$HARNESS_DIR/go.$flood"
    "$tools/key_arrival" --samples 10 --timeout-ms 120000 --go-file "$go" --measure "$m" \
      --variant "longest probe" "${probe_sequence[@]}" >"$HARNESS_DIR/probe.out" 2>"$HARNESS_DIR/probe.err" &
    local probe=$!
    harness_wait "the probe's window" grep -q 'client ready' "$HARNESS_DIR/probe.err"
    harness_spawn flood "$tools/companion_flood" 10000
    harness_wait "the flood to start" grep -q '^sending' "$HARNESS_DIR/flood.out"
    touch "$go"
    wait "$probe"
    wait "$HARNESS_PID"
    note "flood $flood: $(cat "$HARNESS_DIR/flood.out" | tail -n1), probes $(awk '/^sample/ {printf "%.0f ", $NF}' "$HARNESS_DIR/probe.out")"
    grep '^sample' "$HARNESS_DIR/probe.out" | sort -t$'\t' -k4 -g | tail -n1 | samples_from
    # winhop has caught up when a probe comes back at once; its memory then:
    arrival --samples 3 --timeout-ms 120000 --measure "probe after the flood (ms)" --variant "after" "${probe_sequence[@]}"
    sample "$r" "after flood $flood" "$(rss_mb)"
  done
  sleep 10  # the memory "a while after" is the measure
  sample "$r" "10 s after the last flood" "$(rss_mb)"
}

desktop_start
[ "$wm" = i3 ] && start_i3
echo "load average at the start ($wm): $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores" >>"$out.load"
start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_switchers
start_winhop_timed
note "winhop: $WINHOP_READY"
echo "winhop on $wm: $WINHOP_READY" >>"$out.load"
bind_both

# BENCH_ONLY (say "crowded bind") runs only the measures it names.
wanted() { [ -z "${BENCH_ONLY:-}" ] || [[ " $BENCH_ONLY " == *" $1 "* ]]; }
wanted switch && measure_switch
wanted round_trips && measure_round_trips
if [ "$wm" = openbox ]; then
  wanted plain_key && measure_plain_key
  wanted wakeups && measure_wakeups
  wanted crowded && measure_crowded
  wanted overlay && measure_overlay
  wanted bind && measure_bind
  wanted flood && measure_flood
fi
echo "load average at the end ($wm): $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out.load"
