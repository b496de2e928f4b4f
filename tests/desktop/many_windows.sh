#!/usr/bin/env bash
# With 2,000 managed windows the keyboard is held no longer than with one:
# winhop answers a grabbed key from its mirror of the desktop, never from
# questions to the server. Measured as a person binds: Super and Control
# held, the overlay up over the window under the pointer, then U; the time
# from the key to its answer, the median of a few tries, against the same
# figure in the same test before the windows came; and, counted by winhop
# itself, no reply awaited while a key was held.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

probe="$(build_dir)/tests/desktop/x_probe"
start_client under --label Under --size 600x400; under=$CLIENT_WINDOW
start_winhop --verbose
read -r x y w h <<<"$(window_geometry "$under")"
xdotool mousemove $((x + w / 2)) $((y + h / 2))

# Super (133), Control (37), U (30).
held_median() {
  local i
  for i in 1 2 3 4 5 6 7; do
    xdotool keydown super keydown ctrl
    harness_wait "the overlay" overlay_viewable
    "$probe" held --down 133 37 30 || fail "the keyboard stayed held"
    harness_wait "the overlay to go" overlay_hidden
  done | sort -n | sed -n 4p
}
alone=$(held_median)
pass "held ${alone} ms with one window"

harness_spawn many "$probe" windows 2000
HARNESS_TIMEOUT=120 harness_wait "2,000 windows to be managed" grep -q ready "$HARNESS_DIR/many.out"
activate "$under"
xdotool mousemove $((x + w / 2)) $((y + h / 2))
crowded=$(held_median)
pass "held ${crowded} ms with 2,000 windows more"
# Generous, for a machine busy with other desktops: a question to the server
# per window held it 50-90 ms, while the server's own extra work over
# 2,000 windows, with no such question, can reach a few ms under that load.
# The benchmark has the real figures.
awk -v a="$alone" -v c="$crowded" 'BEGIN { exit !(c <= 5 * a + 20) }' ||
  fail "the keyboard is held ${crowded} ms with 2,000 windows, ${alone} ms without"
hold_super_and_type u; release_super; wait_active "$under"
winhop_alive || fail "winhop died"
pass "Super+U still switches"

counts=$(quit_winhop_for_counts) || fail "winhopctl quit failed"
[ -n "$counts" ] || fail "winhop said no count of the replies it awaited"
[[ $counts == *"while a key was held: 0" ]] || fail "winhop waited on the server while a key was held: $counts"
pass "$counts"
