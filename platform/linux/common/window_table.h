#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "window_access/accessibility.h"

namespace winhop::linux_host {

// A window as the host's display system names it: an X window ID, or a
// compositor's container ID. 0 names none.
using WindowId = std::uint32_t;
inline constexpr WindowId kNoWindow = 0;

// A box in screen pixels, top-left origin.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Box&, const Box&) = default;
    bool holds(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// Who a window belongs to: its process where the host knows it, else a
// group it shares with its siblings (an X client leader), else its class
// (WM_CLASS, a Wayland app_id).
struct WindowOwner {
    std::optional<Pid> pid;
    WindowId leader = kNoWindow;
    std::string wmClass;
    friend bool operator==(const WindowOwner&, const WindowOwner&) = default;
};

// What a host's mirror of the desktop knows of its windows, read without
// asking the display server anything. Each life of a window ID has its own
// generation, so that a handle on a closed window never names a window that
// later gets the same ID.
class WindowTable {
public:
    virtual ~WindowTable() = default;

    // The window with the keyboard focus, as the window manager last said.
    virtual std::optional<WindowId> active() const = 0;
    // The managed windows, bottom to top.
    virtual std::vector<WindowId> clientsBottomToTop() const = 0;
    // The managed windows in any order, those stacked nowhere included.
    virtual std::vector<WindowId> clients() const = 0;
    virtual const WindowOwner* owner(WindowId window) const = 0;
    virtual bool alive(WindowId window, std::uint32_t generation) const = 0;
    // The generation the window's current (or next) life has.
    virtual std::uint32_t generation(WindowId window) const = 0;
    // The frame with the decorations, in screen pixels.
    virtual std::optional<Box> frame(WindowId window) const = 0;
    // The topmost visible window whose frame holds the point.
    virtual std::optional<WindowId> clientAt(double x, double y) const = 0;
    // Its title as UTF-8; none before it is known or when it has none.
    virtual std::optional<std::string> title(WindowId window) const = 0;
};

// What the host asks of the window manager or compositor: sent at once,
// never waited on.
class WindowActions {
public:
    virtual ~WindowActions() = default;

    // Whether windows can be activated at all on this desktop.
    virtual bool canActivate() = 0;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void raise(WindowId window) = 0;
    // Gives the window the keyboard focus, as the window manager does it.
    virtual void activate(WindowId window) = 0;
    // The window last asked to be activated: the window manager may not have
    // got to it yet, so it stands in for the front one of its application.
    virtual WindowId lastActivated() const = 0;
};

}  // namespace winhop::linux_host
