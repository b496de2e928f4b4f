#!/usr/bin/env bash
# What winhop tells the person on stderr: a preference key that cannot be
# used as written, the ready line with the modifiers the preferences chose (none
# with --quiet); with --verbose every bind, switch and companion command; and
# winhopctl list shows the bindings with their windows' titles and programs.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
# With a tray: a desktop without one is said too, and is not what this is about.
desktop_start --tray
winhopctl="$(build_dir)/winhopctl"
err="$HARNESS_DIR/winhop.err"

stop_winhop() {
  kill "$WINHOP_PID"
  harness_wait "winhop to end" bash -c "! kill -0 $WINHOP_PID 2>/dev/null"
}

# TypeKey is Alt, which the browser tab has by default: refused, said, and
# Super types.
printf '[General]\nTypeKey=3\nSetKey_ActiveWindow=0\nSetKey_UnderMouse=2\n' \
  >"$XDG_CONFIG_HOME/com.glidera.Winhop.conf"
start_client one; one=$CLIENT_WINDOW
start_client two; two=$CLIENT_WINDOW
start_winhop
harness_wait "the ready line" grep -q 'ready' "$err"
grep -qx 'winhop: TypeKey = "3" in .*com.glidera.Winhop.conf is Alt, which SetKey_SafariTab has by default (it is not set): refused; TypeKey takes its default, Super' "$err" ||
  fail "no line for the refused key: $(cat "$err")"
grep -qx 'winhop: ready; hold Super and type a key string; Super+Shift binds the focused window, Super+Control the window under the pointer, Super+Alt the browser'\''s selected tab' "$err" ||
  fail "unexpected ready line: $(cat "$err")"
# (Turning accessibility on for browser tabs, said once, may come too.)
[ "$(grep -vc '^winhop: turned accessibility on' "$err")" = 2 ] ||
  fail "more than the refusal and the ready line: $(cat "$err")"
stop_winhop
pass "a refused key is named with its value; the ready line names the modifiers in use"

printf '[General]\nTypeKey=1\nSetKey_ActiveWindow=0\nSetKey_UnderMouse=2\nSetKey_SafariTab=3\n' \
  >"$XDG_CONFIG_HOME/com.glidera.Winhop.conf"
start_winhop --quiet
[ ! -s "$err" ] || fail "--quiet still said: $(cat "$err")"
stop_winhop
pass "--quiet says nothing when nothing is wrong"

start_winhop --verbose
activate "$one"
bind_focused a
harness_wait "the bind line" grep -qx 'winhop: bound "A" to "one" (key_logger)' "$err"
activate "$two"
"$winhopctl" see
harness_wait "the overlay from see" overlay_viewable
"$winhopctl" set B
harness_wait "the companion's command line" grep -qx 'winhop: companion command type="set" str="B"' "$err"
harness_wait "the bind line of set" grep -qx 'winhop: bound "B" to "two" (key_logger)' "$err"
hold_super_and_type a; release_super; wait_active "$one"
harness_wait "the switch line" grep -qx 'winhop: switch to "A": "one" (key_logger)' "$err"
pass "--verbose says every bind, switch and command"

list=$("$winhopctl" list) || fail "winhopctl list failed"
expected=$(printf 'A\tone\tkey_logger\nB\ttwo\tkey_logger')
[ "$list" = "$expected" ] || fail "winhopctl list said: $list"
pass "winhopctl list shows the bindings"

# The companion's signal has no reply: what it would lose, winhopctl says.
out=$("$winhopctl" call z 2>&1); status=$?
[ $status = 1 ] && [ "$out" = 'winhopctl: nothing is bound to "Z" (winhopctl list shows the bindings)' ] ||
  fail "winhopctl call of an unbound string: $status, $out"
"$winhopctl" call b || fail "winhopctl call b failed"
wait_active "$two"
! grep -q 'companion command type="call" str="Z"' "$err" || fail "the unbound call was sent"
stop_winhop
# The bus may see winhop's connection close a moment after the process ends.
harness_wait "winhop's name to leave the bus" bash -c "! dbus-send --session --print-reply --dest=org.freedesktop.DBus \
  /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:com.glidera.Winhop | grep -q 'boolean true'"
for command in see quit "call A"; do
  out=$("$winhopctl" $command 2>&1); status=$?
  [ $status = 1 ] && [[ $out == "winhopctl: winhop is not running on this session bus"* ]] ||
    fail "winhopctl $command without winhop: $status, $out"
done
pass "winhopctl call of an unbound string, and any command without winhop, fails in one line"
