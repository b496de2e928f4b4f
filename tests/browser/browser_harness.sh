# The browser-test harness: a private desktop (tests/desktop/harness.sh) with
# accessibility on before any browser starts, and Firefox ESR and Chromium on
# private profiles. Source it from a bash script, then
#
#   browser_require NAME...   skips the test (77) unless each browser is
#       installed (firefox, chromium)
#   browser_desktop_start [--accessibility-off] [desktop_start options]   the
#       desktop, then the accessibility bus (org.a11y.Bus) started and
#       IsEnabled set (left off with --accessibility-off, for winhop to turn
#       on); exports A11Y_BUS_ADDRESS
#   a11y_enabled   whether org.a11y.Status says IsEnabled
#   make_pages N   N local pages $HARNESS_DIR/pages/tabI.html titled "Tab I"
#       (I = 1..N); their file:// addresses in PAGE_URLS
#   start_firefox URL...   Firefox ESR as a new instance on a fresh profile;
#       FIREFOX_PID, FIREFOX_WINDOW once its window is managed and named
#   start_chromium URL...   the same for Chromium; CHROMIUM_PID, CHROMIUM_WINDOW
#       (its profile in $CHROMIUM_PROFILE when set)
#   stop_browser PID   ends the browser's whole process group, politely first
#   window_of_pid PID   the managed client window whose _NET_WM_PID is PID
#
# Each browser runs in a process group of its own (setsid), so its helpers
# end with it; every browser still running is stopped before the desktop
# goes, whatever way the test exits.

. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../desktop" && pwd)/harness.sh"

BROWSER_PIDS=()

browser_program() {
  case $1 in
    firefox) command -v firefox-esr || command -v firefox ;;
    chromium) command -v chromium || command -v chromium-browser ;;
    *) return 1 ;;
  esac
}

browser_require() {
  local name
  for name in "$@"; do
    browser_program "$name" >/dev/null || skip "$name is not installed (scripts/setup installs it)"
  done
  for name in dbus-send wmctrl; do
    command -v "$name" >/dev/null || fail "$name is missing (scripts/setup installs it)"
  done
}

browser_desktop_start() {
  local enable=1
  if [ "${1:-}" = --accessibility-off ]; then enable=; shift; fi
  desktop_start "$@"
  # Browsers first, while the desktop they talk to is still there.
  trap 'stop_all_browsers; desktop_stop' EXIT
  export HOME="$HARNESS_DIR/home"
  mkdir -p "$HOME"
  # GNOME_ACCESSIBILITY=0 keeps Firefox off the bus even with IsEnabled set.
  unset GNOME_ACCESSIBILITY NO_AT_BRIDGE
  export GTK_A11Y=atspi
  # The session bus starts at-spi-bus-launcher on this call; IsEnabled must
  # be on before a browser starts: Chromium never appears if it was not.
  harness_wait "the accessibility bus" eval "a11y_address >/dev/null"
  if [ -n "$enable" ]; then
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
      variant:boolean:true >/dev/null || fail "could not turn accessibility on"
  fi
  A11Y_BUS_ADDRESS=$(a11y_address)
  export A11Y_BUS_ADDRESS
  # The launcher outlives a killed session bus for a moment; stopped with
  # the rest (its own bus daemon and the registry end with it).
  local launcher
  launcher=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus |
    awk '{print $NF}')
  [ -n "$launcher" ] && harness_track "$launcher"
}

a11y_enabled() {
  dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Get string:org.a11y.Status string:IsEnabled 2>/dev/null |
    grep -q true
}

a11y_address() {
  local address
  address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null) || return 1
  address=$(echo "$address" | tr -d ' ')
  [ -n "$address" ] && echo "$address"
}

make_pages() {
  local n=$1 i
  mkdir -p "$HARNESS_DIR/pages"
  PAGE_URLS=()
  for ((i = 1; i <= n; i++)); do
    printf '<!doctype html><html><head><meta charset="utf-8"><title>Tab %d</title></head>\n<body><h1>Tab %d</h1><p>A page of the browser tests.</p></body></html>\n' \
      "$i" "$i" >"$HARNESS_DIR/pages/tab$i.html"
    PAGE_URLS+=("file://$HARNESS_DIR/pages/tab$i.html")
  done
}

# A profile that opens no first-run, welcome or update page, restores no
# session, reports nothing, and asks no question on quit.
firefox_profile() {
  local dir=$1
  mkdir -p "$dir"
  cat >"$dir/user.js" <<'EOF'
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.startup.firstrunSkipsHomepage", true);
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.sessionstore.max_resumed_crashes", 0);
user_pref("browser.startup.page", 0);
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.tabs.warnOnCloseOtherTabs", false);
user_pref("browser.warnOnQuit", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.unified", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.enabled", false);
user_pref("app.update.auto", false);
user_pref("app.normandy.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.crashReports.unsubmittedCheck.enabled", false);
user_pref("browser.tabs.crashReporting.sendReport", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.discovery.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("accessibility.force_disabled", 0);
EOF
}

# Runs a browser in a process group of its own; BROWSER_PID.
spawn_browser() {
  local name=$1; shift
  harness_spawn "$name" setsid "$@"
  BROWSER_PID=$HARNESS_PID
  BROWSER_PIDS+=("$BROWSER_PID")
}

start_firefox() {
  local program profile="$HARNESS_DIR/firefox-profile"
  program=$(browser_program firefox) || skip "firefox is not installed"
  firefox_profile "$profile"
  MOZ_CRASHREPORTER_DISABLE=1 MOZ_CRASHREPORTER=0 spawn_browser firefox \
    env MOZ_CRASHREPORTER_DISABLE=1 "$program" --no-remote --new-instance --profile "$profile" "$@"
  FIREFOX_PID=$BROWSER_PID
  FIREFOX_WINDOW=$(wait_browser_window "$FIREFOX_PID" Firefox)
}

start_chromium() {
  local program
  program=$(browser_program chromium) || skip "chromium is not installed"
  local flags=(--user-data-dir="${CHROMIUM_PROFILE:-$HARNESS_DIR/chromium-profile}" --no-first-run --password-store=basic
    --disable-features=NativeNotifications --disable-background-networking
    --disable-component-update --disable-sync --disable-quic --disable-gpu)
  # Chromium will not start as root inside its sandbox.
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  spawn_browser chromium "$program" "${flags[@]}" "$@"
  CHROMIUM_PID=$BROWSER_PID
  CHROMIUM_WINDOW=$(wait_browser_window "$CHROMIUM_PID" Chromium)
}

window_of_pid() {
  local w
  for w in $(xprop -root -notype _NET_CLIENT_LIST | sed 's/.*#//' | tr -d ','); do
    if [ "$(xprop -id "$w" -notype _NET_WM_PID 2>/dev/null | awk '{print $NF}')" = "$1" ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# The browser's window once it is managed and its title names the browser
# (it has loaded its first page by then).
browser_window_ready() {
  local w
  w=$(window_of_pid "$1") || return 1
  xprop -id "$w" -notype _NET_WM_NAME | grep -q "$2"
}
wait_browser_window() {
  local deadline=$((SECONDS + 60))
  until browser_window_ready "$1" "$2"; do
    kill -0 "$1" 2>/dev/null || fail "$2 ended while starting: $(tail -n 5 "$HARNESS_DIR"/*.err 2>/dev/null)"
    ((SECONDS < deadline)) || fail "timed out waiting for $2's window"
    sleep 0.05
  done
  window_of_pid "$1"
}

browser_running() { kill -0 "$1" 2>/dev/null; }

stop_browser() {
  local pid=$1 n=0
  kill -CONT -- "-$pid" 2>/dev/null || true
  kill -TERM -- "-$pid" 2>/dev/null || true
  while kill -0 -- "-$pid" 2>/dev/null && ((n++ < 250)); do sleep 0.02; done
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

stop_all_browsers() {
  local pid
  for pid in "${BROWSER_PIDS[@]}"; do stop_browser "$pid"; done
  BROWSER_PIDS=()
}
