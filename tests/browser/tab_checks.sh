# The checks both browser suites run on one browser, through tab_probe:
# source after browser_harness.sh, start the browser, then
#   probe_start; tab_suite NAME PID WINDOW COUNT FIRST_TITLE
# which is, in this order (others' checks may go between them):
#   tab_suite_live NAME PID WINDOW COUNT FIRST_TITLE   everything with the
#       browser running; leaves tab "t" bound, COUNT - 1 tabs open
#   tab_suite_stopped NAME PID WINDOW [HOOK...]   the browser SIGSTOPped, HOOK
#       run while it is, then let go on
#   tab_suite_quit NAME PID   the browser quits
# Every wait polls with a deadline; timings are printed, never gated on,
# but for the one bound that says a stopped browser stalled the loop.

probe_start() {
  [ -x "${TAB_PROBE:-}" ] || fail "TAB_PROBE is not set to the tab_probe program"
  coproc PROBE { "$TAB_PROBE" 2>"$HARNESS_DIR/probe.err"; }
  harness_track "$PROBE_PID"
}

# Sends one command, sets REPLY to its answer line.
probe() {
  echo "$*" >&"${PROBE[1]}" || fail "tab_probe is gone (asked: $*); it said: $(tail -n 5 "$HARNESS_DIR/probe.err")"
  read -r -t 90 REPLY <&"${PROBE[0]}" || fail "tab_probe did not answer: $*"
}

# "PID X Y W H TITLE" of a browser's window, as the probe takes it.
window_facts() {
  local title
  title=$(xprop -id "$2" -notype _NET_WM_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p')
  echo "$1 $(window_geometry "$2") $title"
}

window_title() { xprop -id "$1" -notype _NET_WM_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
title_is() { window_title "$1" | grep -q "^$2"; }

# Whether the tab's box lies in the window and is a tab's, not the strip's.
tab_box_in_window() {
  local x y w h wx wy ww wh
  probe extents "$1"
  read -r _ x y w h <<<"$REPLY"
  [ "$x" != none ] || return 1
  read -r wx wy ww wh <<<"$(window_geometry "$2")"
  ((x >= wx && y >= wy && x + w <= wx + ww && y + h <= wy + wh && w > 0 && w < ww / 2))
}

index_is() { probe index "$1"; [ "$REPLY" = "index $2" ]; }

tab_suite() {
  tab_suite_live "$@"
  tab_suite_stopped "$1" "$2" "$3"
  tab_suite_quit "$1" "$2"
}

tab_suite_live() {
  local name=$1 pid=$2 window=$3 count=$4 first_title=$5

  probe wait-strip "$pid" 30000
  if [[ $REPLY != strip* ]]; then
    probe apps
    fail "$name: no tab strip found for pid $pid; the cache holds: $REPLY"
  fi
  pass "$name: tab strip found (${REPLY#strip } ms after the probe asked)"

  probe bind t $(window_facts "$pid" "$window")
  [[ $REPLY == "tab 0/$count "* ]] || fail "$name: the selected tab is not the first of $count: $REPLY"
  harness_wait "$name: the selected tab's box inside the window" tab_box_in_window t "$window"
  probe extents t
  pass "$name: selected tab 1 of $count, box ${REPLY#extents } in window $(window_geometry "$window")"

  probe select-index t 1 5000
  [[ $REPLY == selected* ]] || fail "$name: selecting tab 2 brought no selected event: $REPLY"
  harness_wait "$name: the browser to show tab 2" title_is "$window" "Tab 2"
  pass "$name: tab 2 selected through select(), its event after ${REPLY#selected } ms"
  probe select t 5000
  [[ $REPLY == selected* ]] || fail "$name: selecting the bound tab again: $REPLY"
  harness_wait "$name: the browser to show tab 1" title_is "$window" "$first_title"
  pass "$name: the bound tab selected again"

  # The window moves: the host says so, the boxes follow.
  local before after
  probe extents t
  before=${REPLY#extents }
  local geometry
  geometry=$(window_geometry "$window")
  # Out of a maximized state first: openbox moves no maximized window.
  wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
  wmctrl -i -r "$window" -e 0,137,91,1000,650
  harness_wait "$name: the window to move" eval '[ "$(window_geometry "$window")" != "$geometry" ]'
  moved_box() {
    probe moved $(window_facts "$pid" "$window")
    probe extents t
    [ "${REPLY#extents }" != "$before" ] && tab_box_in_window t "$window"
  }
  harness_wait "$name: the tab's box to follow the window" moved_box
  probe extents t
  after=${REPLY#extents }
  pass "$name: after a move the tab's box is $after (was $before)"

  # Ctrl+Shift+PageDown moves the selected tab one place right: Firefox
  # makes a new object of it, Chromium keeps it; the handle follows either.
  xdotool windowactivate --sync "$window"
  xdotool key --clearmodifiers ctrl+shift+Next
  harness_wait "$name: the bound tab to be second" index_is t "1/$count"
  probe alive t
  [ "$REPLY" = "alive yes" ] || fail "$name: the moved tab died: $REPLY"
  probe select-index t 0 5000
  probe select t 5000
  [[ $REPLY == selected* ]] || fail "$name: the moved tab could not be selected: $REPLY"
  harness_wait "$name: the browser to show the moved tab" title_is "$window" "$first_title"
  pass "$name: the moved tab is followed and selected again"

  # A closed tab is dead, the others live on.
  probe select-index t 2 5000
  [[ $REPLY == selected* ]] || fail "$name: selecting the third tab brought no selected event: $REPLY"
  harness_wait "$name: the third tab shown" eval '! title_is "$window" "$first_title"'
  probe bind c $(window_facts "$pid" "$window")
  [[ $REPLY == "tab 2/$count "* ]] || fail "$name: binding the third tab: $REPLY"
  xdotool windowactivate --sync "$window"
  xdotool key --clearmodifiers ctrl+w
  probe wait-alive c no 10000
  [[ $REPLY == "alive no"* ]] || fail "$name: the closed tab still looks alive: $REPLY"
  local closed=${REPLY#alive no }
  probe alive t
  [ "$REPLY" = "alive yes" ] || fail "$name: closing another tab killed the bound one"
  pass "$name: a closed tab is dead after $closed ms; the bound one lives"
  count=$((count - 1))

  # What a key costs, and a selection until the browser's event.
  probe bench-lookups t 5000
  echo "measure: $name cache lookup (selected tab + its box), us: median p99 max = ${REPLY#lookups }"
  probe bench-select t 100 2000
  echo "measure: $name selection until the selected event, ms: median p90 max got = ${REPLY#selections }"
  probe stall
}

tab_suite_stopped() {
  local name=$1 pid=$2 window=$3
  shift 3
  # A stopped browser: its calls time out, the loop goes on.
  kill -STOP "$pid"
  probe select t 1500
  probe moved $(window_facts "$pid" "$window")
  probe wait-alive t no 1500
  probe stall
  local stall=${REPLY#stall }
  [ $# -gt 0 ] && "$@"
  kill -CONT "$pid"
  echo "measure: $name the loop's longest stall with the browser stopped: $stall ms"
  awk -v s="$stall" 'BEGIN { exit !(s < 200) }' ||
    fail "$name: the loop stalled $stall ms while the browser was stopped (a call waited)"
  # Each selection asked for while it was stopped (the probe's of the bound
  # tab, a hook's through winhop) lands now, in an order of the browser's own,
  # and may land after a selection asked for now, undoing it before the probe
  # sees it: asked again, it is served after them. The first tab is the one
  # asked for, which none of them chose (the bound tab was moved off it): the
  # tab one of them left selected would make no event when selected again.
  local tries=0
  until probe select-index t 0 5000; [[ $REPLY == selected* ]]; do
    ((++tries < 3)) || fail "$name: no selection after the browser went on: $REPLY"
  done
  pass "$name: stopped, the browser never held the loop more than $stall ms; going on, it selects again"
}

tab_suite_quit() {
  local name=$1 pid=$2
  # The browser quits: its tabs die, the service goes on.
  stop_browser "$pid"
  probe wait-alive t no 10000
  [[ $REPLY == "alive no"* ]] || fail "$name: a tab of a browser that quit still looks alive: $REPLY"
  probe stall
  probe warnings
  pass "$name: the browser quit, its tab is dead and the service answers ($REPLY)"
}
