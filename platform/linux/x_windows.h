#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x_connection.h"
#include "window_access/accessibility.h"
#include "window_access/geometry.h"

namespace winhop::linux_host {

// Who a client window belongs to: its process (from _NET_WM_PID, when the
// window says it runs on this machine), else its client leader, else its
// class. Xt programs set no _NET_WM_PID.
struct WindowOwner {
    std::optional<Pid> pid;
    xcb_window_t leader = XCB_WINDOW_NONE;
    std::string wmClass;
};

// Where a client window is, in root coordinates with the origin at the
// top-left: its own area, and the frame the window manager drew around it.
struct WindowPlacement {
    ScreenRect client;
    ScreenRect frame;
    bool viewable = false;
};

// The window manager's view of the desktop, through EWMH. Every request on a
// window that no longer exists fails quietly: an empty result, or false.
class XWindows {
public:
    explicit XWindows(XConnection& x);

    bool supportsActiveWindow();
    // A compositing manager owns the _NET_WM_CM_Sn selection of our screen.
    bool compositorRunning();
    std::optional<xcb_window_t> activeWindow();
    std::vector<xcb_window_t> clientsBottomToTop();
    bool exists(xcb_window_t window);
    std::optional<WindowPlacement> placement(xcb_window_t window);
    // One answer per window, asked for all at once.
    std::vector<std::optional<WindowPlacement>> placements(const std::vector<xcb_window_t>& windows);
    std::vector<std::optional<WindowOwner>> owners(const std::vector<xcb_window_t>& windows);
    std::optional<WindowOwner> owner(xcb_window_t window);
    // The topmost viewable client whose frame holds the point.
    std::optional<xcb_window_t> clientAt(double x, double y);

    // Restacks the window above its siblings and asks the window manager to
    // activate it, as a pager would. False when the window is gone.
    bool raise(xcb_window_t window);
    // Asks the window manager to activate the window, as a pager would.
    void activate(xcb_window_t window);
    // The window last asked to be activated; the window manager may not have
    // got to it yet, so it stands in for the front one of its application.
    xcb_window_t lastActivated() const { return lastActivated_; }

private:
    XConnection& x_;
    std::string hostName_;
    xcb_window_t lastActivated_ = XCB_WINDOW_NONE;
};

}  // namespace winhop::linux_host
