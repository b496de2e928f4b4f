#!/usr/bin/env bash
# Chromium's tabs through the AT-SPI tab service: one browser, every check
# (tab_checks.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/browser_harness.sh"
. "$here/tab_checks.sh"

browser_require chromium
browser_desktop_start
# BROWSER_PAGES=50 measures with a fuller strip.
pages=${BROWSER_PAGES:-3}
make_pages "$pages"
start_chromium "${PAGE_URLS[@]}"
probe_start
tab_suite chromium "$CHROMIUM_PID" "$CHROMIUM_WINDOW" "$pages" "Tab 1"
