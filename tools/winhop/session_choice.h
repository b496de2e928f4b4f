#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace winhop::cli {

// Which host runs winhop, from what the session is.
struct SessionChoice {
    enum class Host {
        X11,          // an X display and no Wayland session around it
        Sway,         // a sway session
        KWin,         // KDE Plasma's Wayland session
        Gnome,        // GNOME Shell's Wayland session
        Unsupported,  // a Wayland session no host of winhop's serves yet
        None,         // no display at all
    };
    Host host = Host::None;
    // For Unsupported and None: the one line that tells the person why.
    std::string why;
};

// The session's environment variable, none when unset.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// A Wayland session is never served through its X11 compatibility server:
// Xwayland sees only the X clients, so winhop would grab nothing the Wayland
// clients get and switch none of their windows.
SessionChoice chooseSession(const Environment& environment);

}  // namespace winhop::cli
