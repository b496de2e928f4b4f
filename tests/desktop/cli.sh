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

printf '[General]\nTypeKey=1\nSetKey_ActiveWindow=x\nSetKey_UnderMouse=2\n' >"$config/com.glidera.Winhop.conf"
cp "$config/com.glidera.Winhop.conf" "$config/before"
out=$(XDG_CONFIG_HOME=$config "$winhop" --check-config)
[ $? = 1 ] || fail "--check-config passed a broken file"
for line in "$config/com.glidera.Winhop.conf:" 'TypeKey = "1": 1 (Super), the type modifier' \
  'SetKey_ActiveWindow = "x": 0 (Shift), binds the focused window' \
  'SetKey_SafariTab = missing: 0 (Shift), binds a browser'"'"'s selected tab'; do
  grep -qxF -- "$line" <<<"$out" || fail "--check-config lacks '$line': $out"
done
cmp -s "$config/com.glidera.Winhop.conf" "$config/before" || fail "--check-config changed the file"
rm "$config/com.glidera.Winhop.conf"
XDG_CONFIG_HOME=$config "$winhop" --check-config | grep -q 'not there yet' || fail "--check-config without a file"
[ ! -e "$config/com.glidera.Winhop.conf" ] || fail "--check-config wrote the defaults"
echo "ok: --check-config shows each key, its value and modifier, and writes nothing"
