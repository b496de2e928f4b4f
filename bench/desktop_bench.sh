#!/usr/bin/env bash
# One window manager's part of the live-desktop benchmark, on a private
# headless desktop (tests/desktop/harness.sh). Appends "sample" and
# "baseline" lines to OUT; bench/run_switch_bench.sh runs it and prints the
# table. It measures and judges nothing.
#
#   bench/desktop_bench.sh openbox|i3 OUT [ROUNDS (300)]
#
# openbox: the switch, the plain keystroke, wakeups under pointer motion, the
# keyboard held for Super+Control with 0 and 2,000 windows, a bind with 10 and
# 200 bindings, companion floods with winhop's memory, start-up.
# i3: the switch, with i3's own marks as a fourth variant.
# Both: the replies winhop awaited while a key was frozen (--verbose count).
# BENCH_ONLY="switch round_trips plain_key wakeups crowded bind flood" (any
# of them) runs only those.
#
# WINHOP_BIN is the winhop to run (default: the build's); WINHOP_LABEL, when
# set, goes in front of every measure, so that two builds run one after the
# other into the same OUT keep their figures apart.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
wm=$1 out=$2 rounds=${3:-300}
. "$root/tests/desktop/harness.sh"
. "$root/tests/desktop/steps.sh"
tools=$(build_dir)/bench
# Keycodes of the us layout on Xvfb.
SUPER=133 SHIFT=50 CONTROL=37 ALT=64 ESCAPE=9 KEY_A=38 KEY_B=56 KEY_X=53
KEY_U=30 KEY_I=31 KEY_O=32 KEY_P=33  # Control+Alt+U/I: the minimal switcher; +O/P: i3's marks
KEY_J=44 KEY_K=45  # Control+Alt+J/K: the minimal switcher sending from a second connection

note() { echo "[$wm $(date +%T)] $*" >&2; }
label=${WINHOP_LABEL:+$WINHOP_LABEL: }
winhop_bin=${WINHOP_BIN:-$(build_dir)/winhop}
baseline() { printf 'baseline\t%s%s\t%s\n' "$label" "$1" "$2" >>"$out"; }
sample() { printf 'sample\t%s%s\t%s\t%s\n' "$label" "$1" "$2" "$3" >>"$out"; }
samples_from() { grep '^sample' | sed "s/^sample\t/sample\t$label/" >>"$out"; }

# i3 with its stock configuration and two bindings of ours for its marks; the
# stock file's autostart lines (dex, xss-lock, nm-applet) are left out.
start_i3() {
  local conf="$HARNESS_DIR/i3.config"
  grep -v '^exec' /etc/i3/config >"$conf"
  cat >>"$conf" <<EOF
bindsym Control+Mod1+o [con_mark="a"] focus
bindsym Control+Mod1+p [con_mark="b"] focus
EOF
  harness_spawn i3 i3 --replace -c "$conf"
  harness_wait "i3 to manage the screen" i3_running
}
i3_running() { i3-msg -t get_version >/dev/null 2>&1; }

# winhop, timed from launch to its ready line; WINHOP_PID.
start_winhop_timed() {
  local fifo="$HARNESS_DIR/ready.fifo" line t0 t1 fd
  [ -d "$HARNESS_DIR" ] || fail "the desktop's folder $HARNESS_DIR is gone"
  rm -f "$fifo"; mkfifo "$fifo"
  exec {fd}<>"$fifo"
  t0=$EPOCHREALTIME
  "$winhop_bin" --ready-fd 5 "$@" 5>"$fifo" >>"$HARNESS_DIR/winhop.out" 2>>"$HARNESS_DIR/winhop.err" &
  WINHOP_PID=$!
  harness_track "$WINHOP_PID"
  IFS= read -r -t 20 -u "$fd" line || fail "winhop never said it was ready"
  t1=$EPOCHREALTIME
  exec {fd}<&-
  [ $# -eq 0 ] && sample "start-up, launch to ready line (ms)" "winhop" "$(awk -v a="$t0" -v b="$t1" 'BEGIN {print (b - a) * 1000}')"
  WINHOP_READY=$line
}
stop_winhop() {
  kill -TERM "$WINHOP_PID" 2>/dev/null
  wait "$WINHOP_PID" 2>/dev/null
}

# Super+B to the second client, Super+A to the first (bindings live as long
# as winhop does).
bind_both() {
  activate "$two"; bind_focused b
  activate "$one"; bind_focused a
}

arrival() { "$tools/key_arrival" "$@" | samples_from; }

# Context switches of every thread of winhop, and its CPU ticks.
wakeups() { cat /proc/"$WINHOP_PID"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
ticks() { awk '{print $14 + $15}' "/proc/$WINHOP_PID/stat"; }
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$WINHOP_PID/status"; }

measure_switch() {
  local m="key → target active on $wm (ms)" variants
  variants=(winhop=key:$SUPER:$KEY_A:$KEY_B wm-request=request minimal-switcher=key:$CONTROL,$ALT:$KEY_U:$KEY_I
    minimal-switcher-second-connection=key:$CONTROL,$ALT:$KEY_J:$KEY_K)
  harness_spawn minimal "$tools/minimal_switcher" 12 "$KEY_U=$one" "$KEY_I=$two"
  harness_wait "the minimal switcher's grabs" grep -q '^ready' "$HARNESS_DIR/minimal.out"
  harness_spawn minimal2 "$tools/minimal_switcher" --second-connection 12 "$KEY_J=$one" "$KEY_K=$two"
  harness_wait "the second minimal switcher's grabs" grep -q '^ready' "$HARNESS_DIR/minimal2.out"
  if [ "$wm" = i3 ]; then
    i3-msg "[id=$one] mark a" >/dev/null && i3-msg "[id=$two] mark b" >/dev/null || fail "i3 took no marks"
    variants+=(i3-marks=key:$CONTROL,$ALT:$KEY_O:$KEY_P)
  fi
  baseline "$m" wm-request
  note "switch: ${#variants[@]} variants, $rounds rounds, interleaved"
  "$tools/switch_latency" --rounds "$rounds" --measure "$m" "$one" "$two" "${variants[@]}" | samples_from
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
  wanted bind && measure_bind
  wanted flood && measure_flood
fi
echo "load average at the end ($wm): $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out.load"
