#!/usr/bin/env bash
# The real program ($WINHOP) on the private desktop, read back from the X
# server only: its icon, the show-icon chord (Super + Control + Alt, Super
# standing for fn) bringing it back after "Hide Icon", a second instance
# refused with its alert while the first keeps working, "Quit", and the
# program copied under X.prefPane/Contents/Resources/ showing no icon while
# its channel works.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/ui.sh"

shell_desktop_start
desktop_tray
command -v xmessage >/dev/null || fail "xmessage is not installed (x11-utils)"
app=winhop

# A focused window for the overlay to cover.
xmessage -name other_app "another application" &
track $!
wait_until 10 bash -c '[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = other_app ]' ||
  fail "the other application did not get the focus"

# A visible window of process $1 other than its tray icon: the overlay.
shows_overlay_of() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [ "$w" = "$(tray_icon "$app" 2>/dev/null)" ] || return 0
  done
  return 1
}
# winhopctl see, until the overlay of process $1 shows.
channel_answers() { "$WINHOPCTL" see >/dev/null 2>&1 && shows_overlay_of "$1"; }
chord() { xdotool keydown super keydown ctrl keydown alt keyup alt keyup ctrl keyup super; }

"$WINHOP" >"$session_dir/winhop.out" 2>&1 &
first=$!
track $first
wait_until 10 has_tray_icon "$app" || fail "no icon in the tray after start-up"

choose_from_tray_menu "$app" 1
wait_until 10 shows_window "Show Icon" || fail "no \"Show Icon\" alert"
has_no_tray_icon "$app" || fail "the icon is still in the tray while the alert shows"
press_ok "Show Icon"
chord
wait_until 10 has_tray_icon "$app" || fail "the show-icon chord did not bring the icon back"
shows_no_window "Show Icon" || fail "an alert came with the icon"

# A second instance: its alert, then it ends; the first is untouched.
"$WINHOP" >"$session_dir/second.out" 2>&1 &
second=$!
track $second
wait_until 10 shows_window "winhop is currently running." || fail "no alert from the second instance"
press_ok "winhop is currently running."
wait_until 10 process_ended "$second" || fail "the second instance did not end"
kill -0 "$first" || fail "the first instance ended"
[ "$(xwininfo -tree -id "$(xdotool search --classname '^panel$' | head -n1)" | grep -c '("winhop"')" = 1 ] ||
  fail "not exactly one icon"
wait_until 10 channel_answers "$first" || fail "the first instance no longer answers its channel"

choose_from_tray_menu "$app" 3
wait_until 10 process_ended "$first" || fail "Quit did not end the program"
has_no_tray_icon "$app" || fail "the icon outlived the program"

# Inside the companion's preference pane.
pane=$session_dir/Glidera.prefPane/Contents/Resources
mkdir -p "$pane"
cp "$WINHOP" "$pane/winhop"
[ -d "$(dirname "$WINHOP")/share" ] && cp -r "$(dirname "$WINHOP")/share" "$pane/"
"$pane/winhop" >"$session_dir/pane.out" 2>&1 &
inside=$!
track $inside
wait_until 10 channel_answers "$inside" || fail "the program in the pane does not answer its channel"
chord
"$WINHOPCTL" see
has_no_tray_icon "$app" || fail "an icon shows from inside the pane"
"$WINHOPCTL" quit
wait_until 10 process_ended "$inside" || fail "quit did not end the program in the pane"
echo "PASS"
