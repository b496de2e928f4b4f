#!/usr/bin/env bash
# Chromium's tabs: the AT-SPI tab service's checks (tab_checks.sh) and
# winhop's with the tab as its target (winhop_tab_checks.sh), on one browser.
# A first Chromium starts before accessibility is on, which it never comes
# onto the bus for: winhop turns accessibility on and says, once each, what
# that means and that this Chromium must be restarted. The checks run on a
# second one, started afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/browser_harness.sh"
. "$here/../desktop/steps.sh"
. "$here/tab_checks.sh"
. "$here/winhop_tab_checks.sh"

browser_require chromium
browser_desktop_start --accessibility-off
# BROWSER_PAGES=50 measures with a fuller strip; winhop's checks need five.
pages=${BROWSER_PAGES:-5}
make_pages "$pages"

CHROMIUM_PROFILE=$HARNESS_DIR/chromium-too-early start_chromium "${PAGE_URLS[0]}"
early=$CHROMIUM_PID
winhop_tabs_start
harness_wait "winhop to turn accessibility on" a11y_enabled
HARNESS_TIMEOUT=60 harness_wait "winhop to say that Chromium must be restarted" \
  grep -q "until Chromium is restarted" "$HARNESS_DIR/winhop.err"
pass "chromium: $(grep -o 'turned accessibility on.*' "$HARNESS_DIR/winhop.err")"
pass "chromium: $(grep -o 'Chromium (pid.*' "$HARNESS_DIR/winhop.err")"
stop_browser "$early"

start_chromium "${PAGE_URLS[@]}"
probe_start
tab_suite_live chromium "$CHROMIUM_PID" "$CHROMIUM_WINDOW" "$pages" "Tab 1"
winhop_tab_checks chromium "$CHROMIUM_PID" "$CHROMIUM_WINDOW"
tab_suite_stopped chromium "$CHROMIUM_PID" "$CHROMIUM_WINDOW" winhop_while_stopped chromium "$CHROMIUM_WINDOW"
winhop_quit_mid_bind chromium "$CHROMIUM_PID"
said_once chromium "turned accessibility on"
said_once chromium "until Chromium is restarted"
winhop_tabs_end chromium
