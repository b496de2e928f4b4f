#!/usr/bin/env bash
# A program that takes the bare Super key (icewm's Win95Keys, GNOME's
# overlay key) is told about once on stderr: whether it holds it with a core
# grab made before winhop starts (ours is refused), or through XInput 2 made
# after (the newest grab of a key wins, so ours never fires). One that takes
# only the right Super key alone (fvwm's stock Super_R) leaves the left one
# to winhop, and nothing is said.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
desktop_start
start_client log --label Logger; log=$CLIENT_WINDOW
said() { grep -c 'takes the Super key pressed alone' "$HARNESS_DIR/winhop.err"; }

start_holder() {
  harness_spawn holder "$(build_dir)/tests/desktop/key_holder" $how
  holder=$HARNESS_PID
  harness_wait "the holder to grab" grep -q '^grabbed' "$HARNESS_DIR/holder.out"
}
how="chord 134 0"
start_holder; start_winhop
activate "$log"
bind_focused b
[ "$(keys_logged log 56)" = 0 ] || fail "b under Super+shift reached the client (right Super held by another)"
[ "$(said)" = 0 ] || fail "told that Super is taken while the left one is free"
pass "the right Super key taken alone: the left one works, nothing said"
kill "$WINHOP_PID" "$holder"
harness_wait "winhop to quit" winhop_gone

for how in "chord 133 0" "xi2 133"; do
  case $how in
    chord*) start_holder; start_winhop ;;
    xi2*) start_winhop; start_holder ;;
  esac
  for round in 1 2; do
    xdotool keydown super key a keyup super
    harness_wait "the line about Super ($how)" eval '[ "$(said)" -ge 1 ]'
  done
  [ "$(said)" = 1 ] || fail "told $(said) times ($how)"
  grep -q 'the window manager is Openbox' "$HARNESS_DIR/winhop.err" || fail "the holder not named ($how)"
  grep -q 'TypeKey' "$HARNESS_DIR/winhop.err" || fail "no way out given ($how)"
  alert_up() { xdotool search --name 'takes the Super key pressed alone' >/dev/null; }
  harness_wait "the alert ($how)" alert_up
  pass "told once, on stderr and in an alert ($how)"
  if [ "$how" = "chord 133 0" ]; then
    # The keyboard is not left frozen while the alert is up.
    activate "$log"
    xdotool key c
    harness_wait "c to reach the client under the alert" key_arrived 54
    pass "keys reach the client while the alert is up"
  fi
  kill "$WINHOP_PID" "$holder"
  harness_wait "winhop to quit" winhop_gone
done
