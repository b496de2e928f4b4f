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
#include "platform/linux/shell/qt_application.h"
#include "platform/linux/shell/shell_services.h"
#include "platform/linux/sway/sway_desktop_feed.h"
#include "platform/linux/sway/sway_event_source.h"
#include "platform/linux/sway/sway_ipc_client.h"
#include "platform/linux/sway/sway_mirror.h"
#include "platform/linux/sway/sway_windows.h"
#include "platform/linux/wayland/layer_shell_overlay.h"
#include "platform/linux/wayland/layer_shell_pointer_probe.h"
#include "platform/linux/wayland/wayland_connection.h"

namespace winhop::linux_host {

// Every service of the Linux desktop on sway: its IPC (a connection for
// commands, one for events and the tree) for keys, windows and switching,
// and winhop's own Wayland connection for the overlay and the pointer
// probe (layer-shell surfaces). Made after the Qt application, with the
// shell services made by the caller.
class SwayHost {
public:
    SwayHost(const std::string& swaySocket, const DesktopSession& session, ShellServices& shell,
             const HostLog& log);
    // With --verbose: how often winhop waited for sway, and whether ever
    // while a key was handled.
    ~SwayHost();
    SwayHost(const SwayHost&) = delete;
    SwayHost& operator=(const SwayHost&) = delete;

    Services services();
    SwayEventSource& events() { return keys_; }
    WindowAccessibility& accessibility() { return accessibility_; }
    QtApplication& application() { return application_; }
    QtPreferences& preferences() { return preferences_; }

    // What start-up bound, and how many chords the person's configuration holds.
    struct KeysTaken {
        std::size_t made = 0;
        std::size_t refused = 0;
    };
    KeysTaken keysTaken() const { return {keys_.installed().size(), keys_.userChords().size()}; }
    // Serves sway until the bindings start-up asked for are sent (a second
    // at most): the ready line promises keys that work.
    void settle();
    // The bindings, so that the first key of each string has sway focus its
    // window itself, which is as fast as a binding of the person's own.
    void follow(const SharedState& state) { state_ = &state; }
    // A companion command may have changed a binding: its first key is
    // set up again once the logic is done.
    void bindingsMayHaveChanged() {
        if (state_ && !replan_.isActive()) replan_.start();
    }

private:
    void onEvent(std::uint32_t type, const std::string& payload);
    void onClosed(const std::string& reason);
    void afterEvent();
    void planFirstKeys();
    std::pair<double, double> screenSize() const;

    const HostLog& log_;
    ShellServices& shell_;
    SwayIpcClient commands_{"sway commands"};
    SwayIpcClient events_{"sway events"};
    SwayMirror mirror_;
    SwayDesktopFeed feed_;
    SwayWindows windows_;
    WindowAccessibility accessibility_;
    ProcTable procTable_;
    SessionProcesses processes_;
    UsLayout layout_;
    SwayEventSource keys_;
    QtPreferences preferences_;
    QtApplication application_;
    WaylandConnection wayland_;
    LayerShellOverlay overlay_;
    LayerShellPointerProbe probe_;
    const SharedState* state_ = nullptr;
    std::map<std::u16string, WindowId> firstKeys_;
    std::uint64_t flagsSeen_ = 0;
    bool lost_ = false;
    // Plans the first keys once the events at hand are handled.
    QTimer replan_;
};

}  // namespace winhop::linux_host
