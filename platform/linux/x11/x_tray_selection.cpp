#include "platform/linux/x11/x_tray_selection.h"

#include <string>

namespace winhop::linux_host {

XTraySelection::XTraySelection(XConnection& x) : x_(x) {
    selection_ = x_.atom("_NET_SYSTEM_TRAY_S" + std::to_string(x_.screenNumber()));
    manager_ = x_.atom("MANAGER");
    x_.addWatcher([this](const xcb_generic_event_t& event) { onEvent(event); });
}

void XTraySelection::start() {
    ask();
    xcb_flush(x_.get());
}

void XTraySelection::ask() {
    if (selection_ == XCB_ATOM_NONE) return;
    x_.whenReplied<xcb_get_selection_owner_reply_t>(
        xcb_get_selection_owner(x_.get(), selection_), [this](const xcb_get_selection_owner_reply_t* r) {
            if (!r) return;
            if (r->owner == owner_) return;
            // A new owner, watched before it is believed: asked again after
            // the watch, the answer shows whether it was still alive when
            // its destruction could first reach us.
            watch(r->owner);
            setOwner(r->owner);
        });
}

void XTraySelection::watch(xcb_window_t owner) {
    if (owner == XCB_WINDOW_NONE) return;
    // The tray's own window may also be a client the desktop feed watches:
    // the same events as the feed's, or its property events would stop.
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x_.get(), owner, XCB_CW_EVENT_MASK, &events);
    ask();
    xcb_flush(x_.get());
}

void XTraySelection::setOwner(xcb_window_t owner) {
    if (owner == owner_) return;
    owner_ = owner;
    if (changed_) changed_();
}

void XTraySelection::onEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto& m = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (m.window != x_.root() || m.type != manager_ || m.format != 32) return;
            if (m.data.data32[1] != selection_) return;
            const xcb_window_t owner = m.data.data32[2];
            if (owner == owner_) return;
            watch(owner);
            setOwner(owner);
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& d = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            if (d.window != owner_ || owner_ == XCB_WINDOW_NONE) return;
            setOwner(XCB_WINDOW_NONE);
            // Another manager may have taken it over meanwhile.
            ask();
            xcb_flush(x_.get());
            return;
        }
        default:
            return;
    }
}

}  // namespace winhop::linux_host
