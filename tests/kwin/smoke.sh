#!/bin/bash
# The harness itself: KWin starts headless with Xwayland, a Wayland and an
# X11 window get the keyboard, and fake input reaches the focused one.
set -eu
. "$(dirname "$0")/kwin_harness.sh"

kwin_start --xwayland
kwin_input_start

kwin_window native
before=$(window_key_count native)
kwin_input tap a
kwin_input_sync
harness_wait "the native window to get a" sh -c "grep -q '^key 38 a' '$HARNESS_DIR/native.out'"
pass "a Wayland window gets fake keys"

kwin_window legacy --x11
kwin_input tap s
kwin_input_sync
harness_wait "the X11 window to get s" sh -c "grep -q '^key 39 s' '$HARNESS_DIR/legacy.out'"
[ "$(window_key_count native)" = "$((before + 1))" ] || fail "the native window got keys meant for the X11 one"
pass "an Xwayland window gets the keyboard and fake keys"

kwin_input down Super_L
kwin_input_stop
kwin_input_start
kwin_input tap d
kwin_input_sync
harness_wait "the X11 window to get a plain d" sh -c "grep -q '^key 40 d -' '$HARNESS_DIR/legacy.out'"
pass "a key held when the input client ends is released"
