#!/usr/bin/env bash
# A whole Xfce session (xfce4-session with xfwm4, xfsettingsd and
# xfce4-notifyd), started once for several checks, with winhop started before
# the panel, as an autostarted winhop may be: winhop says there is no tray; a
# second copy's alert is a notification of xfce4-notifyd, not a box to
# answer; the panel comes and winhop's icon is in its tray (read from a
# screenshot); the overlay covers a window of the session; the panel ends
# and starts again, and the icon with it.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
for program in xfce4-session xfce4-panel xfwm4 xfsettingsd; do
  command -v "$program" >/dev/null || skip "$program is not installed (scripts/packages/session.txt)"
done
[ -x /usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd ] || command -v xfce4-notifyd >/dev/null ||
  [ -n "$(ls /usr/lib/*/xfce4/notifyd/xfce4-notifyd 2>/dev/null)" ] || skip "xfce4-notifyd is not installed"
started=$SECONDS
desktop_start --no-wm
# The session's files stay in the test's folder.
export HOME="$HARNESS_DIR/home" XDG_CACHE_HOME="$HARNESS_DIR/cache" XDG_DATA_HOME="$HARNESS_DIR/data"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
mkdir -p "$channels" "$XDG_CONFIG_HOME/autostart"
cp "$here/xfce/xfce4-session.xml" "$here/xfce/xfce4-panel.xml" "$channels/"
# Of what the machine starts with a session, only the notification service.
for entry in /etc/xdg/autostart/*.desktop; do
  [ -e "$entry" ] || continue
  [ "$(basename "$entry")" = xfce4-notifyd.desktop ] && continue
  printf '[Desktop Entry]\nHidden=true\n' >"$XDG_CONFIG_HOME/autostart/$(basename "$entry")"
done

harness_spawn session xfce4-session
harness_wait "xfwm4 to manage the screen" wm_running
harness_wait "xfwm4 to manage a window" "$(build_dir)/tests/desktop/x_probe" manages 500
notifier_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true'
}
harness_wait "xfce4-notifyd on the bus" notifier_up
pass "the session is up after $((SECONDS - started)) s"

start_client one --label One --colour '#2f6f3f' --size 520x360; one=$CLIENT_WINDOW
start_winhop
[ "$(grep -c 'no system tray' "$HARNESS_DIR/winhop.err")" = 1 ] || fail "winhop did not say once that there is no tray"
pass "no tray yet: said once"

# A second copy: its alert is xfce4-notifyd's bubble, and it ends by itself.
"$(build_dir)/winhop" >/dev/null 2>"$HARNESS_DIR/second.err" &
second=$!
harness_track "$second"
harness_wait "the second winhop to end without an answer" bash -c "! kill -0 $second 2>/dev/null"
bubble() { xdotool search --onlyvisible --class '^xfce4-notifyd$' 2>/dev/null | head -n1; }
bubble_shown() { [ -n "$(bubble)" ]; }
harness_wait "xfce4-notifyd's bubble" bubble_shown
xdotool search --name '^winhop is currently running\.$' >/dev/null 2>&1 && fail "a box came with the notification"
pass "already running: a notification of the desktop's own"

# The panel comes: the icon in its tray, seen on the screen.
shot="$HARNESS_DIR/panel.png"
# Pixels of the icon's blue in the panel's strip along the top.
icon_pixels() {
  convert "$shot" -crop 1280x40+0+0 +repage -fuzz 8% -fill black +opaque 'rgb(43,108,176)' \
    -fill white -opaque 'rgb(43,108,176)' -format '%[fx:int(mean*w*h+0.5)]' info:
}
icon_on_screen() { screenshot "$shot" && (($(icon_pixels) >= 100)); }
icon_off_screen() { screenshot "$shot" && (($(icon_pixels) < 10)); }
icon_off_screen || fail "the icon's blue is on the screen before the panel: $(icon_pixels) pixels"
panel_up() {
  harness_spawn panel xfce4-panel
  panel=$HARNESS_PID
  harness_wait "the panel's tray" tray_running
}
panel_up
harness_wait "winhop's icon in the panel ($(icon_pixels 2>/dev/null) pixels of its blue)" icon_on_screen
pass "the panel came after winhop and the icon is in its tray ($(icon_pixels) pixels of its blue)"

# The overlay over a window of the session.
activate "$one"
xdotool keydown super keydown shift
harness_wait "the overlay" overlay_viewable
covers() {
  local ox oy ow oh fx fy fw fh
  read -r ox oy ow oh <<<"$(overlay_geometry)"
  read -r fx fy fw fh <<<"$(frame_geometry "$one")"
  ((ox <= fx && oy <= fy && ox + ow >= fx + fw && oy + oh >= fy + fh)) &&
    ((fx - ox <= 8 && fy - oy <= 8 && ox + ow - fx - fw <= 8 && oy + oh - fy - fh <= 8))
}
harness_wait "the overlay over the frame $(frame_geometry "$one") (it is at $(overlay_geometry))" covers
xdotool keyup shift keyup super
harness_wait "the overlay to go" overlay_hidden
pass "the overlay covers the focused window"

# The panel ends (the icon goes with it) and starts again (the icon comes).
kill "$panel"
harness_wait "the panel to end" bash -c "! kill -0 $panel 2>/dev/null"
harness_wait "the icon to leave the screen" icon_off_screen
panel_up
harness_wait "winhop's icon in the panel started again" icon_on_screen
[ "$(grep -c 'no system tray' "$HARNESS_DIR/winhop.err")" = 1 ] || fail "the missing tray was said again"
winhop_alive || fail "winhop died"
pass "the panel started again and the icon came back; $((SECONDS - started)) s in all"
