#!/usr/bin/env bash
# Keys under a configuration whose first layout has no Latin letters
# (`input * xkb_layout ru,us`): sway cannot place a --to-code binding of a
# Latin letter there, so winhop binds those keys by keycode (F1, which the
# Russian layout has, stays a keysym); every key arrives in either layout,
# also when the layout changes mid-string. The setting is in an included
# file, as the harness includes the test's lines.
set -u
here=$(dirname "$0")
. "$here/sway_harness.sh"
. "$here/keys_probe.sh"
config=$(mktemp)
trap 'rm -f "$config"; sway_stop' EXIT
echo 'input * xkb_layout ru,us' >"$config"
sway_start --config "$config"
sway_input_start --layout ru,us
sway_window alpha
probe_start

n=$(probe_key_count)
w=$(window_key_count alpha)
sway_step down Super_L
sway_step tap g
sway_step tap F1
sway_step group 1
sway_step tap g
sway_step tap bracketleft
sway_step group 0
sway_step tap i
sway_step up Super_L
got=$(probe_key_words "$n" | cut -d' ' -f2 | paste -sd' ' -)
[ "$got" = "G F1 G [ I" ] || fail "g F1, US, g [, Russian, i under Super gave the sink: $got"
keys=$(window_keys_since alpha "$w" | cut -d' ' -f2 | paste -sd' ' -)
[ "$keys" = 133 ] || fail "the window got keys $keys, not Super alone"
pass "with Russian first, every key arrives in both layouts and across a change mid-string"
