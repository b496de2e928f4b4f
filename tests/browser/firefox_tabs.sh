#!/usr/bin/env bash
# Firefox ESR's tabs: the AT-SPI tab service's checks (tab_checks.sh) and
# winhop's with the tab as its target (winhop_tab_checks.sh), on one browser.
# Accessibility is off when Firefox starts: winhop turns it on and says so
# once. Firefox, already running, comes onto the bus at once if one of its
# windows has the focus, else when one next gets it: here it has not (the
# other window took it), and is activated.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/browser_harness.sh"
. "$here/../desktop/steps.sh"
. "$here/tab_checks.sh"
. "$here/winhop_tab_checks.sh"

browser_require firefox
browser_desktop_start --accessibility-off
# BROWSER_PAGES=50 measures with a fuller strip; winhop's checks need five.
pages=${BROWSER_PAGES:-5}
make_pages "$pages"
start_firefox "${PAGE_URLS[@]}"
winhop_tabs_start
harness_wait "winhop to turn accessibility on" a11y_enabled
harness_wait "winhop to say it turned accessibility on" grep -q "turned accessibility on" "$HARNESS_DIR/winhop.err"
pass "firefox: winhop turned accessibility on: $(grep -o 'turned accessibility on.*' "$HARNESS_DIR/winhop.err")"
activate "$FIREFOX_WINDOW"

probe_start
tab_suite_live firefox "$FIREFOX_PID" "$FIREFOX_WINDOW" "$pages" "Tab 1"
winhop_tab_checks firefox "$FIREFOX_PID" "$FIREFOX_WINDOW"
tab_suite_stopped firefox "$FIREFOX_PID" "$FIREFOX_WINDOW" winhop_while_stopped firefox "$FIREFOX_WINDOW"
winhop_quit_mid_bind firefox "$FIREFOX_PID"
said_once firefox "turned accessibility on"
grep -q "Chromium (pid" "$HARNESS_DIR/winhop.err" && fail "firefox: winhop advised a restart of Chromium: $(grep "Chromium (pid" "$HARNESS_DIR/winhop.err")"
winhop_tabs_end firefox
