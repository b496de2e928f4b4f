#!/usr/bin/env bash
# The sway benchmark of winhop, on a private headless sway (Debian's stock
# configuration): key -> target focused, winhop's first key of a string, its
# second key of a two-key string, and sway's own `bindsym ... [con_id=N]
# focus` to the same window (the floor), interleaved round by round; then a
# plain key's trip to the focused window with winhop running and not, in
# alternating blocks; and winhop's own count of the replies it waited for.
# Prints the table at the end and keeps every sample. It measures and judges
# nothing.
#
#   bench/sway_switch_bench.sh [ROUNDS (default 250)] [PLAIN_BLOCKS (default 4)] [RESULTS_DIR]
#
# The build is $WINHOP_BUILD (default build/); a plain-key block is 60 keys.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-250}
blocks=${2:-4}
results=${3:-${WINHOP_BUILD:-$root/build}/bench-results/sway-$(date -u +%Y%m%dT%H%M%SZ)}
. "$root/tests/sway/sway_harness.sh"
tool=$(build_dir)/bench/sway_switch_latency
[ -x "$tool" ] && [ -x "$(build_dir)/winhop" ] || skip "winhop or bench/sway_switch_latency was not built"
mkdir -p "$results"
samples=$results/samples.tsv
: >"$samples"
snippet=$results/own-binding.config
echo '# sway own binding: written once the windows exist' >"$snippet"
sway_start --config "$snippet"
sway_input_start
for name in gamma beta alpha; do
  sway_window "$name" --color '#202020'
  printf -v "${name}_con" %s "$WINDOW_CON"
done
# The floor: sway's own binding to alpha, loaded as the person's own.
echo "bindsym Mod4+y [con_id=$alpha_con] focus" >"$HARNESS_DIR/test.config"
swaymsg reload >/dev/null || fail "sway did not reload"

winhop_start() {
  local ready="$HARNESS_DIR/winhop.ready"
  : >"$ready"
  "$(build_dir)/winhop" --verbose --ready-fd 5 5>"$ready" >>"$results/winhop.out" 2>>"$results/winhop.err" &
  WINHOP_PID=$!
  harness_track "$WINHOP_PID"
  harness_try grep -q '^ready' "$ready" || fail "winhop never got ready: $(tail -n 20 "$results/winhop.err")"
}
# winhopctl quit: an orderly exit, where a --verbose winhop says its count.
winhop_stop() {
  "$(build_dir)/winhopctl" quit >/dev/null 2>&1 || kill -TERM "$WINHOP_PID"
  wait "$WINHOP_PID" 2>/dev/null
}
said() { grep -c -- "$1" "$results/winhop.err"; }
# Counted anew at each look: said more than TIMES times.
said_more() { (($(said "$1") > $2)); }
focus() { swaymsg "[con_id=$1] focus" >/dev/null; harness_wait "con $1 focused" sway_is_focused "$1"; }
bind() {  # CON KEY...
  local con=$1 label key n; shift
  label=$(printf '%s' "$@" | tr a-z A-Z)
  n=$(said "bound \"$label\"")
  focus "$con"
  sway_step down Super_L
  sway_step down Shift_L
  for key in "$@"; do sway_step tap "$key"; done
  sway_step up Shift_L
  sway_step up Super_L
  harness_wait "winhop to bind \"$label\"" said_more "bound \"$label\"" "$n"
}

# The switches: the baseline, sway's own, first.
winhop_start
bind "$alpha_con" g
bind "$beta_con" i o
sway_input_stop
"$tool" switch --rounds "$rounds" \
  "sway's own binding (Super+Y):$beta_con,$gamma_con:$alpha_con:y" \
  "winhop, first key (Super+G):$beta_con,$gamma_con:$alpha_con:g" \
  "winhop, second key (Super+I O):$alpha_con,$gamma_con:$beta_con:i,o" >>"$samples" ||
  fail "the switch measure failed"
winhop_stop

# A plain key into alpha, blocks with winhop and without in turn.
focus "$alpha_con"
for ((b = 0; b < 2 * blocks; b++)); do
  if (((b + b / 2) % 2)); then
    winhop_start
    focus "$alpha_con"
    "$tool" keys --samples 60 "winhop running" "$HARNESS_DIR/alpha.out" 53 x >>"$samples" || fail "the key measure failed"
    winhop_stop
  else
    "$tool" keys --samples 60 "not running" "$HARNESS_DIR/alpha.out" 53 x >>"$samples" || fail "the key measure failed"
  fi
done

echo
echo "winhop $(git -C "$root" describe --always --dirty 2>/dev/null) on $(sway --version), $(date -u '+%F %T UTC'), $(nproc) cores"
echo
bash "$root/bench/bench_table.sh" "$samples" | tee "$results/table.md"
echo
echo "winhop's own count at each exit (replies it waited for):"
grep 'replies awaited' "$results/winhop.err" | sed 's/^/  /'
echo "samples: $samples"
