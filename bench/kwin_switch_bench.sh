#!/usr/bin/env bash
# The KWin benchmark of winhop, on a private headless KWin: key -> the
# target window has the keyboard (the window's own word), for winhop's
# first key of a string, its second key of a two-key string, and a shortcut
# of KWin's own (a KWin script's Meta+Y activating the window: the floor),
# interleaved round by round, each from a third window. Prints the medians
# and the ratios to the floor and keeps every sample. It measures and judges
# nothing.
#
#   bench/kwin_switch_bench.sh [ROUNDS (default 150)] [RESULTS_DIR]
#
# The build is $WINHOP_BUILD (default build/). KWin checks permissions as on
# a desktop, and winhop is granted its Wayland window management as its
# installed desktop file grants it; ACTIVATION=bus leaves the grant out, and
# winhop activates over the bus instead.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-150}
results=${2:-${WINHOP_BUILD:-$root/build}/bench-results/kwin-$(date -u +%Y%m%dT%H%M%SZ)}
. "$root/tests/kwin/kwin_harness.sh"
[ -x "$(build_dir)/winhop" ] || skip "winhop was not built"
mkdir -p "$results"
samples=$results/samples.tsv
printf 'path\tround\tmicroseconds\n' >"$samples"
case ${ACTIVATION:-wayland} in
  wayland) kwin_start --permission-checks --grant "$(build_dir)/winhop=org_kde_plasma_window_management" ;;
  bus) kwin_start --permission-checks ;;
  *) fail "ACTIVATION is wayland or bus, not $ACTIVATION" ;;
esac
kwin_input_start
for name in gamma beta alpha; do kwin_window "$name" --color '#202020'; done

# The floor: KWin's own shortcut, taken before winhop starts.
cat >"$HARNESS_DIR/own-shortcut.js" <<'JS'
var target = null;
var all = workspace.clientList();
for (var i = 0; i < all.length; ++i) if (all[i].caption == "alpha") target = all[i];
registerShortcut("winhop-bench-alpha", "winhop bench: alpha", "Meta+Y",
                 function () { workspace.activeClient = target; });
JS
qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript "$HARNESS_DIR/own-shortcut.js" bench >/dev/null
qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null

"$(build_dir)/winhop" --verbose --ready-fd 5 5>"$HARNESS_DIR/winhop.ready" >"$results/winhop.out" 2>"$results/winhop.err" &
WINHOP_PID=$!
harness_track "$WINHOP_PID"
harness_try grep -q '^ready' "$HARNESS_DIR/winhop.ready" || fail "winhop never got ready: $(tail -n 5 "$results/winhop.err")"
grep -q 'Super+Y' "$results/winhop.err" || fail "KWin's own Meta+Y was not kept from winhop"
said() { grep -c -- "$1" "$results/winhop.err"; }
said_more() { [ "$(said "$2")" -gt "$1" ]; }
bind() {  # WINDOW KEY...
  local window=$1 label n k steps=("down Super_L" "down Shift_L"); shift
  label=$(printf '%s' "$@" | tr a-z A-Z)
  n=$(said "bound \"$label\"")
  kwin_focus "$window"
  for k in "$@"; do steps+=("tap $k"); done
  kwin_keys "${steps[@]}" "up Shift_L" "up Super_L"
  harness_wait "winhop to bind $label" said_more "$n" "bound \"$label\""
}
bind alpha g
bind gamma i o
bind beta b

away() {  # to beta through winhop, untimed; a switch that did not arrive is counted
  kwin_keys "down Super_L" "tap b" "up Super_L"
  HARNESS_TIMEOUT=2 harness_try window_active beta && return
  printf 'away\t%s\tlost\n' "$round" >>"$samples"
  kwin_focus beta
}
timed() {  # PATH ROUND KEY WINDOW
  local line
  kwin_input timed "$3" "$HARNESS_DIR/$4.out" active
  read -r -t 10 -u "${KWIN_INPUT[0]}" line || fail "kwin_fake_input did not answer"
  case $line in
    took*) printf '%s\t%s\t%s\n' "$1" "$2" "${line#took }" >>"$samples" ;;
    *) printf '%s\t%s\ttimeout\n' "$1" "$2" >>"$samples" ;;
  esac
  kwin_keys "up $3"
}
for ((round = 1; round <= rounds; round++)); do
  away
  kwin_keys "down Super_L"
  timed kwin-own "$round" y alpha
  kwin_keys "up Super_L"
  away
  kwin_keys "down Super_L"
  timed winhop-first "$round" g alpha
  kwin_keys "up Super_L"
  away
  kwin_keys "down Super_L" "tap i"
  timed winhop-second "$round" o gamma
  kwin_keys "up Super_L"
done

"$(build_dir)/winhopctl" quit >/dev/null 2>&1 || kill -TERM "$WINHOP_PID"
wait "$WINHOP_PID" 2>/dev/null
grep -E 'activations sent|replies awaited' "$results/winhop.err" | tail -n1 >"$results/winhop-counts.txt"
awk -F'\t' '
  $1 == "away" { away++; next }
  NR > 1 && $3 != "timeout" { v[$1] = v[$1] " " $3; n[$1]++ }
  NR > 1 && $3 == "timeout" { lost[$1]++ }
  function median(list,    a, k, i, j, t) {
    k = split(list, a, " ")
    for (i = 2; i <= k; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  END {
    floor = median(v["kwin-own"])
    printf "%-14s %8s %12s %8s %8s\n", "path", "samples", "median (ms)", "ratio", "timeouts"
    split("kwin-own winhop-first winhop-second", order, " ")
    for (i = 1; i <= 3; i++) {
      p = order[i]; m = median(v[p])
      printf "%-14s %8d %12.2f %8.2f %8d\n", p, n[p], m / 1000, floor ? m / floor : 0, lost[p]
    }
    printf "untimed switches to the third window that did not arrive: %d\n", away
  }' "$samples" | tee "$results/table.txt"
echo "samples: $samples"
