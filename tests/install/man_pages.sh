#!/usr/bin/env bash
# The man pages render without a warning, and each names every option and
# command its program's --help lists.
set -u
build=${WINHOP_BUILD:?the build folder}
fail() { echo "FAIL: $*" >&2; exit 1; }

check() {
  local page=$1 program=$2 text warnings
  warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
  text=$(zcat "$page" | LC_ALL=C.UTF-8 MANWIDTH=200 man -l - 2>/dev/null | sed 's/‐/-/g')
  shift 2
  for word in $("$program" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,') "$@"; do
    grep -qF -- "$word" <<<"$text" || fail "$page does not mention $word"
  done
}
man="$build/packaging"
check "$man/winhop.1.gz" "$build/winhop" TypeKey SetKey_ActiveWindow SetKey_UnderMouse SetKey_SafariTab \
  'EXIT STATUS' 'com.glidera.Winhop.conf' Super+Control+Alt ListBindings
check "$man/winhopctl.1.gz" "$build/winhopctl" see set call keyboard quit list 'EXIT STATUS'
echo "ok: both man pages render cleanly and name every option"
