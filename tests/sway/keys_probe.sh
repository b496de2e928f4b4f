# The key tests' driver of sway_keys_probe (the sway host's event tap alone):
# source after sway_harness.sh.
#
#   probe_start [--verbose]   starts it, waits until it says ready; PROBE_PID,
#       what it prints in $HARNESS_DIR/probe.out, what it says in probe.err;
#       from then on sway_barrier (and so sway_step) waits for it too
#   probe_say LINE            one command to it ("first G 5", "sync", "quit")
#   probe_sync                waits until sway has run every command it sent
#   probe_lines PATTERN       its output lines matching PATTERN (grep -E)
#   probe_keys_since N        the "key" lines after the first N
#   probe_key_count
#   second_input_start / second_input LINE: another virtual keyboard
PROBE_STARTS=0

probe_start() {
  local bin
  bin="$(build_dir)/tests/sway/sway_keys_probe"
  [ -x "$bin" ] || skip "sway_keys_probe was not built"
  PROBE_STARTS=$((PROBE_STARTS + 1))
  rm -f "$HARNESS_DIR/probe.in"
  mkfifo "$HARNESS_DIR/probe.in"
  : >"$HARNESS_DIR/probe.out"
  : >"$HARNESS_DIR/probe.err"
  "$bin" "$@" <"$HARNESS_DIR/probe.in" >"$HARNESS_DIR/probe.out" 2>"$HARNESS_DIR/probe.err" &
  PROBE_PID=$!
  harness_track "$PROBE_PID"
  exec {PROBE_IN}>"$HARNESS_DIR/probe.in"
  PROBE_SYNCS=0
  harness_wait "the probe to be ready" probe_ready
  # Every barrier waits for the probe as for a listener: the events before
  # it have reached the sink.
  SWAY_LISTENERS+=(probe)
}
probe_ready() {
  kill -0 "$PROBE_PID" 2>/dev/null || fail "the probe ended at start: $(cat "$HARNESS_DIR/probe.err")"
  grep -qx ready "$HARNESS_DIR/probe.out"
}
probe_say() { printf '%s\n' "$*" >&"$PROBE_IN" || fail "the probe took no more input ($*)"; }
probe_sync() {
  PROBE_SYNCS=$((PROBE_SYNCS + 1))
  probe_say sync
  harness_wait "the probe's sync" probe_synced "$PROBE_SYNCS"
}
probe_synced() { [ "$(grep -cx synced "$HARNESS_DIR/probe.out")" -ge "$1" ]; }
probe_lines() { grep -E "$1" "$HARNESS_DIR/probe.out"; }
probe_key_count() { grep -c '^key ' "$HARNESS_DIR/probe.out"; }
probe_keys_since() { grep '^key ' "$HARNESS_DIR/probe.out" | tail -n +$(($1 + 1)); }
# "VK LABEL flags HEX focused CON" of each key after the first N, a line each.
probe_key_words() { probe_keys_since "$1" | cut -d' ' -f2-; }
probe_stop() {
  probe_say quit
  harness_wait "the probe to end" process_gone "$PROBE_PID"
  wait "$PROBE_PID" 2>/dev/null
  PROBE_STATUS=$?
  exec {PROBE_IN}>&-
  probe_unlisten
}
probe_unlisten() {
  local kept=() name
  for name in "${SWAY_LISTENERS[@]}"; do [ "$name" = probe ] || kept+=("$name"); done
  SWAY_LISTENERS=("${kept[@]}")
}

# Super+g's effect on a window: whether it still reaches it (no binding of
# ours takes it). Types it and waits for g (42) in the window.
super_g_reaches() {
  local n
  n=$(window_key_count "$1")
  sway_step down Super_L
  sway_step tap g
  sway_step up Super_L
  sway_key_since "$1" "$n" 42
}

second_input_start() {
  rm -f "$HARNESS_DIR/input2.in"
  mkfifo "$HARNESS_DIR/input2.in"
  : >"$HARNESS_DIR/input2.out"
  "$(build_dir)/tests/sway/wl_input" "$@" <"$HARNESS_DIR/input2.in" >"$HARNESS_DIR/input2.out" \
    2>>"$HARNESS_DIR/wl_input.err" &
  harness_track $!
  exec {INPUT2}>"$HARNESS_DIR/input2.in"
  INPUT2_SYNCS=0
  harness_wait "the second keyboard" grep -qx ready "$HARNESS_DIR/input2.out"
}
second_input() {
  printf '%s\nsync\n' "$*" >&"$INPUT2"
  INPUT2_SYNCS=$((INPUT2_SYNCS + 1))
  harness_wait "the second keyboard to sync" second_synced
  sway_barrier
}
second_synced() { [ "$(grep -cx ok "$HARNESS_DIR/input2.out")" -ge "$INPUT2_SYNCS" ]; }
