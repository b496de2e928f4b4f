# The window managers the desktop tests can run, each with the configuration
# Debian installs for it: how to start it, what says it manages the screen,
# and one of its own Super shortcuts whose effect a test can read back.
# Sourced by harness.sh; desktop_start --wm NAME calls wm_start NAME.
#
# wm_define_NAME sets
#   WM_PROGRAM    the binary that must be installed
#   WM_COMMAND    the command line (array), run with HOME in a fresh folder so
#                 that first-run files land there and nothing asks
#   WM_READY      a command that succeeds once it manages the screen
#   WM_SUPER_KEYS    xdotool keys of a stock Super shortcut (empty: none)
#   WM_SUPER_EFFECT  a command that succeeds once the shortcut has acted;
#                 $WM_SUPER_CLIENT is the focused client when it was typed
#   WM_SUPER_NONE    why there is no such shortcut to try
#   WM_SUPER_CHORD   "KEYCODE MODMASK" of that shortcut: it is ready once
#                 its window manager holds it ("xi2 KEYCODE MODMASK": held
#                 through XInput 2, as mutter holds its keys)
#   WM_KEYS       the five letters the matrix's key strings are made of,
#                 none of them one the window manager holds under Super
#                 (default: a b v z q)
#   WM_PROBE      empty when the harness must not try a window of its own
#                 before the tests start (it does by default)
# and may define wm_prepare, run before it starts, and wm_started, run once
# it manages the screen.

WINDOW_MANAGERS=(openbox i3 xfwm4 fluxbox icewm metacity marco awesome herbstluftwm bspwm jwm fvwm
  spectrwm wmaker dwm gnome_shell gnome_shell_no_overlay_key kwin)

wm_define_openbox() {
  WM_PROGRAM=openbox WM_COMMAND=(openbox)  # /etc/xdg/openbox/rc.xml: four desktops
  WM_SUPER_KEYS=super+F2 WM_SUPER_EFFECT="current_desktop_is 1" WM_SUPER_CHORD="68 0x40"
}
wm_define_i3() {
  WM_PROGRAM=i3 WM_COMMAND=(i3)
  WM_SUPER_NONE="/etc/i3/config binds Alt (Mod1), not Super"
}
# /etc/i3/config ends in "exec i3-config-wizard", whose window takes the
# keyboard until answered; it stays away once the user has a configuration:
# the stock one, copied where i3 looks first.
wm_prepare_i3() {
  mkdir -p "$XDG_CONFIG_HOME/i3"
  cp /etc/i3/config "$XDG_CONFIG_HOME/i3/config"
}
wm_define_xfwm4() {
  # Its shortcuts come from xfconfd, which the session bus starts on demand.
  WM_PROGRAM=xfwm4 WM_COMMAND=(xfwm4)
  WM_SUPER_KEYS=super+KP_Left WM_SUPER_EFFECT="client_moved" WM_SUPER_CHORD="83 0x40"
}
wm_define_fluxbox() {
  WM_PROGRAM=fluxbox WM_COMMAND=(fluxbox)  # copies /etc/X11/fluxbox/keys into ~/.fluxbox
  WM_SUPER_KEYS=super+F2 WM_SUPER_EFFECT="client_on_desktop 1" WM_SUPER_CHORD="68 0x40"
}
wm_define_icewm() {
  WM_PROGRAM=icewm WM_COMMAND=(icewm)
  WM_SUPER_NONE="its stock Super keys (Super+P, Super+KP_Add) start programs that change nothing a test can read"
}
wm_define_metacity() {
  WM_PROGRAM=metacity WM_COMMAND=(metacity)
  # (Typed twice, it goes on to the next workspace.)
  WM_SUPER_KEYS=super+Next WM_SUPER_EFFECT="current_desktop_not 0" WM_SUPER_CHORD="117 0x40"
}
wm_define_marco() {
  WM_PROGRAM=marco WM_COMMAND=(marco)
  WM_SUPER_NONE="org.mate.Marco binds no Super key"
}
wm_define_awesome() {
  WM_PROGRAM=awesome WM_COMMAND=(awesome)  # /etc/xdg/awesome/rc.lua, modkey Mod4
  WM_SUPER_KEYS=super+2 WM_SUPER_EFFECT="current_desktop_is 1" WM_SUPER_CHORD="11 0x40"
}
wm_define_herbstluftwm() {
  WM_PROGRAM=herbstluftwm WM_COMMAND=(herbstluftwm)  # runs /etc/xdg/herbstluftwm/autostart
  WM_SUPER_NONE="its stock autostart binds Alt (Mod=Mod1), not Super"
}
wm_define_bspwm() {
  # bspwm runs bspwmrc and leaves the keys to sxhkd. The example bspwmrc
  # starts sxhkd unless one runs anywhere ("pgrep -x sxhkd"), which would find
  # another desktop's: the harness starts this desktop's sxhkd itself.
  WM_PROGRAM=bspwm WM_COMMAND=(bspwm)
  WM_READY="wm_running && desktops_are 10"
  WM_KEYS=(a e v z q)  # sxhkdrc: super + b focuses the brother node
  WM_SUPER_KEYS=super+2 WM_SUPER_EFFECT="current_desktop_is 1" WM_SUPER_CHORD="11 0x40"
}
wm_prepare_bspwm() {
  local examples=/usr/share/doc/bspwm/examples
  mkdir -p "$XDG_CONFIG_HOME/bspwm" "$XDG_CONFIG_HOME/sxhkd"
  grep -v 'pgrep -x sxhkd' "$examples/bspwmrc" >"$XDG_CONFIG_HOME/bspwm/bspwmrc"
  chmod +x "$XDG_CONFIG_HOME/bspwm/bspwmrc"
  cp "$examples/sxhkdrc" "$XDG_CONFIG_HOME/sxhkd/sxhkdrc"
  command -v sxhkd >/dev/null || skip "sxhkd is not installed"
  HOME="$HARNESS_DIR/home" harness_spawn sxhkd sxhkd
}
wm_define_jwm() {
  WM_PROGRAM=jwm WM_COMMAND=(jwm)  # /etc/jwm/system.jwmrc
  WM_SUPER_NONE="/etc/jwm/system.jwmrc binds Alt, not Super"
}
wm_define_fvwm() {
  WM_PROGRAM=fvwm WM_COMMAND=(fvwm)
  WM_SUPER_NONE="its default configuration binds no Super key"
}
wm_define_spectrwm() {
  WM_PROGRAM=spectrwm WM_COMMAND=(spectrwm)  # /etc/spectrwm.conf: modkey Mod1
  WM_SUPER_NONE="/etc/spectrwm.conf binds Alt (modkey = Mod1), not Super"
}
wm_define_wmaker() {
  WM_PROGRAM=wmaker WM_COMMAND=(wmaker)
  # The harness's probe, a window mapped and destroyed at once, now and then
  # left it holding the server grabbed for good, every client after it
  # waiting (6 matrix runs in 75; none in 80 without the probe). The probe
  # is left out; the work area is the last thing it sets while starting.
  WM_READY="wm_running && root_has _NET_WORKAREA" WM_PROBE=
  WM_SUPER_NONE="its stock WindowMaker defaults bind no Super key"
}
wm_define_dwm() {
  WM_PROGRAM=dwm WM_COMMAND=(dwm)  # the dwm.default alternative: MODKEY Mod1
  WM_SUPER_NONE="dwm.default binds Alt (MODKEY Mod1Mask), not Super"
}

# GNOME Shell as the X11 session runs it (a window and compositing manager).
# It asks the system bus for logind, so it gets a private one of its own, and
# once it has started it opens the Activities overview, which holds the
# keyboard until it is closed again (the harness closes it). Super+Up maximizes the focused window (a chord mutter grabs
# on the window, not the root); the overlay key, Super_L alone, it holds
# through XInput 2 on the root.
wm_define_gnome_shell() {
  WM_PROGRAM=gnome-shell WM_COMMAND=(gnome-shell --x11 --replace)
  WM_READY="wm_running && gnome_shell_started"
  WM_KEYS=(e b d z q)  # Super+A shows the applications, Super+V the notifications
  WM_SUPER_KEYS=super+Up WM_SUPER_EFFECT="client_maximized" WM_SUPER_CHORD="xi2 133 0"
}
wm_prepare_gnome_shell() {
  command -v gsettings >/dev/null || skip "gsettings is not installed"
  dbus-daemon --session --nofork --address="unix:dir=$HARNESS_DIR/runtime" --print-address=4 \
    4>"$HARNESS_DIR/system-bus" >"$HARNESS_DIR/system-bus.out" 2>&1 &
  harness_track $!
  harness_wait "the private system bus" test -s "$HARNESS_DIR/system-bus"
  DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$HARNESS_DIR/system-bus")
  export DBUS_SYSTEM_BUS_ADDRESS
}
wm_started_gnome_shell() {
  harness_wait "the Activities overview" gnome_shell_overview_is true
  gnome_shell_overview false
  harness_wait "the Activities overview to close" gnome_shell_overview_is false
}
# The same, as a person has it after winhop's advice: no overlay key, and
# the Super layer winhop's. Its Super+Up is the desktop's own shortcut.
wm_define_gnome_shell_no_overlay_key() {
  wm_define_gnome_shell
  WM_SUPER_CHORD=
}
wm_prepare_gnome_shell_no_overlay_key() {
  wm_prepare_gnome_shell
  HOME="$HARNESS_DIR/home" gsettings set org.gnome.mutter overlay-key ''
}
wm_started_gnome_shell_no_overlay_key() { wm_started_gnome_shell; }
# KWin on X11 as Plasma runs it, its shortcuts registered with kglobalaccel
# (started by the session bus) some seconds after it says it runs: Meta+D
# shows the desktop.
wm_define_kwin() {
  WM_PROGRAM=kwin_x11 WM_COMMAND=(kwin_x11)
  WM_SUPER_KEYS=super+d WM_SUPER_EFFECT="showing_desktop" WM_SUPER_CHORD="40 0x40"
}

wm_define() {
  declare -F "wm_define_$1" >/dev/null || fail "no window manager called $1 (known: ${WINDOW_MANAGERS[*]})"
  WM_NAME=$1 WM_READY=wm_running WM_PROBE=1 WM_SUPER_KEYS= WM_SUPER_EFFECT= WM_SUPER_CHORD= WM_SUPER_NONE=
  WM_KEYS=(a b v z q)
  "wm_define_$1"
}

wm_start() {
  wm_define "$1"
  mkdir -p "$HARNESS_DIR/home"
  if declare -F "wm_prepare_$1" >/dev/null; then "wm_prepare_$1"; fi
  HOME="$HARNESS_DIR/home" harness_spawn "$1" "${WM_COMMAND[@]}"
  harness_wait "$1 to manage the screen" eval "$WM_READY"
  if declare -F "wm_started_$1" >/dev/null; then "wm_started_$1"; fi
  # Its keys are grabbed a moment after it says it runs.
  if [ -n "$WM_SUPER_CHORD" ] && ! harness_try key_held_by_other $WM_SUPER_CHORD; then
    fail "timed out waiting for $1 to hold $WM_SUPER_KEYS; $(wm_said "$1" sxhkd)"
  fi
}

# The last lines each of the programs NAME... wrote on stderr, for a failure.
wm_said() {
  local name said
  for name in "$@"; do
    [ -e "$HARNESS_DIR/$name.err" ] || continue
    said=$(tail -n 3 "$HARNESS_DIR/$name.err" | tr '\n' ' ')
    echo -n "$name said: ${said:-nothing}. "
  done
}

root_cardinal() { xprop -root -notype "$1" 2>/dev/null | awk -F' = ' 'NF == 2 {print $2}'; }
current_desktop_is() { [ "$(root_cardinal _NET_CURRENT_DESKTOP)" = "$1" ]; }
current_desktop_not() { local d; d=$(root_cardinal _NET_CURRENT_DESKTOP); [ -n "$d" ] && [ "$d" != "$1" ]; }
root_has() { xprop -root -notype "$1" 2>/dev/null | grep -q ' = \| # '; }
desktops_are() { [ "$(root_cardinal _NET_NUMBER_OF_DESKTOPS)" = "$1" ]; }
client_on_desktop() { xprop -id "$WM_SUPER_CLIENT" -notype _NET_WM_DESKTOP 2>/dev/null | grep -q "= $1\$"; }
client_moved() { [ "$(window_geometry "$WM_SUPER_CLIENT")" != "$WM_SUPER_GEOMETRY" ]; }
key_held_by_other() { "$(build_dir)/tests/desktop/wm/key_held" "$@"; }
client_maximized() { xprop -id "$WM_SUPER_CLIENT" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
showing_desktop() { [ "$(root_cardinal _NET_SHOWING_DESKTOP)" = 1 ]; }

# GNOME Shell's own interface on the session bus.
gnome_shell_property() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties."$1" org.gnome.Shell "${@:2}" 2>/dev/null
}
# What it logs once it has started, just after it opened the overview.
gnome_shell_started() { grep -q '^GNOME Shell-Message: .*GNOME Shell started at' "$HARNESS_DIR/$WM_NAME.err"; }
gnome_shell_overview() { gnome_shell_property Set OverviewActive "<$1>" >/dev/null; }
gnome_shell_overview_is() { [ "$(gnome_shell_property Get OverviewActive)" = "(<$1>,)" ]; }
