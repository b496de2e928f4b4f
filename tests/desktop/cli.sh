#!/usr/bin/env bash
# The program's command line: --help and --version answer without a display;
# without a reachable display winhop says so in one line and fails.
set -u
winhop="${WINHOP_BUILD:-$(dirname "$0")/../../build}/winhop"
fail() { echo "FAIL: $*" >&2; exit 1; }

env -u DISPLAY "$winhop" --help | grep -q -- '--version' || fail "--help does not list the options"
version=$(env -u DISPLAY "$winhop" --version) || fail "--version failed"
[[ $version =~ ^winhop\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said '$version'"

for display in "" ":4095"; do
  err=$(DISPLAY=$display "$winhop" 2>&1 >/dev/null)
  status=$?
  [ $status -ne 0 ] || fail "started without a display ('$display')"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "more than one line for '$display': $err"
  [[ $err == *"X display"* ]] || fail "unclear message for '$display': $err"
done
DISPLAY= "$winhop" --bogus 2>/dev/null; [ $? = 2 ] || fail "an unknown argument was accepted"
echo "ok: --help, --version, no display, bad argument"

# --ready-fd is checked before anything is opened: with a display that cannot
# be reached, the descriptor's fault is what is said.
for fd in 9 abc 99999999999 -1 ""; do
  err=$(DISPLAY=:4095 "$winhop" --ready-fd "$fd" 2>&1 9>&-)
  status=$?
  [ $status = 2 ] || fail "--ready-fd '$fd' exited $status"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "more than one line for --ready-fd '$fd': $err"
  [[ $err == "winhop: --ready-fd"* ]] || fail "unclear message for --ready-fd '$fd': $err"
done
err=$(DISPLAY=:4095 "$winhop" --ready-fd=9 9>/dev/null 2>&1)
[[ $err == *"X display"* ]] || fail "an open --ready-fd=9 was refused: $err"
err=$(DISPLAY=:4095 "$winhop" --ready-fd 2>&1); [ $? = 2 ] && [[ $err == *"needs a value"* ]] ||
  fail "a missing --ready-fd value: $err"
echo "ok: --ready-fd is a number, in range and open, or winhop exits 2 before opening anything"

config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
out=$(XDG_CONFIG_HOME=$config "$winhop" --autostart on) || fail "--autostart on failed"
entry="$config/autostart/winhop.desktop"
[[ $out == *"$entry"* ]] || fail "--autostart on did not say where: $out"
desktop-file-validate "$entry" || fail "the autostart entry is not valid"
grep -qx "Exec=$(readlink -f "$winhop")" "$entry" || fail "the entry does not start this winhop: $(cat "$entry")"
out=$(XDG_CONFIG_HOME=$config "$winhop" --autostart off) || fail "--autostart off failed"
[ ! -e "$entry" ] && [[ $out == *"removed $entry"* ]] || fail "--autostart off: $out"
echo "ok: --autostart on writes a valid entry and says where; off removes it"

conf="$config/com.glidera.Winhop.conf"
printf '[General]\nTypeKey=1\nSetKey_ActiveWindow=x\nSetKey_UnderMouse=2\n' >"$conf"
cp "$conf" "$config/before"
out=$(XDG_CONFIG_HOME=$config "$winhop" --check-config)
[ $? = 1 ] || fail "--check-config passed a broken file"
for line in "$conf:" 'TypeKey = "1": Super, the type modifier (as written)' \
  'SetKey_ActiveWindow = "x": Shift, binds the focused window (the default: "x" names no modifier)' \
  'SetKey_SafariTab not set: Alt, binds the browser tab (the default: not in the file)' \
  "  SetKey_ActiveWindow = \"x\" in $conf names no modifier (Shift, Super, Control, Alt or 0 to 3): using its default, Shift"; do
  grep -qxF -- "$line" <<<"$out" || fail "--check-config lacks '$line': $out"
done
cmp -s "$conf" "$config/before" || fail "--check-config changed the file"

# Names, and a type modifier that a set role has too: what winhop uses, and why.
printf 'TypeKey = alt\nSetKey_UnderMouse=Ctrl\n' >"$conf"
out=$(XDG_CONFIG_HOME=$config "$winhop" --check-config)
[ $? = 1 ] || fail "--check-config passed a type modifier in conflict"
for line in 'TypeKey = "alt": Super, the type modifier (the default: in conflict with SetKey_SafariTab, both Alt)' \
  'SetKey_UnderMouse = "Ctrl": Control, binds the window under the pointer (as written)'; do
  grep -qxF -- "$line" <<<"$out" || fail "--check-config lacks '$line': $out"
done
printf 'TypeKey=Control\nSetKey_ActiveWindow=shift\nSetKey_UnderMouse=SUPER\nSetKey_SafariTab=3\n' >"$conf"
XDG_CONFIG_HOME=$config "$winhop" --check-config >/dev/null || fail "--check-config refused names"

# What cannot be read at all: one line, no crash, the defaults.
rm "$conf"; mkdir "$conf"
out=$(XDG_CONFIG_HOME=$config "$winhop" --check-config)
[ $? = 1 ] && [ "$(grep -c '^  ' <<<"$out")" = 1 ] && grep -qF "is a folder" <<<"$out" ||
  fail "--check-config on a folder: $out"
rmdir "$conf"; : >"$conf"
out=$(XDG_CONFIG_HOME=$config "$winhop" --check-config)
[ $? = 1 ] && [ "$(grep -c '^  ' <<<"$out")" = 1 ] && grep -qF "is empty" <<<"$out" ||
  fail "--check-config on an empty file: $out"
rm "$conf"
XDG_CONFIG_HOME=$config "$winhop" --check-config | grep -q 'not there yet' || fail "--check-config without a file"
[ ! -e "$conf" ] || fail "--check-config wrote the defaults"
echo "ok: --check-config shows what winhop uses for each role and why, and writes nothing"

# What a Linux user reads names Linux keys and no other platform's words.
for text in "$("$winhop" --help)" "$(XDG_CONFIG_HOME=$config "$winhop" --check-config)" \
  "$("$(dirname "$winhop")/winhopctl" --help)"; do
  words=$(sed 's/SetKey_SafariTab//g' <<<"$text" | grep -oiwE 'safari|glidera\)|fn|option|cmd|command key')
  [ -z "$words" ] || fail "other platforms' words: $words in: $text"
done
grep -q 'Alt for the browser tab' <<<"$("$winhop" --help)" || fail "--help does not name the browser tab's modifier"
echo "ok: winhop --help, --check-config and winhopctl --help speak of Super, Alt and the browser tab"
