#!/usr/bin/env bash
# One browser's part of the browser-tab benchmark, on a private headless
# desktop with accessibility on (tests/browser/browser_harness.sh) and a
# browser holding 50 tabs. Appends "sample" and "baseline" lines to OUT;
# bench/tab_bench.sh runs it and prints the table. It measures and judges
# nothing.
#
#   bench/tab_bench_browser.sh firefox|chromium OUT [ROUNDS (100)]
#
# - key → tab selected and window active: Super+A (bound to "Tab 2") from
#   another window and from the browser's own, against the browser's own
#   keys (Ctrl+PageDown, and Alt+2 in Firefox, Ctrl+2 in Chromium) from
#   "Tab 1", interleaved round by round;
# - the keyboard held by Super+Alt (the selected tab) against Super+Shift
#   (the window), both with the browser focused: from Super's press until
#   the keyboard is free (the overlay's lookup), and from the release of the
#   second modifier (the bind) until it is free, in alternating blocks.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1 out=$2 rounds=${3:-100}
. "$root/tests/browser/browser_harness.sh"
. "$root/tests/desktop/steps.sh"
tools=$(build_dir)/bench
SUPER=133 SHIFT=50 CONTROL=37 ALT=64 ESCAPE=9 KEY_A=38 KEY_B=56 KEY_X=53 KEY_1=10 KEY_2=11 NEXT=117

note() { echo "[$name $(date +%T)] $*" >&2; }
baseline() { printf 'baseline\t%s\t%s\n' "$1" "$2" >>"$out"; }
samples_from() { grep '^sample' >>"$out"; }
title_is() { xprop -id "$1" -notype _NET_WM_NAME | grep -q "= \"$2"; }

browser_require "$name"
browser_desktop_start
make_pages 50
if [ "$name" = firefox ]; then
  start_firefox "${PAGE_URLS[@]}"; window=$FIREFOX_WINDOW
  tab_mod=$ALT  # Firefox on Linux: Alt+N selects the N-th tab
else
  start_chromium "${PAGE_URLS[@]}"; window=$CHROMIUM_WINDOW
  tab_mod=$CONTROL
fi
start_client other --label Other --size 300x200; other=$CLIENT_WINDOW
start_winhop
echo "load average at the start ($name): $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores" >>"$out.load"

# Super+Alt+A on "Tab 2", once winhop's cache has the strip (50 pages load
# first): the overlay shows only over a tab.
activate "$window"
xdotool key --clearmodifiers "$([ "$tab_mod" = "$ALT" ] && echo alt || echo ctrl)+2"
harness_wait "$name to show Tab 2" title_is "$window" "Tab 2"
bound_a() { "$(build_dir)/winhopctl" list | cut -f1 | grep -qx A; }
bind_tab_a() {
  xdotool keydown super keydown alt
  harness_try overlay_viewable && xdotool key a
  xdotool keyup alt keyup super
  harness_wait "the overlay to go" overlay_hidden
  bound_a
}
HARNESS_TIMEOUT=120 harness_wait "winhop to bind $name's Tab 2 with Super+Alt" bind_tab_a
note "bound A to Tab 2 of 50"

m="key → tab selected and window active, $name, 50 tabs (ms)"
baseline "$m" "the browser's Ctrl+PageDown"
note "switch: $rounds rounds of 4 variants"
"$tools/tab_switch_latency" --rounds "$rounds" --measure "$m" "$window" "$other" "Tab 1" "Tab 2" \
  "$tab_mod:$KEY_1" \
  "winhop Super+A, from another window=other:$SUPER:$KEY_A" \
  "winhop Super+A, in the browser=browser:$SUPER:$KEY_A" \
  "the browser's Ctrl+PageDown=browser:$CONTROL:$NEXT" \
  "the browser's $([ "$tab_mod" = "$ALT" ] && echo Alt || echo Ctrl)+2=browser:$tab_mod:$KEY_2" | samples_from

# The browser focused on Tab 2; the probe key comes to key_arrival by its grab.
activate "$window"
xdotool key --clearmodifiers "$([ "$tab_mod" = "$ALT" ] && echo alt || echo ctrl)+2"
harness_wait "$name to show Tab 2" title_is "$window" "Tab 2"
held="keyboard held from Super's press until free, the target of the focused $name window (ms)"
bound="keyboard held by a bind, from the modifier's release until free, focused $name window (ms)"
baseline "$held" "Super+Shift: the window"
baseline "$bound" "Super+Shift: the window"
per=$((rounds / 4 + 1))
for block in 1 2 3 4; do
  note "held: block $block of 4, $per samples each way"
  for mod in "$ALT" "$SHIFT"; do
    variant=$([ "$mod" = "$ALT" ] && echo "Super+Alt: its selected tab" || echo "Super+Shift: the window")
    "$tools/key_arrival" --grab --samples "$per" --measure "$held" --variant "$variant" \
      +$SUPER +$mod +$ESCAPE -$ESCAPE -$mod -$SUPER +$KEY_X =$KEY_X -$KEY_X | samples_from
    "$tools/key_arrival" --grab --samples "$per" --measure "$bound" --variant "$variant" \
      +$SUPER +$mod +$KEY_B -$KEY_B t -$mod +$ESCAPE -$ESCAPE -$SUPER +$KEY_X =$KEY_X -$KEY_X | samples_from
  done
done
echo "load average at the end ($name): $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out.load"
