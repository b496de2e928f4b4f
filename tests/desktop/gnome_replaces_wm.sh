#!/usr/bin/env bash
# GNOME Shell takes over from the window manager while winhop runs (winhop
# first, then gnome-shell --x11 --replace): its overlay key, held through
# XInput 2 and grabbed after winhop's Super, outranks it. winhop says so once
# without a key pressed, naming GNOME Shell and the setting that frees the
# key, and leaves it there: the overlay key opens the overview.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
. "$here/wm/checks.sh"
command -v gnome-shell >/dev/null || skip "gnome-shell is not installed"
desktop_start
start_client log --label Logger
start_winhop
said='GNOME Shell takes the Super key pressed alone'
grep -q "$said" "$HARNESS_DIR/winhop.err" && fail "told before GNOME Shell ran"

wm_define gnome_shell
wm_prepare_gnome_shell
mkdir -p "$HARNESS_DIR/home"
HOME="$HARNESS_DIR/home" harness_spawn gnome_shell "${WM_COMMAND[@]}"
harness_wait "GNOME Shell to take over" gnome_shell_started
wm_started_gnome_shell
harness_wait "the line about Super" grep -q "$said" "$HARNESS_DIR/winhop.err"
grep -q "gsettings set org.gnome.mutter overlay-key ''" "$HARNESS_DIR/winhop.err" ||
  fail "the setting not given: $(grep "$said" "$HARNESS_DIR/winhop.err")"
pass "told, naming GNOME Shell and the setting"
answer_alert "$said"
overlay_key_makes true
overlay_key_makes false
[ "$(grep -c "$said" "$HARNESS_DIR/winhop.err")" = 1 ] || fail "told $(grep -c "$said" "$HARNESS_DIR/winhop.err") times"
winhop_alive || fail "winhop ended"
pass "the overlay key stays GNOME Shell's, told once"
