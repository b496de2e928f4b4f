/*
 * Owns the desktop services as plain members and hands them out as one set, together with those
 * borrowed from the shell. Members are built in the order declared and destroyed in reverse, and
 * several take earlier ones in their constructors, so moving a declaration can break the wiring.
 */
#pragma once

#include "app/services.h"
#include "platform/linux/host_log.h"
#include "platform/linux/linux_processes.h"
#include "platform/linux/proc_table.h"
#include "platform/linux/qt_application.h"
#include "platform/linux/qt_overlay.h"
#include "platform/linux/qt_preferences.h"
#include "platform/linux/shell/shell_services.h"
#include "platform/linux/super_key_watch.h"
#include "platform/linux/us_layout.h"
#include "platform/linux/x_accessibility.h"
#include "platform/linux/x_connection.h"
#include "platform/linux/x_event_source.h"
#include "platform/linux/x_windows.h"

namespace winhop::linux_host {

// Every service of the Linux desktop, on one X connection; made after the Qt
// application, with the shell services made by the caller.
class LinuxHost {
public:
    LinuxHost(XConnection& x, ShellServices& shell, const HostLog& log);

    Services services();
    XEventSource& events() { return events_; }
    XAccessibility& accessibility() { return accessibility_; }
    QtOverlay& overlay() { return overlay_; }
    QtApplication& application() { return application_; }
    QtPreferences& preferences() { return preferences_; }
    XConnection& connection() { return x_; }

private:
    // The connection and the shell services are borrowed: the caller has to keep both alive longer
    // than this object.
    XConnection& x_;
    ShellServices& shell_;
    // Stands ahead of accessibility_, processes_ and overlay_, which all use it.
    XWindows windows_;
    XAccessibility accessibility_;
    ProcTable procTable_;
    LinuxProcesses processes_;
    UsLayout layout_;
    // Its callback asks events_, which is built after it, so that callback must not run before the
    // host is fully constructed.
    SuperKeyWatch superKeyWatch_;
    XEventSource events_;
    QtPreferences preferences_;
    QtApplication application_;
    QtOverlay overlay_;
};

}  // namespace winhop::linux_host
