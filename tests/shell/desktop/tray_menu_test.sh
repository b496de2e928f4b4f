#!/usr/bin/env bash
# The status icon and its menu, driven through trayer with real clicks and
# keys: "Hide Icon" with its alert, the icon coming back, "About winhop"
# above the others without taking the focus, its link, and "Quit".
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/ui.sh"

shell_desktop_start
desktop_tray
mkdir "$session_dir/bin"
# The desktop's URL handler, as the link would reach a browser.
printf '#!/bin/sh\necho "$1" >> "%s/opened"\n' "$session_dir" >"$session_dir/bin/xdg-open"
chmod +x "$session_dir/bin/xdg-open"
export PATH=$session_dir/bin:$PATH

probe_start
app=$(basename "$SHELL_PROBE")
wait_until 10 has_tray_icon "$app" || fail "no icon in the tray after start-up"
said "icon shown" || fail "the program does not hold its icon"

# Hide Icon: the icon goes first, then the alert tells how to bring it back.
choose_from_tray_menu "$app" 1
wait_until 10 shows_window "Show Icon" || fail "no \"Show Icon\" alert"
has_no_tray_icon "$app" || fail "the icon is still in the tray while the alert shows"
press_ok "Show Icon"
said "icon hidden" || fail "the program still holds an icon"

# The show-icon chord's work puts it back, with its menu, and no alert.
probe_tell show-icon
wait_until 10 has_tray_icon "$app" || fail "the icon did not come back"
shows_no_window "Show Icon" || fail "an alert came with the icon"

# About winhop, while another application has the focus.
xmessage -name other_app "another application" &
track $!
wait_until 10 bash -c '[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = other_app ]' ||
  fail "the other application did not get the focus"
other=$(xdotool getactivewindow)
choose_from_tray_menu "$app" 2
wait_until 10 shows_window "About winhop" || fail "no About window"
about=$(window_named "About winhop")
xprop -id "$about" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the About window is not kept above"
[ "$(xdotool getactivewindow)" = "$other" ] || fail "showing About took the focus"
# Showing it again keeps one window.
choose_from_tray_menu "$app" 2
[ "$(xdotool search --onlyvisible --name '^About winhop$' | wc -l)" = 1 ] || fail "two About windows"

# The link field fills the bottom of the window. Under load the click can
# land while the menu shown a moment ago is still closing; a person would
# click again, and so do we.
link_opened() { grep -qx "https://www.glidera.net/winhop" "$session_dir/opened"; }
for attempt in 1 2 3; do
  click_window "$about" 1 0.3 0.9
  wait_until 5 link_opened && break
done
link_opened || fail "the link did not open the product page"

# Quit ends the process.
choose_from_tray_menu "$app" 3
wait_until 10 process_ended "$probe_pid" || fail "Quit did not end the program"
wait "$probe_pid"; code=$?
[ "$code" = 0 ] || fail "the program ended with $code"
has_no_tray_icon "$app" || fail "the icon outlived the program"
echo "PASS"
