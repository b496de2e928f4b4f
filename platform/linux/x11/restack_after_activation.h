#pragma once

#include <xcb/xcb.h>

#include <QTimer>

#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_desktop_mirror.h"

namespace winhop::linux_host {

// Whether a window the window manager has just activated still needs to be
// restacked: it is not the topmost viewable client in the mirror's stacking.
bool needsRestack(const XDesktopMirror& mirror, WindowId window);

// The restack that goes with an activation, sent where the window manager
// needs it and when it no longer stands in front of the activation: once the
// manager names the window active (_NET_ACTIVE_WINDOW, as the mirror reads
// it) and only when the window is then not on top, or when the manager has
// not named it within a while (it ignored or refused the request). A window
// manager takes its requests in order: a restack sent with the activation is
// work it does before it gets to the activation (on openbox, a fifth of a
// millisecond of each switch).
class RestackAfterActivation {
public:
    RestackAfterActivation(XConnection& x, const XDesktopMirror& mirror);

    // An activation of `window` has been asked for; the restack follows.
    void activationSent(xcb_window_t window);
    // Looks again, once the events and replies at hand are served.
    void settle();
    xcb_window_t pending() const { return pending_; }

private:
    void restack();

    XConnection& x_;
    const XDesktopMirror& mirror_;
    xcb_window_t pending_ = XCB_WINDOW_NONE;
    QTimer deadline_;
};

}  // namespace winhop::linux_host
