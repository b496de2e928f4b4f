#!/usr/bin/env bash
# The preferences file chooses the modifiers, and the grabs follow: with
# control as the type modifier and alt as the set modifier for the focused
# window, Control+Alt+A binds and Control+A switches, while Super+A is an
# ordinary key again and reaches the focused client.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start
printf '[General]\nTypeKey=2\nSetKey_ActiveWindow=3\nSetKey_UnderMouse=0\nSetKey_SafariTab=1\n' \
  >"$XDG_CONFIG_HOME/com.glidera.Winhop.conf"
cp "$XDG_CONFIG_HOME/com.glidera.Winhop.conf" "$HARNESS_DIR/prefs.before"

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_winhop
cmp -s "$XDG_CONFIG_HOME/com.glidera.Winhop.conf" "$HARNESS_DIR/prefs.before" ||
  fail "an existing preferences file was rewritten"

xdotool keydown ctrl keydown alt
harness_wait "the overlay under Control+Alt" overlay_viewable
xdotool key a
xdotool keyup alt keyup ctrl
harness_wait "the overlay to go" overlay_hidden
activate "$one"
xdotool keydown ctrl key a keyup ctrl
wait_active "$two"
pass "Control+Alt+A bound, Control+A switched"

xdotool keydown super key a keyup super
xdotool key x
harness_wait "x to reach the client" grep -q '^key 53 ' "$HARNESS_DIR/two.out"
grep -q '^key 38 ' "$HARNESS_DIR/two.out" || fail "Super+A did not reach the client"
pass "Super+A is an ordinary key again"

# Shift as the type modifier would swallow every capital letter: a file that
# asks for it by name is refused in one line, and Super types instead, with
# the defaults for the keys the file leaves out.
kill "$WINHOP_PID"
harness_wait "winhop to end" winhop_gone
printf '[General]\nTypeKey = shift\n' >"$XDG_CONFIG_HOME/com.glidera.Winhop.conf"
start_winhop
grep -qx 'winhop: TypeKey = "shift" in .*com.glidera.Winhop.conf is refused: Shift as the type modifier would eat capital letters; using the default, Super' \
  "$HARNESS_DIR/winhop.err" || fail "no line for TypeKey = shift: $(cat "$HARNESS_DIR/winhop.err")"
activate "$one"
xdotool type Hi
harness_wait "the i to reach the client" grep -q '^key 31 69$' "$HARNESS_DIR/one.out"
grep -q '^key 43 48$' "$HARNESS_DIR/one.out" || fail "the capital H did not reach the client"
activate "$two"
bind_focused b
activate "$one"
hold_super_and_type b; release_super; wait_active "$two"
pass "TypeKey = shift refused: capitals reach the client, Super+Shift binds and Super switches"
