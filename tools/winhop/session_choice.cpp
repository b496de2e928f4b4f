/*
 * Picks the host from environment variables alone. Wayland is tested before X11, because a Wayland
 * session with Xwayland sets DISPLAY as well and would otherwise pass for an X11 one. Within
 * Wayland the order is sway, KDE, GNOME; what is left becomes Unsupported with a sentence for the
 * person.
 */
#include "tools/winhop/session_choice.h"

namespace winhop::cli {
namespace {

// A variable set to the empty string counts as unset.
bool set(const std::optional<std::string>& value) { return value && !value->empty(); }

// XDG_CURRENT_DESKTOP is a list: "ubuntu:GNOME".
bool desktopIs(const std::optional<std::string>& desktops, std::string_view name) {
    if (!desktops) return false;
    std::string_view rest = *desktops;
    while (!rest.empty()) {
        // With "ubuntu:GNOME" the first pass compares "ubuntu", the second "GNOME"; there colon is
        // npos and substr takes all that is left. Names must match whole and in the same case.
        const auto colon = rest.find(':');
        if (rest.substr(0, colon) == name) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

SessionChoice chooseSession(const Environment& environment) {
    const auto wayland = environment("WAYLAND_DISPLAY");
    const auto type = environment("XDG_SESSION_TYPE");
    if (set(wayland) || (type && *type == "wayland")) {
        // Sway and KWin also need WAYLAND_DISPLAY; for GNOME, XDG_SESSION_TYPE alone is enough.
        if (set(environment("SWAYSOCK")) && set(wayland)) return {SessionChoice::Host::Sway, {}};
        const auto desktop = environment("XDG_CURRENT_DESKTOP");
        if (desktopIs(desktop, "KDE") && set(wayland)) return {SessionChoice::Host::KWin, {}};
        if (desktopIs(desktop, "GNOME")) return {SessionChoice::Host::Gnome, {}};
        const std::string name = set(desktop) ? *desktop + "'s Wayland session" : "This Wayland session";
        return {SessionChoice::Host::Unsupported,
                name + " is not supported yet: winhop runs on X11 desktops, on sway, on KDE Plasma "
                       "and on GNOME. Log into an X11 session to use it."};
    }
    const auto display = environment("DISPLAY");
    if (set(display)) return {SessionChoice::Host::X11, {}};
    return {SessionChoice::Host::None, "cannot reach an X display (DISPLAY is not set)"};
}

}  // namespace winhop::cli
