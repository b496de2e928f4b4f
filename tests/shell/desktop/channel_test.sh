#!/usr/bin/env bash
# The companion channel on a private session bus: every winhopctl command
# reaches the program's logic, a replaced key string plays "Funk" through
# the desktop's player, and the same messages from a process that does not
# own com.glidera.Glidera (dbus-send) change nothing.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/ui.sh"

shell_desktop_start
mkdir "$session_dir/bin"
# The desktop's sound player, writing down what it plays.
printf '#!/bin/sh\necho "$1" >> "%s/played"\n' "$session_dir" >"$session_dir/bin/paplay"
chmod +x "$session_dir/bin/paplay"
export PATH=$session_dir/bin:$PATH
export PULSE_SERVER=unix:$session_dir/pulse-stands-in

probe_start
ctl() { "$WINHOPCTL" "$@" || fail "winhopctl $* failed"; }
expect_since() { wait_until 10 said_since "$1" "$2" || fail "after $3: no \"$2\" in: $(lines_since "$1")"; }

m=$(probe_mark); ctl see
wait_until 10 bash -c "tail -n +$((m + 1)) '$probe_out' | grep -q '^overlay shown'" || fail "see showed no overlay"

m=$(probe_mark); ctl set a
expect_since "$m" "raise T1" "set a"
[ ! -e "$session_dir/played" ] || fail "a first binding played a sound"

# A on another window: the old owner comes up once, with the sound.
probe_tell "focus T2"
ctl see
m=$(probe_mark); ctl set A
expect_since "$m" "raise T1" "set A on T2"
expect_since "$m" "raise T2" "set A on T2"
wait_until 10 grep -q '/Funk.wav$' "$session_dir/played" || fail "replacing a key string played no Funk"

probe_tell "focus T1"
m=$(probe_mark); ctl call A
expect_since "$m" "raise T2" "call A"

m=$(probe_mark); ctl keyboard no
expect_since "$m" "keyboard off" "keyboard no"
m=$(probe_mark); ctl keyboard yes
expect_since "$m" "keyboard on" "keyboard yes"

# From a process that does not own the name: the same commands, in the form
# dbus-send can write, are ignored.
m=$(probe_mark)
impostor() {
  dbus-send --session --type=signal /com/glidera/Glidera com.glidera.Glidera.Notify \
    string:"glidera to winhop" string:"com.glidera.Glidera" "dict:string:string:$1" ||
    fail "dbus-send could not send"
}
impostor type,keyboard,str,no
impostor type,call,str,A
impostor type,quit
# Whatever the bus delivered before this has been read once "see" shows.
ctl see
wait_until 10 bash -c "tail -n +$((m + 1)) '$probe_out' | grep -q '^overlay shown'" ||
  fail "see showed no overlay after the stranger's messages: $(lines_since "$m" | tr '\n' ';')"
if lines_since "$m" | grep -Eq '^(keyboard off|raise|terminated)'; then
  fail "a message from a stranger was obeyed: $(lines_since "$m")"
fi
kill -0 "$probe_pid" || fail "the program ended"

ctl quit
wait_until 10 process_ended "$probe_pid" || fail "quit did not end the program"
echo "PASS"
