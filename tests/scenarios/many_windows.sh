#!/usr/bin/env bash
# A desktop of 100,000 windows in 1,000 applications loads and runs like a
# small one: the newest window is in front, binding and switching work. The
# desktop used to be built in quadratic time (100,000 windows took hours), so
# the test's timeout catches a return of that.
set -u
sim=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
awk 'BEGIN {
  for (a = 0; a < 1000; a++) {
    printf "app A%d\n", a
    for (w = 0; w < 100; w++)
      printf "window W%d_%d app=A%d pos=%d,%d size=200,100\n", a, w, a, w, a % 700
  }
  print "focus W500_7"
  print "start"
  print "expect-not alert \"winhop is currently running.\" \"\""
  print "press fn shift"
  print "key a"
  print "release fn shift"
  print "expect raise W500_7"
  print "expect front A500"
  print "pointer 150 320"
  print "press fn control"
  print "show state"
  print "expect state listening=0 fnDown=1 shDown=0 alDown=0 ctDown=1 commandString=\"\" frontApp=W999_99 enKeyboard=1"
}' >"$dir/many.scn"
"$sim" "$dir/many.scn" >"$dir/out" 2>&1 || { tail -n 20 "$dir/out" >&2; exit 1; }
echo "100000 windows loaded and used"
