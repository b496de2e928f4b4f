#!/usr/bin/env bash
# The keys winhop grabs for a hold of Super are its own while Super is down,
# and free again for other programs once it has been let go a while (winhop
# keeps them a moment for the next press): a chord asked for under the hold
# is refused, and granted soon after the release.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_winhop
activate "$two"; bind_focused a
activate "$one"

# Another program asks for Super+V (X keycode 55, Super is Mod4); it says
# whether the server granted it, and goes.
asks_for_super_v() {
  : >"$HARNESS_DIR/probe.out"
  "$(build_dir)/tests/desktop/key_holder" chord 55 0x40 >"$HARNESS_DIR/probe.out" 2>&1 &
  local pid=$!
  harness_wait "the server's answer to Super+V" grep -q '^grabbed\|^refused' "$HARNESS_DIR/probe.out"
  kill "$pid"; wait "$pid" 2>/dev/null
  grep -q "^$1" "$HARNESS_DIR/probe.out"
}

# Once Super+A has switched, winhop has made its grabs for this hold.
xdotool keydown super key a
wait_active "$two"
asks_for_super_v refused || fail "Super+V was free while Super was held"
pass "Super+V is winhop's while Super is held"

release_super
harness_wait "winhop to let go of Super+V" asks_for_super_v grabbed
winhop_alive || fail "winhop died"
pass "Super+V is free again after the release"
