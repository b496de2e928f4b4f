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
//
// One event handled raises and activates one window: the last one asked
// for. A switch asks for the same window three times over (raise, bring the
// application forward, raise again); moving a key string raises its old
// owner and then its new one. xfwm4 focuses each window it restacks, and
// told to raise both at once it gave the keyboard to the old owner while
// stacking the new one on top (2 of 2 tries). What goes out is the last
// window's activation, when the event has been handled (activationsDone), or
// from the main loop right after; while a key waits for its answer (a
// key-down switches to one window), the first window's at once. A restack
// follows the window manager's answer (RestackAfterActivation).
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
    // The event has been handled: its activation goes out now.
    void activationsDone();

private:
    void ask(xcb_window_t window, bool restack);
    void enterAsThePointerWould(xcb_window_t window, xcb_timestamp_t time);
    void sendActivation();
    void restackAfter(xcb_window_t window);

    XConnection& x_;
    const XDesktopMirror& mirror_;
    RestackAfterActivation& restacks_;
    const HostLog& log_;
    bool toldPointerEntry_ = false;
    xcb_window_t lastActivated_ = XCB_WINDOW_NONE;
    // The window asked for and not sent yet, whether it is to be restacked,
    // and the time of the event that asked.
    xcb_window_t pending_ = XCB_WINDOW_NONE;
    bool pendingRestack_ = false;
    xcb_timestamp_t pendingTime_ = 0;
    bool sendQueued_ = false;
    // The window sent while the key of handling() sentAt_ waited for its answer.
    xcb_window_t sentFor_ = XCB_WINDOW_NONE;
    std::uint64_t sentAt_ = 0;
};

}  // namespace winhop::linux_host
