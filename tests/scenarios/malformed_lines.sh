#!/usr/bin/env bash
# Each case is a small scenario whose last line cannot be understood: the run
# must exit 2, name that line as FILE:LINE: with the reason, and run nothing of
# the line itself.
set -u
sim=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

# reason (a part of it)  |  the scenario, lines separated by \n
cases=(
  'unknown word frobnicate|frobnicate 1 2'
  'unknown window T9|app Terminal\nfocus T9'
  'unknown application Mail|window T1 app=Mail pos=0,0 size=10,10'
  'already used|app Terminal\nwindow T1 app=Terminal pos=0,0 size=10,10\nwindow T1 app=Terminal pos=0,0 size=10,10'
  'x: left is not a number|pointer left 10'
  'pos: 1,2,3 is not two numbers|app A\nwindow W app=A pos=1,2,3 size=10,10'
  'missing size=|app A\nwindow W app=A pos=1,2'
  'missing key name|start\nkey'
  'expected K=V, got Terminal|app A\nwindow W Terminal pos=0,0 size=1,1'
  'unknown word colour=red|app A\nwindow W app=A pos=0,0 size=1,1 colour=red'
  'is not an ID|app A\nwindow W.1 app=A pos=0,0 size=1,1'
  'pid: 12x is not a 32-bit integer|app A pid=12x'
  'neither a 32-bit integer nor a quoted text|pref TypeKey 4294967296'
  'not closed|notify type=set str="AB'
  'backslash|notify type=set str="A\\x"'
  'a quote may only open a word|notify type=set str=a"b"'
  'must end at its closing quote|bundle "/x"y'
  'unknown key name hyper|start\nkey hyper'
  'unknown key name code=9223372036854775808|start\nkey code=9223372036854775808'
  'unknown key name code=-1|start\nkey code=-1'
  'unknown modifier meta|press fn meta'
  'the menu has no entry "Preferences"|start\nmenu Preferences'
  'a menu entry with a blank is quoted: menu "Hide Icon"|start\nmenu Hide Icon'
  'tap-off takes timeout or user|tap-off now'
  'cannot show windows|show windows'
  'a check needs a command above it|# nothing ran yet\nexpect tap enabled'
  'missing the effect line|start\nexpect'
  'unexpected word now|start\nexpect-nothing now'
  'started already|start\nstart'
  'before start|start\naccessibility off'
)

for entry in "${cases[@]}"; do
  reason=${entry%%|*}
  file=$dir/case.scn
  printf '%b\n' "${entry#*|}" >"$file"
  line=$(wc -l <"$file")
  "$sim" "$file" >"$dir/out" 2>"$dir/err"
  status=$?
  if [ $status -ne 2 ] || ! grep -qF -- "$file:$line: " "$dir/err" || ! grep -qF -- "$reason" "$dir/err"; then
    echo "case '${entry#*|}': exit $status, stderr: $(cat "$dir/err"); expected 2 and '$file:$line: ...$reason'" >&2
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "${#cases[@]} malformed lines rejected"
exit $((failures > 0))
