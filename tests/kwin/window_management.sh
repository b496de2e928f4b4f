#!/usr/bin/env bash
# On a KWin that checks permissions as a desktop does, winhop granted KWin's
# Wayland window management by a desktop file (as the one it is installed
# with does; tests/install checks that file) activates windows through it;
# without the grant it says so and activates over the bus. A switch works
# both ways.
set -u
. "$(dirname "$0")/kwin_harness.sh"
kwin_require
[ -x "$(build_dir)/winhop" ] || skip "winhop was not built"
kwin_start --permission-checks --grant "$(build_dir)/winhop=org_kde_plasma_window_management"
kwin_input_start
kwin_window beta --color '#202020'
kwin_window alpha --color '#202020'

winhop_quit() {
  "$(build_dir)/winhopctl" quit >/dev/null || fail "winhopctl quit failed"
  harness_wait "winhop to quit" eval '! kill -0 "$WINHOP_PID" 2>/dev/null'
}
over_the_bus() { grep -q 'grants winhop no Wayland window management' "$HARNESS_DIR/winhop.err"; }
wait_active() { harness_wait "$1 to have the keyboard" window_active "$1"; }
# Binds alpha to G from alpha, then switches to it from beta.
bind_and_switch() {
  kwin_focus alpha
  kwin_keys "down Super_L" "down Shift_L" "tap g" "up Shift_L" "up Super_L"
  harness_wait 'winhop to bind "G"' grep -q 'bound "G"' "$HARNESS_DIR/winhop.err"
  kwin_focus beta
  kwin_keys "down Super_L" "tap g" "up Super_L"
  wait_active alpha
}

winhop_start
over_the_bus && fail "winhop, granted window management, did not use it: $(grep -m1 'grants winhop' "$HARNESS_DIR/winhop.err")"
bind_and_switch
pass "granted by a desktop file, winhop activates through KWin's window management"
winhop_quit

# The same program at a path no desktop file names.
cp "$(build_dir)/winhop" "$HARNESS_DIR/bin/winhop"
winhop_start "$HARNESS_DIR/bin/winhop"
over_the_bus || fail "without the grant winhop did not say that it activates over the bus"
bind_and_switch
pass "without the grant, winhop says so and activates over the bus"
