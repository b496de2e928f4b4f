#!/usr/bin/env bash
# The benchmark's tools start and produce samples on a private desktop. It
# checks that they work, never how fast anything is.
set -eu
. "$(dirname "$0")/../tests/desktop/harness.sh"
desktop_start
tools=$(build_dir)/bench
start_client one; one=$CLIENT_WINDOW
start_client two; two=$CLIENT_WINDOW

harness_spawn minimal "$tools/minimal_switcher" 12 30="$one" 31="$two"
harness_wait "the minimal switcher's grabs" grep -q '^ready' "$HARNESS_DIR/minimal.out"
"$tools/switch_latency" --rounds 2 --settle-ms 5 "$one" "$two" wm=request minimal=key:37,64:30:31 \
  >"$HARNESS_DIR/switch.out"
[ "$(grep -c $'^sample\tswitch\t' "$HARNESS_DIR/switch.out")" = 4 ] ||
  fail "switch_latency gave $(cat "$HARNESS_DIR/switch.out")"

"$tools/key_arrival" --samples 2 --settle-ms 5 +53 =53 -53 >"$HARNESS_DIR/keys.out"
[ "$(grep -c '^sample' "$HARNESS_DIR/keys.out")" = 2 ] || fail "key_arrival gave $(cat "$HARNESS_DIR/keys.out")"
# By its grab, the focus left where it is.
"$tools/key_arrival" --grab --samples 2 --settle-ms 5 +53 =53 -53 >"$HARNESS_DIR/grabbed.out"
[ "$(grep -c '^sample' "$HARNESS_DIR/grabbed.out")" = 2 ] ||
  fail "key_arrival --grab gave $(cat "$HARNESS_DIR/grabbed.out")"

"$tools/window_filler" 5 >"$HARNESS_DIR/filler.out" &
harness_track $!
harness_wait "five listed windows" grep -q '^ready 5' "$HARNESS_DIR/filler.out"
pass "the benchmark's tools run"
