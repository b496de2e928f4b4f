# Sourced by the layer-shell tests after sway_harness.sh: the driver
# (layer_shell_driver.cpp) as a background process fed through a fifo, and
# pixel arithmetic for what the overlay should show.
#
#   driver_start [VAR=VALUE...]   starts it (with those variables in its
#       environment; QT_QPA_PLATFORM=wayland unless given) and waits for
#       "ready"; DRIVER_PID; its stdout in $HARNESS_DIR/driver.out, its
#       stderr (winhop's messages) in driver.err
#   driver LINE      sends one command
#   driver_sync      waits until the driver has answered a sync
#   driver_pieces    prints the driver's "pieces" answer, without the word
#   driver_shown     prints only the pieces of it (OUTPUT:LEFT,TOP,WxH ...)
#   driver_stop      tells it to quit and waits for it; its exit status (the
#       end of its input would not do: every process started after it holds
#       the fifo open)
#   blend R G B ALPHA BELOW   what R G B at ALPHA over the pixel BELOW ("R G B")
#       gives; colour_near A B [TOLERANCE]: whether two pixels are that close

driver_start() {
  rm -f "$HARNESS_DIR/driver.in"
  mkfifo "$HARNESS_DIR/driver.in"
  # Under the sanitizers, a slow unwind lets tests/lsan.supp see that what
  # Qt's Wayland platform leaves at exit is Qt's.
  local sanitizer=()
  [ -z "${ASAN_OPTIONS:-}" ] || sanitizer=(ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0")
  harness_spawn driver env QT_QPA_PLATFORM=wayland "${sanitizer[@]}" "$@" bash -c 'exec "$0" <"$1"' \
    "$(build_dir)/tests/sway/layer_shell_driver" "$HARNESS_DIR/driver.in"
  DRIVER_PID=$HARNESS_PID
  exec {DRIVER_FD}>"$HARNESS_DIR/driver.in"
  harness_wait "the driver to connect" driver_said ready
}
driver_said() { grep -qx "$1" "$HARNESS_DIR/driver.out"; }
driver() { printf '%s\n' "$*" >&"$DRIVER_FD"; }

driver_count() { grep -c "$1" "$HARNESS_DIR/driver.out"; }
driver_more() { (($(driver_count "$1") > $2)); }
driver_sync() {
  local n
  n=$(driver_count '^ok$')
  driver sync
  harness_wait "the driver to sync" driver_more '^ok$' "$n"
}
driver_pieces() {
  local n
  n=$(driver_count '^pieces ')
  driver pieces
  harness_wait "the driver to list its pieces" driver_more '^pieces ' "$n"
  grep '^pieces ' "$HARNESS_DIR/driver.out" | tail -n1 | cut -d' ' -f2-
}
driver_shown() {
  local answer
  answer=$(driver_pieces)
  [[ $answer != *" "* ]] || echo "${answer#* }"
}
driver_stop() {
  driver quit
  exec {DRIVER_FD}>&-
  local status=0
  wait "$DRIVER_PID" || status=$?
  return $status
}

blend() {
  local below
  read -r -a below <<<"$5"
  awk -v r="$1" -v g="$2" -v b="$3" -v a="$4" -v R="${below[0]}" -v G="${below[1]}" -v B="${below[2]}" \
    'BEGIN { printf "%d %d %d\n", r * a + R * (1 - a) + 0.5, g * a + G * (1 - a) + 0.5, b * a + B * (1 - a) + 0.5 }'
}
colour_near() {
  local a b
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  local i tolerance=${3:-4}
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    ((d >= -tolerance && d <= tolerance)) || return 1
  done
}
# How many pixels of the rectangle X Y W H are red rather than anything else
# the tests show (the windows' blue, the wallpaper, the bar).
reddish_pixels() {
  grim -s 1 -g "$1,$2 $3x$4" -t ppm - | tail -c $(($3 * $4 * 3)) | od -An -v -tu1 -w3 |
    awk '$1 > $2 + 60 && $1 > $3 + 30 { n++ } END { print n + 0 }'
}
