#pragma once

#include <QDBusConnection>
#include <cstddef>
#include <unistd.h>
#include <string>
#include <utility>

#include "app/services.h"
#include "app/shared_state.h"
#include "platform/linux/common/desktop_session.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/common/proc_table.h"
#include "platform/linux/common/qt_preferences.h"
#include "platform/linux/common/session_processes.h"
#include "platform/linux/common/us_layout.h"
#include "platform/linux/common/window_accessibility.h"
#include "platform/linux/kwin/kwin_event_source.h"
#include "platform/linux/kwin/kwin_feed_service.h"
#include "platform/linux/kwin/kwin_global_shortcuts.h"
#include "platform/linux/kwin/kwin_keyboard_grab.h"
#include "platform/linux/kwin/kwin_mirror.h"
#include "platform/linux/kwin/kwin_script.h"
#include "platform/linux/kwin/kwin_shortcut_guard.h"
#include "platform/linux/kwin/kwin_window_management.h"
#include "platform/linux/kwin/kwin_windows.h"
#include "platform/linux/shell/bus_name_watch.h"
#include "platform/linux/shell/qt_application.h"
#include "platform/linux/shell/shell_services.h"
#include "platform/linux/wayland/layer_shell_overlay.h"
#include "platform/linux/wayland/layer_shell_pointer_probe.h"
#include "platform/linux/wayland/wayland_connection.h"

namespace winhop::linux_host {

// Every service of the Linux desktop on KWin under Wayland: winhop's own
// kglobalaccel component for the chords, winhop's script inside KWin for the
// windows (a feed winhop mirrors) and KWin's WindowsRunner for switching, and
// winhop's own Wayland connection for the overlay, the pointer probe and the
// keys after a chord (layer-shell surfaces). Made after the Qt application,
// with the shell services made by the caller.
class KWinHost {
public:
    KWinHost(QDBusConnection bus, const DesktopSession& session, ShellServices& shell,
             const HostLog& log);
    ~KWinHost();
    KWinHost(const KWinHost&) = delete;
    KWinHost& operator=(const KWinHost&) = delete;

    // Whether KWin is on the session bus at all: without it nothing here works.
    static bool kwinPresent(const QDBusConnection& bus);

    Services services();
    KWinEventSource& events() { return keys_; }
    WindowAccessibility& accessibility() { return accessibility_; }
    QtApplication& application() { return application_; }
    QtPreferences& preferences() { return preferences_; }

    struct KeysTaken {
        std::size_t made = 0;
        std::size_t refused = 0;
    };
    KeysTaken keysTaken() const {
        return {shortcuts_.installed().size(), shortcuts_.refused().size()};
    }
    // Serves the loop until kglobalaccel has answered every chord and the
    // script has told every window (two seconds at most): the ready line
    // promises keys that work.
    void settle();
    void follow(const SharedState& state) { state_ = &state; }

private:
    void startFeed();
    void onLost(const std::string& what);
    void windowReported(KWinWindowReport report);
    void windowActivated(const std::string& id);
    void flagsChanged(std::uint64_t flags);
    std::pair<double, double> screenSize() const;

    QDBusConnection bus_;
    const HostLog& log_;
    ShellServices& shell_;
    KWinMirror mirror_;
    KWinWindows windows_;
    WindowAccessibility accessibility_;
    ProcTable procTable_;
    SessionProcesses processes_;
    UsLayout layout_;
    QtPreferences preferences_;
    QtApplication application_;
    WaylandConnection wayland_;
    KWinWindowManagement management_;
    LayerShellOverlay overlay_;
    LayerShellPointerProbe probe_;
    KWinKeyboardGrab grab_;
    KWinGlobalShortcuts shortcuts_;
    KWinShortcutGuard guard_;
    KWinEventSource keys_;
    KWinFeedService feed_;
    KWinScript script_;
    BusNameWatch kwinName_;
    const SharedState* state_ = nullptr;
    const Pid ownPid_ = static_cast<Pid>(::getpid());
    bool loaded_ = false;
    bool feeding_ = false;
    bool lost_ = false;
};

}  // namespace winhop::linux_host
