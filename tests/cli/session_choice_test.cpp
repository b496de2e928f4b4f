/*
 * Checks which host winhop picks for a desktop session, and what it tells the user when it has
 * none. Each case is a small map of environment variables that choose hands to chooseSession as a
 * lookup function, so a session can be described without changing the real environment. One test
 * compares the chosen host over a table, the other looks at the explanation in why.
 */
#include "tools/winhop/session_choice.h"

#include <gtest/gtest.h>

#include <map>

namespace winhop::cli {
namespace {

using Env = std::map<std::string, std::string>;

SessionChoice choose(const Env& env) {
    return chooseSession([&](std::string_view name) -> std::optional<std::string> {
        const auto it = env.find(std::string(name));
        // Unset and set-but-empty stay distinct here, and the table has cases of both: an empty
        // WAYLAND_DISPLAY beside a DISPLAY still gives X11, and an empty DISPLAY alone gives None.
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
}

TEST(SessionChoice, TheHostFollowsTheSession) {
    using H = SessionChoice::Host;
    // XDG_CURRENT_DESKTOP is matched by whole entries between colons: "ubuntu:GNOME" counts as
    // GNOME, "GNOME-Flashback" does not. GNOME is chosen on the session type alone, while KWin and
    // Sway also need WAYLAND_DISPLAY.
    const struct {
        Env env;
        H host;
    } cases[] = {
        {{{"DISPLAY", ":1"}}, H::X11},
        {{{"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "x11"}}, H::X11},
        {{{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", ""}}, H::X11},
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"SWAYSOCK", "/run/user/1/sway-ipc.sock"}}, H::Sway},
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"SWAYSOCK", "/s"}, {"DISPLAY", ":0"}}, H::Sway},
        // Xwayland's DISPLAY never makes a Wayland session an X11 one.
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, H::Unsupported},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, H::Unsupported},
        // A sway socket without a Wayland display is left over from elsewhere.
        {{{"XDG_SESSION_TYPE", "wayland"}, {"SWAYSOCK", "/s"}}, H::Unsupported},
        {{{"SWAYSOCK", "/s"}, {"DISPLAY", ":1"}}, H::X11},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}}, H::KWin},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"DISPLAY", ":0"}}, H::KWin},
        // Plasma's X11 session, and a Wayland session without its socket.
        {{{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"XDG_SESSION_TYPE", "x11"}}, H::X11},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "KDE"}}, H::Unsupported},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, H::Gnome},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, H::Gnome},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME-Flashback"}}, H::Unsupported},
        // GNOME on Xorg is an X11 session.
        {{{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, H::X11},
        {{}, H::None},
        {{{"DISPLAY", ""}}, H::None},
    };
    for (const auto& k : cases) {
        std::string env;
        // Rebuilds the variables as text, such as "DISPLAY=:1 ", so that a failure shows which row
        // it came from.
        for (const auto& [name, value] : k.env) env += name + "=" + value + " ";
        EXPECT_EQ(choose(k.env).host, k.host) << env;
    }
}

TEST(SessionChoice, AnUnsupportedSessionIsNamedWithWhatToDo) {
    const auto other = choose({{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "Hyprland"}});
    EXPECT_NE(other.why.find("Hyprland's Wayland session"), std::string::npos) << other.why;
    EXPECT_NE(other.why.find("Log into an X11 session"), std::string::npos) << other.why;
    // With no desktop name to quote, the message falls back to a general wording.
    const auto unnamed = choose({{"WAYLAND_DISPLAY", "wayland-0"}});
    EXPECT_NE(unnamed.why.find("This Wayland session is not supported"), std::string::npos) << unnamed.why;
    // An empty environment is reported as a missing X display, not as an unsupported session.
    EXPECT_EQ(choose({}).why, "cannot reach an X display (DISPLAY is not set)");
}

}  // namespace
}  // namespace winhop::cli
