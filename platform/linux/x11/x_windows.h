#pragma once

#include <cstdint>

#include "platform/linux/common/host_log.h"
#include "platform/linux/common/window_table.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/restack_after_activation.h"
#include "platform/linux/x11/x_desktop_mirror.h"

namespace winhop::linux_host {

// What the host asks of the window manager: activation and restacking, sent
// and flushed, never waited on, each stamped with the time of the event being
// handled (XConnection::eventTime). Errors of a request on a window gone
// meanwhile come back as events that nobody needs.
class XWindows : public WindowActions {
public:
    XWindows(XConnection& x, const XDesktopMirror& mirror, RestackAfterActivation& restacks,
             const HostLog& log);

    // The server is there and the window manager takes _NET_ACTIVE_WINDOW.
    bool canActivate() override;
    bool supportsActiveWindow();
    // A compositing manager owns the _NET_WM_CM_Sn selection of our screen.
    bool compositorRunning();

    // Asks the window manager to activate the window, as a pager would, and
    // to restack it above its siblings where it needs that.
    void raise(WindowId window) override;
    // Asks the window manager to activate the window, as a pager would; where
    // the window manager refuses that (windowManagerTraits), focuses it by
    // the means it honours.
    void activate(WindowId window) override;
    WindowId lastActivated() const override { return lastActivated_; }

private:
    // Already asked while this event is handled.
    bool needless(xcb_window_t window, xcb_window_t& doneFor, std::uint64_t& doneAt) const;
    void enterAsThePointerWould(xcb_window_t window);

    XConnection& x_;
    const XDesktopMirror& mirror_;
    RestackAfterActivation& restacks_;
    const HostLog& log_;
    bool toldPointerEntry_ = false;
    xcb_window_t lastActivated_ = XCB_WINDOW_NONE;
    xcb_window_t activatedFor_ = XCB_WINDOW_NONE;
    std::uint64_t activatedAt_ = 0;
    xcb_window_t restackedFor_ = XCB_WINDOW_NONE;
    std::uint64_t restackedAt_ = 0;
};

}  // namespace winhop::linux_host
