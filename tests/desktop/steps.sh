# What a person does with winhop, for the desktop tests: source after
# harness.sh. Super is the type modifier (X has no fn); key names are
# xdotool's. Each step waits until winhop has visibly acted on it.

# Binds the key string to the focused window: Super and shift held, the
# overlay up over the target, the keys typed, the modifiers released and the
# overlay gone again (the binding is made at the release).
# winhop learns the focused window by reading _NET_ACTIVE_WINDOW when told
# it changed: modifiers that come down the moment after a click may find it a
# round trip behind, and the overlay shows which window it took. They go
# down again until it stands over the focused window.
bind_focused() {
  local deadline=$((SECONDS + HARNESS_TIMEOUT))
  while :; do
    xdotool keydown super keydown shift
    harness_wait "the overlay over the focused window" overlay_viewable
    overlay_over_active && break
    ((SECONDS < deadline)) ||
      fail "the overlay stays at $(overlay_geometry), not over the focused window $(active_window)"
    xdotool keyup shift keyup super
    harness_wait "the overlay to go" overlay_hidden
  done
  xdotool key "$@"
  xdotool keyup shift keyup super
  harness_wait "the overlay to go after the binding" overlay_hidden
}

# Whether the overlay covers the middle of the active window (true when no
# window is active: then there is nothing to compare it with).
overlay_over_active() {
  local window x y w h ox oy ow oh
  window=$(active_window)
  [ -n "$window" ] && [ "$window" != 0x ] || return 0
  read -r x y w h <<<"$(window_geometry "$window" 2>/dev/null)"
  [ -n "$h" ] || return 0
  read -r ox oy ow oh <<<"$(overlay_geometry)"
  local cx=$((x + w / 2)) cy=$((y + h / 2))
  ((cx >= ox && cx < ox + ow && cy >= oy && cy < oy + oh))
}

# Activates a window through the window manager, as a click would.
activate() {
  xdotool windowactivate "$1" 2>/dev/null
  wait_active "$1"
}

# Types keys while Super is held; Super stays held.
hold_super_and_type() { xdotool keydown super; xdotool key "$@"; }
release_super() { xdotool keyup super; }

# The pointer moves by XTest motion, as a person's mouse would (a warp
# makes no motion events).
move_pointer_to() {
  local x=$1 y=$2 now
  now=$(xdotool getmouselocation --shell | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}')
  set -- $now
  xdotool mousemove_relative -- $((x - $1)) $((y - $2))
}

# "R G B" near enough to another: within $3 (default 4) on each channel.
colour_near() {
  local got=($1) want=($2) tolerance=${3:-4} i
  for i in 0 1 2; do
    local d=$((got[i] - want[i]))
    ((d < 0)) && d=$((-d))
    ((d <= tolerance)) || return 1
  done
}
# Fails unless the pixel of a screenshot is near the colour.
expect_pixel() {
  local file=$1 x=$2 y=$3 want=$4 what=$5 got
  got=$(pixel "$file" "$x" "$y")
  colour_near "$got" "$want" "${6:-4}" || fail "$what at ($x, $y): $got, not $want"
}
overlay_geometry() { window_geometry "$(overlay_window)"; }

# Screenshots FILE until CHECK... FILE holds, or for a few seconds: a window
# moved onto the screen is painted a moment later. The caller's own checks
# of FILE then say what, if anything, is wrong.
screenshot_when() {
  local file=$1 deadline=$((SECONDS + 5))
  shift
  until screenshot "$file" && "$@" "$file"; do
    ((SECONDS < deadline)) || return 0
    sleep 0.1
  done
}
# X Y "R G B" FILE: whether that pixel of FILE is near that colour.
pixel_near() { colour_near "$(pixel "$4" "$1" "$2")" "$3"; }

# True once the client "log" has received X keycode $1 at least $2 times (1).
key_arrived() { [ "$(keys_logged log "$1")" -ge "${2:-1}" ]; }
