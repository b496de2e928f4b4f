/*
 * Gets the X server's time by appending zero bytes to a property and reading the PropertyNotify
 * that follows. The constructor makes the window and adds the watcher; request sets requested_,
 * and the watcher clears it and hands the time on.
 */
#include "platform/linux/x11/server_clock.h"

namespace winhop::linux_host {

ServerClock::ServerClock(XConnection& x) : x_(x) {
    if (x_.broken()) return;
    window_ = xcb_generate_id(x_.get());
    // The values must follow the order of their mask bits: override-redirect, then the event mask,
    // without which no PropertyNotify would come.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(x_.get(), 0, window_, x_.root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    atom_ = x_.atom("_WINHOP_SERVER_TIME");
    x_.addWatcher([this](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window != window_ || notify.atom != atom_ || !requested_) return;
        // Cleared before the callback, so that the callback can ask for another time.
        requested_ = false;
        if (stamped_) stamped_(notify.time);
    });
}

ServerClock::~ServerClock() {
    if (window_ != XCB_WINDOW_NONE && !x_.broken()) xcb_destroy_window(x_.get(), window_);
}

void ServerClock::request() {
    if (requested_ || window_ == XCB_WINDOW_NONE || atom_ == XCB_ATOM_NONE) return;
    requested_ = true;
    xcb_change_property(x_.get(), XCB_PROP_MODE_APPEND, window_, atom_, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(x_.get());
}

}  // namespace winhop::linux_host
