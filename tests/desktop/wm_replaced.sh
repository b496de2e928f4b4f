#!/usr/bin/env bash
# The window manager dies and another takes over while winhop runs: winhop
# reads the desktop again, its bindings still name their windows, and it
# switches under the new window manager.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_winhop
activate "$one"; bind_focused a
activate "$two"; bind_focused b
check=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')

kill -TERM "$(pgrep -n -P $$ -x openbox)"
no_wm() { ! xwininfo -id "$check" >/dev/null 2>&1; }
harness_wait "openbox to go" no_wm
hold_super_and_type a; release_super
winhop_alive || fail "winhop died with the window manager"
pass "winhop outlives its window manager"

harness_spawn openbox2 openbox --config-file "$HARNESS_SOURCE/openbox-rc.xml"
# The new one may be given the same window ID for its check window.
new_wm() { local now; now=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}'); xwininfo -id "$now" >/dev/null 2>&1; }
harness_wait "a new window manager" new_wm
harness_wait "the windows to be managed again" in_client_list "$one"
activate "$two"
hold_super_and_type a; release_super; wait_active "$one"
hold_super_and_type b; release_super; wait_active "$two"
winhop_alive || fail "winhop died"
pass "A and B switch under the new window manager"
