#!/usr/bin/env bash
# A flood of companion commands never holds the keyboard: winhop serves the
# X input before each command. Super+X, typed again and again while 10,000
# "see" commands arrive, is answered within 500 ms every time.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

probe="$(build_dir)/tests/desktop/x_probe"
start_client log --label Logger; log=$CLIENT_WINDOW
start_winhop
activate "$log"; bind_focused a

harness_spawn flood "$(build_dir)/tests/desktop/bus_flood" 10000 see
flood=$HARNESS_PID
worst=0 tries=0
# Super (133), X (53), from the first command on until the flood is served.
while ((tries < 5)) || kill -0 "$flood" 2>/dev/null; do
  took=$("$probe" held 133 53) || fail "the keyboard stayed held"
  worst=$(awk -v a="$worst" -v b="$took" 'BEGIN { print (b > a) ? b : a }')
  tries=$((tries + 1))
  ((tries < 2000)) || break
done
grep -q sent "$HARNESS_DIR/flood.out" || fail "the flood was not sent: $(cat "$HARNESS_DIR/flood.err")"
awk -v w="$worst" 'BEGIN { exit !(w < 500) }' || fail "a key was held $worst ms during the flood"
pass "$tries keys during the flood, the longest held $worst ms"

hold_super_and_type a; release_super; wait_active "$log"
winhop_alive || fail "winhop died"
pass "Super+A still switches"
