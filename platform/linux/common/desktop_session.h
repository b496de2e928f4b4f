#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/common/proc_table.h"

namespace winhop::linux_host {

// The person's desktop session as its processes' environments name it: the
// X display an X11 session's programs were started on, or the socket of the
// Wayland compositor a Wayland session's programs talk to. The host says
// which, from what it connected to; nothing else reads the environment for it.
struct DesktopSession {
    enum class Kind { X11, Wayland };
    Kind kind = Kind::X11;
    // ":1" for X11; for Wayland the socket's full path.
    std::string display;
    unsigned user = 0;

    static DesktopSession x11(std::string display, unsigned user) {
        return {Kind::X11, std::move(display), user};
    }
    // `socket` as WAYLAND_DISPLAY gives it: a name inside `runtimeDir`, or a
    // full path.
    static DesktopSession wayland(std::string_view socket, std::string_view runtimeDir,
                                  unsigned user);
};

// The Wayland socket a WAYLAND_DISPLAY value names: relative names live in
// XDG_RUNTIME_DIR, and no value means "wayland-0". None without a runtime dir
// to put a relative name in.
std::optional<std::string> waylandSocketPath(std::optional<std::string_view> waylandDisplay,
                                             std::string_view runtimeDir);

// The processes of `session`: those of its user whose environment names its
// display.
std::vector<Pid> sessionPids(const ProcTable& table, const DesktopSession& session);

}  // namespace winhop::linux_host
