#pragma once

#include <QTimer>
#include <cstddef>
#include <map>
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
#include "platform/linux/gnome/gnome_event_source.h"
#include "platform/linux/gnome/gnome_mirror.h"
#include "platform/linux/gnome/gnome_overlay.h"
#include "platform/linux/gnome/gnome_shell_client.h"
#include "platform/linux/gnome/gnome_windows.h"
#include "platform/linux/shell/qt_application.h"
#include "platform/linux/shell/shell_services.h"

namespace winhop::linux_host {

// Every service of the Linux desktop on GNOME Shell under Wayland: winhop's
// extension in the shell (extension/) grabs the chords, reports the windows,
// the focus and the keys under its grab, activates and places the overlay;
// this is its plain client on the session bus and keeps the logic. Made
// after the Qt application (a Wayland client of the shell, for the alerts
// and the About window), with the shell services made by the caller.
class GnomeHost {
public:
    GnomeHost(const DesktopSession& session, ShellServices& shell, const HostLog& log);
    ~GnomeHost();
    GnomeHost(const GnomeHost&) = delete;
    GnomeHost& operator=(const GnomeHost&) = delete;

    // Why winhop cannot serve this session (another winhop holds the
    // extension, the extension is not on the bus), else empty.
    const std::string& unusable() const { return unusable_; }
    // Why it is unusable: another winhop is served already.
    bool secondCopy() const { return client_.nameTaken(); }

    Services services();
    GnomeEventSource& events() { return keys_; }
    WindowAccessibility& accessibility() { return accessibility_; }
    QtApplication& application() { return application_; }
    QtPreferences& preferences() { return preferences_; }

    struct KeysTaken {
        std::size_t made = 0;
        std::size_t refused = 0;
    };
    KeysTaken keysTaken() const { return {keys_.granted(), keys_.refused().size()}; }
    // Serves the extension until it has answered for the chords start-up
    // asked for (two seconds at most): the ready line promises keys that work.
    void settle();
    // The bindings, so that the first key of each string has the shell
    // activate its window itself.
    void follow(const SharedState& state) { state_ = &state; }
    // A companion command may have changed a binding: its first key is
    // set up again once the logic is done.
    void bindingsMayHaveChanged() {
        if (state_ && !replan_.isActive()) replan_.start();
    }

private:
    GnomeShellHandlers handlers();
    // After each message from the shell, once those at hand are handled.
    void afterMessage();
    void planFirstKeys();
    std::pair<double, double> screenSize() const;

    const HostLog& log_;
    ShellServices& shell_;
    GnomeShellClient client_;
    GnomeMirror mirror_;
    GnomeWindows windows_;
    WindowAccessibility accessibility_;
    ProcTable procTable_;
    SessionProcesses processes_;
    UsLayout layout_;
    GnomeEventSource keys_;
    QtPreferences preferences_;
    QtApplication application_;
    GnomeOverlay overlay_;
    std::string unusable_;
    const SharedState* state_ = nullptr;
    std::map<std::u16string, WindowId> firstKeys_;
    QTimer replan_;
};

}  // namespace winhop::linux_host
