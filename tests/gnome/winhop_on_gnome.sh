#!/usr/bin/env bash
# winhop itself on a real headless GNOME Shell 43 with its extension: it
# binds the focused window and switches back to it.
set -u
here=$(dirname "$0")
. "$here/gnome_harness.sh"
gnome_require
[ -x "$(build_dir)/winhop" ] || skip "winhop was not built"
gnome_start
gnome_input_start
gnome_window beta --color '#202020'
gnome_window alpha --color '#202020'

winhop_start() {
  local ready="$HARNESS_DIR/winhop.ready"
  : >"$ready"
  "$(build_dir)/winhop" --verbose --ready-fd 5 5>"$ready" >"$HARNESS_DIR/winhop.out" 2>"$HARNESS_DIR/winhop.err" &
  WINHOP_PID=$!
  harness_track "$WINHOP_PID"
  harness_try grep -q '^ready' "$ready" ||
    fail "winhop never got ready on GNOME: $(tail -n 20 "$HARNESS_DIR/winhop.err")"
}
said() { grep -c -- "$1" "$HARNESS_DIR/winhop.err"; }
wait_said() {
  local before=$1 text=$2
  harness_wait "winhop to say \"$text\"" test "$(said "$text")" -gt "$before"
}
focus() { gnome_activate "$1"; gnome_wait_focused "$1"; }

winhop_start
pass "winhop runs on GNOME Shell"

n=$(said 'bound "G"')
gnome_step down Super_L
gnome_step down Shift_L
gnome_step tap g
gnome_step up Shift_L
gnome_step up Super_L
wait_said "$n" 'bound "G"'
gnome_wait_focused alpha
focus beta
gnome_step down Super_L
gnome_step tap g
gnome_step up Super_L
gnome_wait_focused alpha
pass "Super+Shift+G binds the focused window and Super+G brings it back"
