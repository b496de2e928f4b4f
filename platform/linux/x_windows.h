#pragma once

#include <cstdint>

#include "platform/linux/desktop_mirror.h"
#include "platform/linux/host_log.h"
#include "platform/linux/x_connection.h"

namespace winhop::linux_host {

// What the host asks of the window manager: activation and restacking, sent
// and flushed, never waited on, each stamped with the time of the event being
// handled (XConnection::eventTime). Errors of a request on a window gone
// meanwhile come back as events that nobody needs.
class XWindows {
public:
    XWindows(XConnection& x, const DesktopMirror& mirror, const HostLog& log);

    bool supportsActiveWindow();
    // A compositing manager owns the _NET_WM_CM_Sn selection of our screen.
    bool compositorRunning();

    // Restacks the window above its siblings and asks the window manager to
    // activate it, as a pager would.
    void raise(xcb_window_t window);
    // Asks the window manager to activate the window, as a pager would; where
    // the window manager refuses that (windowManagerTraits), focuses it by
    // the means it honours.
    void activate(xcb_window_t window);
    // The window last asked to be activated; the window manager may not have
    // got to it yet, so it stands in for the front one of its application.
    xcb_window_t lastActivated() const { return lastActivated_; }

private:
    // Already asked while this event is handled.
    bool needless(xcb_window_t window, xcb_window_t& doneFor, std::uint64_t& doneAt) const;
    void enterAsThePointerWould(xcb_window_t window);

    XConnection& x_;
    const DesktopMirror& mirror_;
    const HostLog& log_;
    bool toldPointerEntry_ = false;
    xcb_window_t lastActivated_ = XCB_WINDOW_NONE;
    xcb_window_t activatedFor_ = XCB_WINDOW_NONE;
    std::uint64_t activatedAt_ = 0;
    xcb_window_t restackedFor_ = XCB_WINDOW_NONE;
    std::uint64_t restackedAt_ = 0;
};

}  // namespace winhop::linux_host
