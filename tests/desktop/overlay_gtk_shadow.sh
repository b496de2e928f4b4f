#!/usr/bin/env bash
# A GTK 3 window that draws its own decorations (GTK_CSD=1, under xfwm4,
# which composites and takes _GTK_FRAME_EXTENTS) keeps an invisible shadow
# inside its X window, tens of pixels wide. The overlay covers the window a
# person sees, not the shadow: the X window narrowed by _GTK_FRAME_EXTENTS,
# read as the property comes (winhop runs before the window is mapped), and
# never awaited while the key is held.
set -u
here=$(dirname "$0")
. "$here/harness.sh"
. "$here/steps.sh"
command -v xfce4-accessibility-settings >/dev/null ||
  skip "xfce4-accessibility-settings (xfce4-settings) is not installed"
desktop_start --wm xfwm4
harness_wait "xfwm4 to composite" compositor_running

start_winhop --verbose
harness_spawn gtk env GTK_CSD=1 xfce4-accessibility-settings
gtk_window() { xdotool search --onlyvisible --class '^xfce4-accessibility-settings$' 2>/dev/null | head -n1; }
harness_wait "the GTK window" bash -c "[ -n \"\$(xdotool search --onlyvisible --class '^xfce4-accessibility-settings\$' 2>/dev/null)\" ]"
gtk=$(gtk_window)
shadow_set() { xprop -id "$gtk" _GTK_FRAME_EXTENTS | grep -q '='; }
harness_wait "GTK to name its shadow" shadow_set
activate "$gtk"
read -r l r t b <<<"$(xprop -id "$gtk" -notype _GTK_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)"
((l >= 10 && t >= 10)) || fail "GTK's shadow is only $l $r $t $b"
read -r x y w h <<<"$(window_geometry "$gtk")"
want="$((x + l)) $((y + t)) $((w - l - r)) $((h - t - b))"

xdotool keydown super keydown shift
harness_wait "the overlay" overlay_viewable
on_visible_part() { [ "$(overlay_geometry)" = "$want" ]; }
harness_wait "the overlay over $want, the window without its shadow (it is at $(overlay_geometry))" on_visible_part
pass "the overlay covers the window without its shadow ($l $r $t $b): $want"

# Red over the window's edge, and none in the shadow beside it.
shot="$HARNESS_DIR/shadow.png"
reddish() { local -a c; read -r -a c <<<"$(pixel "$shot" "$1" "$2")"; ((c[0] - c[1] >= 60 && c[0] - c[2] >= 60)); }
red_edge() { screenshot "$shot" && reddish $((x + l + 3)) $((y + h / 2)); }
harness_wait "red at the window's left edge" red_edge
reddish $((x + l / 2)) $((y + h / 2)) && fail "red in the shadow at $((x + l / 2)): $(pixel "$shot" $((x + l / 2)) $((y + h / 2)))"
pass "red over the window's edge, none over its shadow"
xdotool keyup shift keyup super
harness_wait "the overlay to go" overlay_hidden

counts=$(quit_winhop_for_counts) || fail "winhopctl quit failed"
[[ $counts == *"while a key was held: 0" ]] || fail "winhop waited on the server while a key was held: $counts"
pass "$counts"
