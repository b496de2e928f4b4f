# What the live-desktop benchmark scripts share (bench/desktop_bench.sh,
# bench/desktop_holder.sh): source after tests/desktop/harness.sh and
# steps.sh, with $winhop_bin naming the winhop to run and sample() defined.

# Keycodes of the us layout on Xvfb.
SUPER=133 SHIFT=50 CONTROL=37 ALT=64 ESCAPE=9 KEY_A=38 KEY_B=56 KEY_X=53
# Every switcher of the switch measure answers Super and a key of its own, so
# that Super can stay held through a whole run: winhop Super+A/B, the minimal
# switcher Super+U/I, from a second connection Super+J/K, i3's marks Super+O/P.
KEY_U=30 KEY_I=31 KEY_O=32 KEY_P=33 KEY_J=44 KEY_K=45
SUPER_MASK=64
# The bare overlay (bench/overlay_floor.cpp) shows while F12 is held.
KEY_F12=96

# i3 with its stock configuration and two bindings of ours for its marks; the
# stock file's autostart lines (dex, xss-lock, nm-applet) are left out.
start_i3() {
  local conf="$HARNESS_DIR/i3.config"
  grep -v '^exec' /etc/i3/config >"$conf"
  cat >>"$conf" <<I3
bindsym Mod4+o [con_mark="a"] focus
bindsym Mod4+p [con_mark="b"] focus
I3
  harness_spawn i3 i3 --replace -c "$conf"
  harness_wait "i3 to manage the screen" i3_running
}
i3_running() { i3-msg -t get_version >/dev/null 2>&1; }

# winhop, timed from launch to its ready line; WINHOP_PID.
start_winhop_timed() {
  local fifo="$HARNESS_DIR/ready.fifo" line t0 t1 fd
  [ -d "$HARNESS_DIR" ] || fail "the desktop's folder $HARNESS_DIR is gone"
  rm -f "$fifo"; mkfifo "$fifo"
  exec {fd}<>"$fifo"
  t0=$EPOCHREALTIME
  "$winhop_bin" --ready-fd 5 "$@" 5>"$fifo" >>"$HARNESS_DIR/winhop.out" 2>>"$HARNESS_DIR/winhop.err" &
  WINHOP_PID=$!
  harness_track "$WINHOP_PID"
  IFS= read -r -t 20 -u "$fd" line || fail "winhop never said it was ready"
  t1=$EPOCHREALTIME
  exec {fd}<&-
  [ $# -eq 0 ] && sample "start-up, launch to ready line (ms)" "winhop" "$(awk -v a="$t0" -v b="$t1" 'BEGIN {print (b - a) * 1000}')"
  WINHOP_READY=$line
}
stop_winhop() {
  kill -TERM "$WINHOP_PID" 2>/dev/null
  wait "$WINHOP_PID" 2>/dev/null
}

# Super+B to the second client, Super+A to the first (bindings live as long
# as winhop does).
bind_both() {
  activate "$two"; bind_focused b
  activate "$one"; bind_focused a
}

# The minimal switchers on Super+U/I and Super+J/K, and on i3 the marks of
# Super+O/P: started before winhop, which leaves the chords others hold to
# them. MINIMAL_PID is the first one's.
start_switchers() {
  harness_spawn minimal "$tools/minimal_switcher" $SUPER_MASK "$KEY_U=$one" "$KEY_I=$two"
  MINIMAL_PID=$HARNESS_PID
  harness_wait "the minimal switcher's grabs" grep -q '^ready' "$HARNESS_DIR/minimal.out"
  harness_spawn minimal2 "$tools/minimal_switcher" --second-connection $SUPER_MASK "$KEY_J=$one" "$KEY_K=$two"
  harness_wait "the second minimal switcher's grabs" grep -q '^ready' "$HARNESS_DIR/minimal2.out"
  if [ "$wm" = i3 ]; then
    i3-msg "[id=$one] mark a" >/dev/null && i3-msg "[id=$two] mark b" >/dev/null || fail "i3 took no marks"
  fi
}

# The switch variants of this desktop for switch_latency: with `fresh`,
# each key variant presses and lets go of Super around its key.
switch_variants() {
  local held=; [ "${1:-}" = fresh ] && held=$SUPER
  SWITCH_VARIANTS=("${variant_prefix:-}winhop=key:$held:$KEY_A:$KEY_B" "${variant_prefix:-}wm-request=request"
    "${variant_prefix:-}minimal-switcher=key:$held:$KEY_U:$KEY_I"
    "${variant_prefix:-}minimal-switcher-second-connection=key:$held:$KEY_J:$KEY_K")
  [ "$wm" = i3 ] && SWITCH_VARIANTS+=("${variant_prefix:-}i3-marks=key:$held:$KEY_O:$KEY_P")
}

# The overlay over the focused window, for key_arrival on DISPLAY (empty:
# $DISPLAY), winhop's with Super+Shift (Super pressed and handled first),
# the bare one of overlay_floor while F12 is held (mapped at the press,
# unmapped at the release, each answered in the same flush):
# OVERLAY_UP_VARIANTS time the key until the overlay's window OVERLAY (or
# the bare one's, FLOOR) is on the screen, as the server tells a connection
# of the probe's; OVERLAY_HELD_VARIANTS until an X typed after the release
# reaches the client (a grabbed Escape keeps the keyboard frozen until
# winhop has got that far; the overlay goes at the release).
overlay_variants() {
  local display=$1 overlay=$2 floor=$3 on=${1:+--display $1}
  OVERLAY_UP_VARIANTS=(--variant "${variant_prefix:-}winhop" $on +$SUPER t +$SHIFT ^$overlay -$SHIFT -$SUPER
    --variant "${variant_prefix:-}overlay-floor" $on t +$KEY_F12 ^$floor -$KEY_F12)
  OVERLAY_HELD_VARIANTS=(--variant "${variant_prefix:-}winhop" $on
    +$SUPER t +$SHIFT +$ESCAPE -$ESCAPE -$SHIFT -$SUPER +$KEY_X =$KEY_X -$KEY_X
    --variant "${variant_prefix:-}overlay-floor" $on t +$KEY_F12 -$KEY_F12 +$KEY_X =$KEY_X -$KEY_X)
}
