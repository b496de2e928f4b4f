#!/usr/bin/env bash
# The window manager holds Super+D: winhop's grab of that key is refused, the
# key stays the window manager's, and every other key still works for winhop,
# also after two keymap changes (the window manager drops and grabs its keys
# again at each).
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
harness_require
rc=$(mktemp "${TMPDIR:-/tmp}/winhop-rc.XXXXXX.xml")
marker="$rc.super-d"
sed "s|<keyboard></keyboard>|<keyboard><keybind key=\"W-d\"><action name=\"Execute\"><command>touch $marker</command></action></keybind></keyboard>|" \
  "$here/openbox-rc.xml" >"$rc"
desktop_start --rc "$rc"
trap 'desktop_stop; rm -f "$rc" "$marker"' EXIT

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_winhop
refused=$(sed -n 's/.*refused=\([0-9]*\).*/\1/p' "$HARNESS_DIR/winhop.ready")
[ "${refused:-0}" -gt 0 ] || fail "no grab was refused: $(cat "$HARNESS_DIR/winhop.ready")"
pass "$refused grabs of Super+D left to openbox"

bind_focused a
activate "$one"; bind_focused s
hold_super_and_type a; release_super; wait_active "$two"
hold_super_and_type s; release_super; wait_active "$one"
pass "the other keys bind and switch"

hold_super_and_type d; release_super
harness_wait "openbox to run its Super+D binding" test -e "$marker"
grep -q 'Super chords\? \(is\|are\) held by other programs[^:]*:.*Super+D' "$HARNESS_DIR/winhop.err" ||
  fail "Super+D not told: $(cat "$HARNESS_DIR/winhop.err")"
pass "Super+D went to openbox, and winhop said so"

setxkbmap -layout de
setxkbmap -layout us
rm -f "$marker"
# openbox grabs its keys again once it has read the change; pressed before
# that, Super+D reaches nobody, and a person presses it again. Had winhop
# taken it in the gap, it would stay dead however often it is pressed.
for attempt in 1 2 3 4 5; do
  hold_super_and_type d; release_super
  HARNESS_TIMEOUT=3 harness_try test -e "$marker" && break
done
[ -e "$marker" ] || fail "openbox's Super+D is dead after two keymap changes"
hold_super_and_type a; release_super; wait_active "$two"
hold_super_and_type s; release_super; wait_active "$one"
pass "after two keymap changes Super+D is openbox's and the other keys winhop's"
