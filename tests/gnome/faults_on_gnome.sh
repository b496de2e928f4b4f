#!/usr/bin/env bash
# Faults around winhop on GNOME Shell: a D-Bus peer that is not winhop gets
# nothing from the extension, and signals it sends winhop are not taken; a
# bound window that closes under the overlay leaves no overlay and no winhop
# fault; the extension turned off gives every chord back and winhop says so,
# and turned on again (winhop --setup-gnome) serves winhop again; without the
# extension winhop says what to do and ends; the shell gone ends winhop with
# a line of its own.
set -u
here=$(dirname "$0")
. "$here/gnome_harness.sh"
gnome_require
[ -x "$(build_dir)/winhop" ] || skip "winhop was not built"
gnome_start
gnome_input_start
gnome_window beta --color '#202020'
beta_pid=$WINDOW_PID
gnome_window alpha --color '#202020'

winhop_start
focus() { gnome_activate "$1"; gnome_wait_focused "$1"; }
shell_call() {
  gdbus call --session -d com.glidera.Winhop.Shell -o /com/glidera/Winhop/Shell \
    -m "com.glidera.Winhop.Shell1.$1" "${@:2}" 2>&1
}
bind_focused() {
  local n
  n=$(said "bound \"${1^^}\"")
  gnome_step down Super_L; gnome_step down Shift_L; gnome_step tap "$1"
  gnome_step up Shift_L; gnome_step up Super_L
  wait_said "$n" "bound \"${1^^}\""
}
switch_to() { gnome_step down Super_L; gnome_step tap "$1"; gnome_step up Super_L; }

# A peer that is not winhop: every method refused, even the harmless ones.
for call in "Start" "Activate 1" "HideOverlay" "SetChords [] 0" "EndModal"; do
  # shellcheck disable=SC2086
  out=$(shell_call $call)
  grep -q AccessDenied <<<"$out" || fail "the extension answered a stranger's $call: $out"
done
# ... nor can it take winhop's name from winhop.
winhop_owner=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
  -m org.freedesktop.DBus.GetNameOwner com.glidera.Winhop.Gnome | sed -E "s/^\('(.*)',\)$/\1/")
[ -n "$winhop_owner" ] || fail "winhop does not own com.glidera.Winhop.Gnome"
pass "the extension refuses a peer that is not winhop"

# Chords a stranger sends winhop as signals are not taken for the shell's.
bind_focused g
focus beta
for index in $(seq 0 60); do
  gdbus emit --session --dest "$winhop_owner" -o /com/glidera/Winhop/Shell \
    -s com.glidera.Winhop.Shell1.Chord "$index" 67108928 10 10 >/dev/null
done
gdbus emit --session --dest "$winhop_owner" -o /com/glidera/Winhop/Shell \
  -s com.glidera.Winhop.Shell1.Window "(1, 0, 0, 1, 1, 1, 'x', 'y', true)" >/dev/null
# A barrier: winhop has read all of those once it answers winhopctl (the bus
# keeps their order).
"$(build_dir)/winhopctl" list >/dev/null || fail "winhopctl list failed"
gnome_is_focused beta || fail "a stranger's Chord signal switched to $(gnome_focused)"
[ "$(said 'switch to')" = 0 ] || fail "winhop switched for a stranger's signals"
kill -0 "$WINHOP_PID" || fail "winhop died of a stranger's signals"
pass "winhop takes no signal from a stranger"

# A bound window that closes while the overlay shows over it.
overlay_red() { local r g b; read -r r g b < <(gnome_pixel "$1" "$2"); ((r > 80 && g < 60 && b < 60)); }
bind_focused b
read -r _ bx by bw bh < <(gnome_frame beta)
px=$((bx + 12)) py=$((by + bh - 12))
gnome_step down Super_L
gnome_step down Shift_L
gnome_step tap b
harness_wait "the overlay over beta" overlay_red $px $py
kill "$beta_pid"
harness_wait "beta to close" eval '[ "$(gnome_frame beta)" = "0 0 0 0 0" ]'
gnome_step up Shift_L
gnome_step up Super_L
harness_wait "the overlay to go where beta was" eval '! overlay_red $px $py'
switch_to b
gnome_step tap x
kill -0 "$WINHOP_PID" || fail "winhop died when the window under its overlay closed"
gnome_is_focused alpha || fail "Super+B focused $(gnome_focused) after beta closed"
pass "a window closing under the overlay leaves no overlay, and its key switches nowhere"

# The extension turned off: every chord is given back at once, winhop says
# so and stays; turned on again, winhop is served again.
n=$(said "left the session bus")
gnome-extensions disable "$GNOME_EXTENSION_UUID" || fail "gnome-extensions disable failed"
wait_said "$n" "left the session bus"
focus alpha
n=$(window_key_count alpha)
switch_to g
harness_wait "Super+G to reach alpha with the extension off" eval 'window_keys_since alpha "$n" | grep -q "^key 42 "'
gnome_window delta --color '#202020'
# winhop --setup-gnome turns it on again, through the running shell.
setup=$("$(build_dir)/winhop" --setup-gnome 2>&1) || fail "winhop --setup-gnome failed: $setup"
grep -q 'it runs now' <<<"$setup" || fail "winhop --setup-gnome did not say the extension runs: $setup"
gsettings get org.gnome.shell enabled-extensions | grep -q "'$GNOME_EXTENSION_UUID'" ||
  fail "winhop --setup-gnome left the extension out of enabled-extensions"
harness_wait "the extension back on the bus" gnome_name_owned com.glidera.Winhop.Shell
wait_said 1 "serves winhop"
bind_focused k
focus alpha
switch_to k
gnome_wait_focused delta
# The binding made before is kept: the same windows came back.
switch_to g
gnome_wait_focused alpha
pass "the extension turned off gives back every chord; winhop --setup-gnome turns it on, and it serves winhop again with its bindings"

# A second winhop says the first runs, ends with status 3, and leaves the
# first served.
"$(build_dir)/winhop" >"$HARNESS_DIR/second.out" 2>"$HARNESS_DIR/second.err"
status=$?
[ "$status" = 3 ] || fail "a second winhop ended with $status: $(cat "$HARNESS_DIR/second.err")"
grep -q "another winhop is already running on this GNOME session" "$HARNESS_DIR/second.err" ||
  fail "a second winhop said: $(cat "$HARNESS_DIR/second.err")"
focus delta
switch_to g
gnome_wait_focused alpha
pass "a second winhop ends with status 3 and the first goes on switching"

# Without the extension winhop says what to do, in one line, and ends.
"$(build_dir)/winhopctl" quit || fail "winhopctl quit failed"
wait "$WINHOP_PID"
gnome-extensions disable "$GNOME_EXTENSION_UUID" || fail "gnome-extensions disable failed"
harness_wait "the extension off the bus" eval '! gnome_name_owned com.glidera.Winhop.Shell'
"$(build_dir)/winhop" >"$HARNESS_DIR/alone.out" 2>"$HARNESS_DIR/alone.err"
status=$?
[ "$status" = 1 ] || fail "winhop without its extension ended with $status: $(cat "$HARNESS_DIR/alone.err")"
grep -q "extension is not running: run winhop --setup-gnome" "$HARNESS_DIR/alone.err" ||
  fail "winhop without its extension said: $(cat "$HARNESS_DIR/alone.err")"
[ "$(wc -l <"$HARNESS_DIR/alone.err")" = 1 ] || fail "more than one line: $(cat "$HARNESS_DIR/alone.err")"
pass "without its extension winhop says to run winhop --setup-gnome, and ends with status 1"

gnome-extensions enable "$GNOME_EXTENSION_UUID" || fail "gnome-extensions enable failed"
harness_wait "the extension back on the bus" gnome_name_owned com.glidera.Winhop.Shell
winhop_start

# GNOME Shell gone: winhop ends with a line, not a crash.
kill -KILL "$GNOME_SHELL_PID"
wait "$GNOME_SHELL_PID" 2>/dev/null
harness_wait "winhop to end after the shell" eval '! kill -0 $WINHOP_PID 2>/dev/null'
wait "$WINHOP_PID"
status=$?
((status != 0 && status < 128)) || fail "winhop ended with status $status when the shell went"
grep -q 'lost GNOME Shell' "$HARNESS_DIR/winhop.err" ||
  fail "winhop did not say it lost the shell: $(grep -v "Super chords are held" "$HARNESS_DIR/winhop.err" | tail -n 4)"
pass "the shell gone ends winhop with status $status: $(tail -n1 "$HARNESS_DIR/winhop.err")"
