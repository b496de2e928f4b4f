#!/usr/bin/env bash
# A tray that comes late, goes and comes back: the program started with no
# tray holds its icon, says once on stderr that there is none, and shows the
# icon, with a working menu, whenever a tray appears, however often it went
# away, and after it came and went in quick succession.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/ui.sh"

shell_desktop_start
app=$(basename "$SHELL_PROBE")
no_tray_lines() { grep -c 'no system tray' "$session_dir/probe.err"; }

probe_start
said "icon shown" || fail "the program dropped its icon for want of a tray"
[ "$(no_tray_lines)" = 1 ] || fail "not one line about the missing tray: $(cat "$session_dir/probe.err")"
grep 'no system tray' "$session_dir/probe.err" | grep -q 'winhopctl quit' ||
  fail "the line does not say how to quit: $(cat "$session_dir/probe.err")"
# The show-icon chord while there is none adds nothing and says nothing more.
probe_tell show-icon

trayer_pid=
tray_up() { desktop_tray; trayer_pid=$HARNESS_PID; }
tray_down() {
  kill "$trayer_pid"
  wait_until 10 process_ended "$trayer_pid" || fail "trayer did not end"
}

tray_up
wait_until 10 has_tray_icon "$app" || fail "no icon once the tray came"
for round in 1 2 3; do
  tray_down
  tray_up
  wait_until 10 has_tray_icon "$app" || fail "no icon when the tray came back (round $round)"
done
# Gone and back at once, three times over, before the icon could settle.
for round in 1 2 3; do
  tray_down
  tray_up
done
wait_until 10 has_tray_icon "$app" || fail "no icon after the tray came and went quickly"
[ "$(xwininfo -tree -id "$(xdotool search --classname '^panel$' | head -n1)" | grep -c "(\"$app\"")" = 1 ] ||
  fail "not exactly one icon"
[ "$(no_tray_lines)" = 1 ] || fail "the missing tray was said again: $(cat "$session_dir/probe.err")"

# The icon that came late has the program's menu: Quit ends it.
choose_from_tray_menu "$app" 3
wait_until 10 process_ended "$probe_pid" || fail "Quit did not end the program"
echo "PASS"
