#!/usr/bin/env bash
# Key strings follow the keys' places on a US keyboard, whatever layout is
# selected: on a German layout the key that types z is the US y, so binding
# it makes Y; and the grabs outlive the change of keyboard mapping.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
command -v setxkbmap >/dev/null || skip "setxkbmap is not installed"
desktop_start

start_client one --label One; one=$CLIENT_WINDOW
start_client two --label Two; two=$CLIENT_WINDOW
start_winhop
setxkbmap -layout de || fail "setxkbmap could not select the German layout"
bind_focused z          # the key at the US y
activate "$one"; bind_focused y   # the key at the US z
setxkbmap -layout us
hold_super_and_type y; release_super; wait_active "$two"
hold_super_and_type z; release_super; wait_active "$one"
pass "bound on a German layout, switched on a US one, by the keys' places"
