#pragma once

#include <functional>

#include "platform/linux/shell/tray_presence.h"
#include "platform/linux/x11/x_connection.h"

namespace winhop::linux_host {

// Who holds the XEmbed tray manager's selection (_NET_SYSTEM_TRAY_Sn) of our
// screen, followed from events: a manager that starts says so to the root
// (MANAGER), one that goes destroys the window that held it. Never waits: the
// owner is asked for and the answer taken when it comes.
class XTraySelection : public XEmbedTraySelection {
public:
    explicit XTraySelection(XConnection& x);
    XTraySelection(const XTraySelection&) = delete;
    XTraySelection& operator=(const XTraySelection&) = delete;

    // Asks who holds it now. The root's structure events (which carry
    // MANAGER) must be selected by then: the desktop feed selects them.
    void start();

    bool owned() const override { return owner_ != XCB_WINDOW_NONE; }
    void onChange(std::function<void()> changed) override { changed_ = std::move(changed); }

private:
    void ask();
    void watch(xcb_window_t owner);
    void setOwner(xcb_window_t owner);
    void onEvent(const xcb_generic_event_t& event);

    XConnection& x_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
    std::function<void()> changed_;
};

}  // namespace winhop::linux_host
