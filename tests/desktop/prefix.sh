#!/usr/bin/env bash
# A key string that begins another raises at each key: with A, AB and CD
# bound, Super+A raises A's window, B then AB's; C raises nothing (only the
# beginning of CD), and D raises CD's.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start

start_client a --label A; wa=$CLIENT_WINDOW
start_client ab --label AB; wab=$CLIENT_WINDOW
start_client cd --label CD; wcd=$CLIENT_WINDOW
start_winhop
bind_focused c d
activate "$wab"; bind_focused a b
activate "$wa"; bind_focused a
activate "$wcd"

hold_super_and_type a; wait_active "$wa"
xdotool key b; wait_active "$wab"
pass "A raised A's window, then B raised AB's"
# ABC begins no key: the text starts again at C, which only begins CD.
xdotool key c
xdotool key d; wait_active "$wcd"
release_super
wait_active "$wcd"
pass "ABC began again at C, and D raised CD's"
# F-keys and arrows are labels too: bind F3 Up and switch by them.
activate "$wa"; bind_focused F3 Up
activate "$wcd"
hold_super_and_type F3 Up; release_super; wait_active "$wa"
pass "F3 Up switches"
