/*
 * Works out the socket a Wayland environment names and picks the processes that share the
 * session's user and display. The session's own socket and that of each process go through
 * waylandSocketPath(), so a bare name and a full path for one socket compare equal.
 */
#include "platform/linux/common/desktop_session.h"

namespace winhop::linux_host {

std::optional<std::string> waylandSocketPath(std::optional<std::string_view> waylandDisplay,
                                             std::string_view runtimeDir) {
    const std::string_view name =
        waylandDisplay && !waylandDisplay->empty() ? *waylandDisplay : std::string_view("wayland-0");
    // The default has replaced an empty name, so front() has a character to read. With the runtime
    // dir "/run/user/1000", "wayland-1" becomes "/run/user/1000/wayland-1".
    if (name.front() == '/') return std::string(name);
    if (runtimeDir.empty()) return std::nullopt;
    std::string path(runtimeDir);
    if (path.back() != '/') path += '/';
    return path + std::string(name);
}

DesktopSession DesktopSession::wayland(std::string_view socket, std::string_view runtimeDir,
                                       unsigned user) {
    // Without a runtime dir a bare name is kept as given, and then matches no process, since the
    // paths worked out for those contain a slash.
    return {Kind::Wayland, waylandSocketPath(socket, runtimeDir).value_or(std::string(socket)), user};
}

std::vector<Pid> sessionPids(const ProcTable& table, const DesktopSession& session) {
    std::vector<Pid> out;
    for (Pid pid : table.pids()) {
        // Compared first, so that the environment is looked up just for this user's processes.
        if (table.owner(pid) != session.user) continue;
        bool ours = false;
        if (session.kind == DesktopSession::Kind::X11) {
            const auto theirs = table.environment(pid, "DISPLAY");
            ours = theirs && sameDisplay(*theirs, session.display);
        } else if (const auto runtime = table.environment(pid, "XDG_RUNTIME_DIR")) {
            // A program started without WAYLAND_DISPLAY talks to wayland-0,
            // but one without a runtime dir talks to no compositor at all.
            const auto theirs = table.environment(pid, "WAYLAND_DISPLAY");
            const auto path = waylandSocketPath(theirs ? std::optional<std::string_view>(*theirs)
                                                       : std::nullopt,
                                                *runtime);
            ours = path && *path == session.display;
        }
        if (ours) out.push_back(pid);
    }
    return out;
}

}  // namespace winhop::linux_host
