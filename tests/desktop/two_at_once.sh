#!/usr/bin/env bash
# Two copies of winhop started at the same moment: the older keeps running and
# grabs its keys, the newer shows the "already running" alert and leaves once
# it is answered, with its line on stderr and status 3. Neither may take the other down with it.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
"$(build_dir)/winhop" --ready-fd 5 5>"$HARNESS_DIR/a.ready" 2>"$HARNESS_DIR/a.err" &
a=$!
"$(build_dir)/winhop" --ready-fd 5 5>"$HARNESS_DIR/b.ready" 2>"$HARNESS_DIR/b.err" &
b=$!
harness_track "$a"
harness_track "$b"

# The older by start time, the lower pid among those started in the same tick.
start_of() { awk '{sub(/.*\) /, ""); print $20}' "/proc/$1/stat"; }
sa=$(start_of "$a") sb=$(start_of "$b")
if [ "$sa" -lt "$sb" ] || { [ "$sa" = "$sb" ] && [ "$a" -lt "$b" ]; }; then
  older=$a newer=$b older_name=a newer_name=b
else
  older=$b newer=$a older_name=b newer_name=a
fi

alert_shown() { xdotool search --onlyvisible --name '^winhop is currently running\.$' >/dev/null; }
harness_wait "the older winhop to grab its keys" grep -q '^ready' "$HARNESS_DIR/$older_name.ready"
harness_wait "the newer winhop's alert" alert_shown
# The older one has long passed its check: a second alert would be up by now.
alerts=$(xdotool search --onlyvisible --name '^winhop is currently running\.$' | wc -l)
[ "$alerts" = 1 ] || fail "$alerts alerts are shown; only the newer copy may show one"
alert=$(xdotool search --onlyvisible --name '^winhop is currently running\.$' | head -n1)
[ "$(xdotool getwindowpid "$alert" 2>/dev/null)" = "$newer" ] ||
  fail "the alert belongs to $(xdotool getwindowpid "$alert"), not to the newer copy $newer"
xdotool windowactivate --sync "$alert" key Return
wait "$newer"; status=$?
[ $status = 3 ] || fail "the newer winhop ended with $status: $(cat "$HARNESS_DIR/$newer_name.err")"
grep -q 'another winhop is already running' "$HARNESS_DIR/$newer_name.err" ||
  fail "the newer winhop did not say why it quit: $(cat "$HARNESS_DIR/$newer_name.err")"
[ ! -s "$HARNESS_DIR/$newer_name.ready" ] || fail "the newer winhop grabbed keys"
kill -0 "$older" 2>/dev/null || fail "the older winhop died: $(cat "$HARNESS_DIR/$older_name.err")"

WINHOP_PID=$older
# The window manager may still name the alert, gone, as the active window:
# Super+Shift binds what it names at the press.
activate "$two"
bind_focused a
activate "$one"
hold_super_and_type a; release_super; wait_active "$two"
pass "of two copies started at once the older runs on and switches"
