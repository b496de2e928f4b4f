#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_desktop_mirror.h"

namespace winhop::linux_host {

// Keeps a XDesktopMirror true to the X server: one load of the tree, the
// window manager's lists and every client's properties, all asked for at
// once, then the events that change them. It watches the root (its children's
// structure and its properties) and each client (its structure and
// properties); every reply is taken when it comes, in the server's order
// among the events, so nothing here ever waits. When the window manager goes
// away or another takes its place, everything is read again.
class XDesktopFeed {
public:
    XDesktopFeed(XConnection& x, XDesktopMirror& mirror);
    XDesktopFeed(const XDesktopFeed&) = delete;
    XDesktopFeed& operator=(const XDesktopFeed&) = delete;

    // Selects the root's events and asks for everything; the answers come
    // with the next drains.
    void start();
    // How often everything was read (the first load counts).
    unsigned loads() const { return loads_; }
    // Called each time the window manager's name has been read into the
    // mirror (at start, and whenever a window manager comes or goes).
    void onWindowManagerRead(std::function<void()> handler) { windowManagerRead_ = std::move(handler); }
    // Called each time _NET_ACTIVE_WINDOW has been read into the mirror.
    void onActiveRead(std::function<void()> handler) { activeRead_ = std::move(handler); }

private:
    void reload();
    void onEvent(const xcb_generic_event_t& event);
    void onRootProperty(xcb_atom_t atom);
    void onClientProperty(WindowId window, xcb_atom_t atom);
    void readClientList();
    void readStackingList();
    void readActive();
    void readWindowManager();
    void watchClient(WindowId window);
    // `client`: the client whose way up to the root this is.
    void readParent(WindowId window, WindowId client);
    void readTopLevel(WindowId window);
    void readOwner(WindowId window);
    void readNetName(WindowId window);
    void readWmName(WindowId window);
    void readExtents(WindowId window);
    void readShadow(WindowId window);
    void readPlace(WindowId window);
    xcb_get_property_cookie_t property(WindowId window, xcb_atom_t atom, xcb_atom_t type,
                                       std::uint32_t longs);

    XConnection& x_;
    XDesktopMirror& mirror_;
    std::string hostName_;
    xcb_atom_t clientList_, stacking_, active_, wmCheck_, netName_, pid_, extents_, shadow_,
        utf8_, leader_;
    WindowId checkWindow_ = kNoWindow;
    std::function<void()> windowManagerRead_;
    std::function<void()> activeRead_;
    unsigned loads_ = 0;
};

}  // namespace winhop::linux_host
