#pragma once

#include "app/services.h"
#include "platform/linux/common/browser_tabs.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/common/proc_table.h"
#include "platform/linux/common/qt_preferences.h"
#include "platform/linux/common/session_processes.h"
#include "platform/linux/common/us_layout.h"
#include "platform/linux/common/window_accessibility.h"
#include "platform/linux/shell/qt_application.h"
#include "platform/linux/shell/shell_services.h"
#include "platform/linux/x11/desktop_identity.h"
#include "platform/linux/x11/qt_overlay.h"
#include "platform/linux/x11/restack_after_activation.h"
#include "platform/linux/x11/server_clock.h"
#include "platform/linux/x11/stamped_notifications.h"
#include "platform/linux/x11/super_key_watch.h"
#include "platform/linux/x11/untypable_bindings.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_desktop_feed.h"
#include "platform/linux/x11/x_desktop_mirror.h"
#include "platform/linux/x11/x_event_source.h"
#include "platform/linux/x11/x_tray_selection.h"
#include "platform/linux/x11/x_windows.h"

namespace winhop::linux_host {

// Every service of the Linux desktop, on one X connection; made after the Qt
// application, with the shell services made by the caller. Once made, its
// mirror of the desktop is loaded.
class XHost {
public:
    XHost(XConnection& x, ShellServices& shell, const HostLog& log);
    // With --verbose: how often winhop waited for the server, and whether
    // ever while a key was held.
    ~XHost();

    Services services();
    // Tells the person of key strings bound in `state` that cannot be typed
    // back (UntypableBindings).
    void follow(const SharedState& state) { untypable_.watch(state); }
    XEventSource& events() { return events_; }
    WindowAccessibility& accessibility() { return accessibility_; }
    const XDesktopMirror& mirror() const { return mirror_; }
    QtOverlay& overlay() { return overlay_; }
    QtApplication& application() { return application_; }
    QtPreferences& preferences() { return preferences_; }
    XConnection& connection() { return x_; }
    // The grabs start-up made, and how many other programs hold.
    KeyGrabs::Result keysTaken() const { return events_.grabs(); }
    // The browser's selected tab is a target here (through AT-SPI).
    bool servesBrowserTabs() const { return true; }

private:
    XConnection& x_;
    ShellServices& shell_;
    const HostLog& log_;
    XDesktopMirror mirror_;
    XDesktopFeed feed_;
    XTraySelection traySelection_;
    RestackAfterActivation restacks_;
    XWindows windows_;
    BrowserTabs browserTabs_;
    WindowAccessibility accessibility_;
    ProcTable procTable_;
    SessionProcesses processes_;
    UsLayout layout_;
    DesktopIdentity desktop_;
    SuperKeyWatch superKeyWatch_;
    XEventSource events_;
    UntypableBindings untypable_;
    ServerClock clock_;
    StampedNotificationCenter notifications_;
    QtPreferences preferences_;
    QtApplication application_;
    QtOverlay overlay_;
};

}  // namespace winhop::linux_host
