#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` in a build folder makes it, lintian
# reports no error, it has no maintainer scripts, and unpacked into a fresh
# root its programs run.
#   tests/install/package.sh BUILD_FOLDER
set -u
build=${1:?the build folder}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/out/winhop_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no .deb: $(cat "$work/cpack.log")"
echo "ok: cpack made $(basename "$deb")"

dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "shlibdeps found no Qt: $(dpkg-deb -f "$deb" Depends)"
mkdir "$work/control"
dpkg-deb -e "$deb" "$work/control"
scripts=$(ls "$work/control" | grep -vxE 'control|md5sums')
[ -z "$scripts" ] || fail "maintainer scripts: $scripts"
echo "ok: dependencies from shlibdeps, no maintainer scripts"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
grep '^E:' "$work/lintian.log" && fail "lintian reports errors"
grep -E '^[WI]:' "$work/lintian.log"
echo "ok: lintian reports no error"

dpkg-deb -x "$deb" "$work/root"
version=$(env -u DISPLAY "$work/root/usr/bin/winhop" --version) || fail "winhop --version"
[ "$version" = "winhop $(dpkg-deb -f "$deb" Version)" ] || fail "winhop --version said $version"
"$work/root/usr/bin/winhopctl" --version | grep -qx "winhopctl $(dpkg-deb -f "$deb" Version)" ||
  fail "winhopctl --version"
[ -f "$work/root/usr/share/winhop/sounds/Funk.wav" ] || fail "no sound in the package"
[ -f "$work/root/usr/share/gnome-shell/extensions/winhop@glidera.com/metadata.json" ] ||
  fail "no GNOME Shell extension in the package"
echo "ok: the unpacked package runs winhop --version and winhopctl --version"
