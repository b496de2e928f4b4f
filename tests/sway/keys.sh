#!/usr/bin/env bash
# The sway host's keys on a real headless sway with Debian's stock
# configuration plus a Super binding of the person's own: hidden bars give
# the modifiers, bindings the keys the logic swallows and no others, the
# person's chords stay theirs, a layout change mid-string loses no key, a
# first key focuses its window at sway's speed and a later key never does,
# a closed window's first key still arrives, a reload and a second keyboard
# are followed, and capture off gives every key back.
set -u
here=$(dirname "$0")
. "$here/sway_harness.sh"
. "$here/keys_probe.sh"
config=$(mktemp)
trap 'rm -f "$config"; sway_stop' EXIT
echo 'bindsym Mod4+t nop user-t' >"$config"
sway_start --config "$config"
sway_listen events '["binding"]'
sway_input_start --layout us,ru
sway_window beta
beta_con=$WINDOW_CON
sway_window alpha
alpha_con=$WINDOW_CON
probe_start --verbose

bindings_run() { jq -r 'select(.change == "run") | .binding.command' "$HARNESS_DIR/events.out"; }
held=$(grep -E 'Super chords are held by your sway configuration: ' "$HARNESS_DIR/probe.err") ||
  fail "the probe named no chords of the configuration's: $(head -c 600 "$HARNESS_DIR/probe.err")"
for chord in Super+T Super+↩ Super+D Super+Shift+Q Super+1; do
  grep -qF -- " $chord," <<<"$held," || fail "$chord is not named as the configuration's: $held"
done
grep -qE 'Super\+G[,]' <<<"$held," && fail "Super+G is named as the configuration's: $held"
pass "the configuration's Super chords are named on stderr and left to it"

# Super, g, Shift, g, up: the modifiers from the bars, the keys from the
# bindings, in order; the window sees Super and Shift but no g.
n=$(window_key_count alpha)
sway_step down Super_L
sway_step tap g
sway_step down Shift_L
sway_step tap g
sway_step up Shift_L
sway_step tap t
sway_step tap BackSpace
sway_step up Super_L
sway_step tap g
sway_wait_key alpha "$n" 42
got=$(grep -E '^(flags|key) ' "$HARNESS_DIR/probe.out" | paste -sd'|' -)
[ "$got" = "flags 800000|key 5 G flags 800000 focused -|flags 820000|key 5 G flags 820000 focused -|flags 800000|flags 0" ] ||
  fail "Super g Shift g gave the sink: $got"
pass "modifiers from the hidden bars and keys from the bindings reach the sink in order, Super+Shift as a set modifier"
keys=$(window_keys_since alpha "$n" | cut -d' ' -f2 | paste -sd' ' -)
[ "$keys" = "133 50 22 42" ] || fail "around the chords the window got keys $keys, not Super, Shift, BackSpace, g"
bindings_run | grep -qx 'nop user-t' || fail "the configuration's own Super+t did not fire"
pass "the window gets no swallowed key; Super+BackSpace (passed in switch mode), a plain g and the configuration's Super+t stay theirs"

# A layout change mid-string: Russian between two keys, then back.
n=$(probe_key_count)
sway_step down Super_L
sway_step tap g
sway_step group 1
sway_step tap i
sway_step group 0
sway_step tap o
sway_step up Super_L
got=$(probe_key_words "$n" | cut -d' ' -f2 | paste -sd' ' -)
[ "$got" = "G I O" ] || fail "typed g, Russian, i, US, o under Super, the sink got: $got"
pass "a layout change mid-string loses no key (the keys keep their labels under Russian)"

# The keys that split a sway command, ; and , as labels and in a first
# key's "focus; nop" binding: each arrives whole.
probe_say "first ; $alpha_con"
probe_sync
n=$(probe_key_count)
sway_step down Super_L
sway_step tap semicolon
sway_step tap comma
sway_step up Super_L
got=$(probe_key_words "$n" | cut -d' ' -f2,6 | paste -sd'|' -)
[ "$got" = "; $alpha_con|, -" ] || fail "Super ; , gave the sink: $got"
probe_say first-none
pass "; and , travel whole in bindings, a first key's focus included"

# First keys: G brings alpha; from beta, Super+g has sway focus alpha itself.
probe_say "first G $alpha_con"
probe_say "first I $beta_con"
probe_sync
swaymsg -q "[con_id=$beta_con] focus"
harness_wait "beta to be focused" sway_is_focused "$beta_con"
n=$(probe_key_count)
runs=$(bindings_run | wc -l)
sway_step down Super_L
sway_step tap g
sway_is_focused "$alpha_con" || fail "the first key's binding did not focus alpha"
sway_step tap i
sway_step tap g
sway_step up Super_L
sway_is_focused "$alpha_con" || fail "a later key moved the focus to $(sway_focused)"
got=$(bindings_run | tail -n +$((runs + 1)) | paste -sd'|' -)
[ "$got" = "[con_id=$alpha_con] focus; nop winhop fn 47|nop winhop fn 49|nop winhop fn 47" ] ||
  fail "the first key and two later ones ran: $got"
got=$(probe_key_words "$n" | cut -d' ' -f2,6 | paste -sd'|' -)
[ "$got" = "G $alpha_con|I -|G -" ] || fail "the sink was told: $got"
sway_step down Super_L
sway_step tap i
sway_step up Super_L
sway_is_focused "$beta_con" || fail "after Super went up, I was no first key again"
pass "a first key's binding focuses its window in sway; later keys are plain until the modifiers change"

# Keys sent together land inside the time sway takes to read the commands
# that make the first keys plain: how often a second key still focuses.
raced=0
rounds=10
for ((i = 0; i < rounds; i++)); do
  runs=$(bindings_run | wc -l)
  sway_step down Super_L
  sway_step tap g i
  sway_step up Super_L
  bindings_run | tail -n +$((runs + 1)) | grep -q "^\[con_id=$beta_con\] focus" && raced=$((raced + 1))
done
probe_say stats
harness_wait "the probe's stats" grep -q '^stats ' "$HARNESS_DIR/probe.out"
pass "race: $raced of $rounds second keys sent with the first in one burst still found their first-key binding; from a first key to sway's answer to the plain bindings: $(probe_lines '^stats ' | tail -n1 | sed 's/.*disarm-us //') µs"

# A window that closes takes its first key's focus along: the key still
# comes (a binding whose focus finds no window would send no event).
sway_window gamma
probe_say "first X $WINDOW_CON"
probe_sync
kill "$WINDOW_PID"
harness_wait "gamma to close" process_gone "$WINDOW_PID"
harness_wait "sway to drop gamma" bash -c "! swaymsg -t get_tree -r | jq -e '.. | objects | select(.id? == $WINDOW_CON)' >/dev/null"
probe_sync
n=$(probe_key_count)
sway_step down Super_L
sway_step tap x
sway_step up Super_L
[ "$(probe_key_words "$n" | cut -d' ' -f2)" = X ] || fail "Super+x after its window closed gave: $(probe_key_words "$n")"
pass "a first key whose window closed still reaches the sink"

# A reload drops every run-time binding and bar: they are made again.
reads=$(grep -c 'sway configuration read' "$HARNESS_DIR/probe.err")
swaymsg -q reload
harness_wait "the probe to read the configuration again" \
  bash -c "[ \$(grep -c 'sway configuration read' '$HARNESS_DIR/probe.err') -gt $reads ]"
probe_sync
n=$(probe_key_count)
sway_step down Super_L
sway_step tap g
sway_step up Super_L
[ "$(probe_key_words "$n" | cut -d' ' -f2)" = G ] || fail "Super+g after a reload gave: $(probe_key_words "$n")"
pass "after sway reloads, the bars and bindings are made again"

# A second keyboard (sway groups no virtual keyboard): Shift there says
# Super is up while it is held on the first; the next key's binding says
# better, and no key is lost.
second_input_start
n=$(probe_key_count)
sway_step down Super_L
second_input tap Shift_L
sway_step tap g
sway_step up Super_L
[ "$(probe_key_words "$n" | cut -d' ' -f2,4)" = "G 800000" ] ||
  fail "Super+g with Shift tapped on a second keyboard gave: $(probe_key_words "$n")"
pass "a second keyboard's modifier change loses no key: the binding's own modifiers come with it"

probe_say capture off
probe_sync
super_g_reaches alpha || fail "with capture off Super+g did not reach the window"
probe_say capture on
probe_sync
n=$(probe_key_count)
sway_step down Super_L
sway_step tap g
sway_step up Super_L
[ "$(probe_key_words "$n" | cut -d' ' -f2)" = G ] || fail "with capture on again Super+g gave: $(probe_key_words "$n")"
pass "capture off gives the keys back; on again takes them"

probe_say stats
harness_wait "the probe's stats" bash -c "[ \$(grep -c '^stats ' '$HARNESS_DIR/probe.out') -ge 2 ]"
probe_lines '^stats ' | tail -n1 | grep -q ' while-key 0 ' || fail "the probe waited on sway while a key was handled"
pass "0 waits on sway while handling a key"
