#!/usr/bin/env bash
# `cmake --install` into a fresh prefix gives exactly the expected tree; both
# desktop entries pass desktop-file-validate; the installed programs run and
# winhop finds its sound where it looks for it.
set -u
build=${WINHOP_BUILD:?the build folder}
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
expected="bin/winhop
bin/winhopctl
share/applications/winhop.desktop
share/doc/winhop/README
share/doc/winhop/changelog.gz
share/doc/winhop/copyright"
# winhop's GNOME Shell extension, where the shell looks for every user's.
for file in chords.js extension.js interface.js metadata.json overlay.js service.js windows.js; do
  expected+=$'\n'"share/gnome-shell/extensions/winhop@glidera.com/$file"
done
for size in 128 16 22 24 256 32 48 64; do
  expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/winhop.png"
done
expected+="
share/icons/hicolor/scalable/apps/winhop.svg
share/man/man1/winhop.1.gz
share/man/man1/winhopctl.1.gz
share/winhop/autostart/winhop.desktop
share/winhop/sounds/Funk.wav"
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] ||
  fail "the installed tree differs:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual"))"
echo "ok: the installed tree"

for entry in share/applications/winhop.desktop share/winhop/autostart/winhop.desktop; do
  out=$(desktop-file-validate "$prefix/$entry" 2>&1) || fail "$entry: $out"
  [ -z "$out" ] || fail "$entry: $out"
done
grep -qx 'Categories=Utility;' "$prefix/share/applications/winhop.desktop" || fail "not in Utility"
echo "ok: desktop-file-validate on both entries"
# KWin grants what the entry asks to the program at the path Exec names:
# where the package puts winhop (tests/kwin/window_management.sh runs it).
grep -qx 'Exec=/usr/bin/winhop' "$prefix/share/applications/winhop.desktop" ||
  fail "the entry's Exec is not the packaged program's path: $(grep '^Exec=' "$prefix/share/applications/winhop.desktop")"
grep -qx 'X-KDE-Wayland-Interfaces=org_kde_plasma_window_management' "$prefix/share/applications/winhop.desktop" ||
  fail "the entry asks KWin for no window management"
echo "ok: the entry asks KWin to let /usr/bin/winhop manage windows"

for size in 16 22 24 32 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/winhop.png" | grep -q "$size x $size" ||
    fail "the ${size}x${size} icon is not that size"
done
echo "ok: every icon is its size"

[ "$("$prefix/bin/winhop" --version)" = "$("$build/winhop" --version)" ] || fail "installed winhop --version"
"$prefix/bin/winhopctl" --version | grep -qx 'winhopctl [0-9.]*' || fail "installed winhopctl --version"
cmp -s "$prefix/share/winhop/sounds/Funk.wav" "$build/share/winhop/sounds/Funk.wav" || fail "the sound differs"
head -c 4 "$prefix/share/winhop/sounds/Funk.wav" | grep -q RIFF || fail "Funk.wav is not a WAV file"
echo "ok: the installed programs run; the sound is in share/winhop/sounds beside bin"
