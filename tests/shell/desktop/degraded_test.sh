#!/usr/bin/env bash
# The desktop lacks what the shell would use, and the program goes on: no
# tray (the icon waits for one, the show-icon chord does nothing more, the
# channel still works; tray_late_test.sh has the tray come), and no session
# bus (the icon and menu still work).
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/ui.sh"

shell_desktop_start
app=$(basename "$SHELL_PROBE")

# No tray: trayer is not running.
probe_start
m=$(probe_mark)
probe_tell show-icon
lines_since "$m" | grep -q "^icon" && fail "the show-icon chord changed the waiting icon"
"$WINHOPCTL" keyboard no || fail "winhopctl failed"
wait_until 10 said_since "$m" "keyboard off" || fail "the channel is closed without a tray"
"$WINHOPCTL" quit
wait_until 10 process_ended "$probe_pid" || fail "quit did not end the program"

# No session bus: the address leads nowhere.
desktop_tray
real_bus=$DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=unix:path=$session_dir/no-bus probe_start
wait_until 10 has_tray_icon "$app" || fail "no icon without a bus"
out=$(DBUS_SESSION_BUS_ADDRESS=unix:path=$session_dir/no-bus "$WINHOPCTL" see 2>&1)
code=$?
[ "$code" = 1 ] || fail "winhopctl without a bus exited $code"
[ "$(wc -l <<<"$out")" = 1 ] && [[ $out == winhopctl:* ]] || fail "winhopctl without a bus said: $out"
DBUS_SESSION_BUS_ADDRESS=$real_bus "$WINHOPCTL" quit
kill -0 "$probe_pid" || fail "the program ended without a bus"
choose_from_tray_menu "$app" 3
wait_until 10 process_ended "$probe_pid" || fail "Quit did not end the program"
echo "PASS"
