#!/usr/bin/env bash
# Killed outright, winhop leaves no frozen keyboard behind: the server drops
# its grabs, and every key, with Super or without, reaches the focused client.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client log --label Logger
start_winhop

hold_super_and_type a
kill -KILL "$WINHOP_PID"
{ wait "$WINHOP_PID"; } 2>/dev/null
# The server lets go of a client's grabs when it sees the connection close,
# and destroys its windows then too.
no_overlay() { [ -z "$(overlay_window)" ]; }
harness_wait "the server to drop winhop" no_overlay
xdotool key b
release_super
xdotool key a c
harness_wait "c to reach the client" key_arrived 54
[ "$(keys_logged log 56)" = 1 ] || fail "b typed under Super after the kill was lost"
[ "$(keys_logged log 38)" = 1 ] || fail "a after the kill was lost (or the first a leaked)"
pass "every key after the kill reached the client"
