/*
 * Opens the display, looks up atoms and merges two sources of events into one ordered stream.
 * absorbQueued moves what xcb has already read into pending_, and nextEvent empties pending_
 * before it polls xcb again. Watchers are told when an event leaves xcb, so each event reaches
 * them once, whichever way it came.
 */
#include "platform/linux/x_connection.h"

namespace winhop::linux_host {

std::unique_ptr<XConnection> XConnection::open(const char* displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
    // xcb_connect reports failure through an error state on the object it returns, and that object
    // must still be disconnected.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<XConnection> x(new XConnection(connection, screenNumber));
    if (!x->screen_) return nullptr;
    return x;
}

XConnection::XConnection(xcb_connection_t* connection, int screenNumber)
    : connection_(connection), screenNumber_(screenNumber) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // If the screen number is beyond the list, rem reaches 0 and screen_ stays null, which open()
    // turns into a failure.
    for (int i = 0; it.rem && i < screenNumber_; ++i) xcb_screen_next(&it);
    if (it.rem) screen_ = it.data;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    ewmhReady_ = cookies && xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr) != 0;
}

XConnection::~XConnection() {
    pending_.clear();
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    xcb_disconnect(connection_);
}

xcb_atom_t XConnection::atom(const std::string& name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    XPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    // A failure is not remembered, so the next call asks the server again.
    if (value != XCB_ATOM_NONE) atoms_.emplace(name, value);
    return value;
}

void XConnection::tell(const xcb_generic_event_t& event) {
    for (const Watcher& watcher : watchers_) watcher(event);
}

void XConnection::absorbQueued() {
    // This poll takes only events already read into xcb's queue and does not touch the socket.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
        tell(*event);
        pending_.emplace_back(event);
    }
}

XEvent XConnection::nextEvent() {
    // Watchers heard of these events in absorbQueued, so they are not told again here.
    if (!pending_.empty()) {
        XEvent event = std::move(pending_.front());
        pending_.pop_front();
        return event;
    }
    XEvent event(xcb_poll_for_event(connection_));
    if (event) tell(*event);
    return event;
}

std::pair<double, double> XConnection::rootSize() {
    XPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root()), nullptr));
    // Falls back to the size the server gave when the connection was set up.
    if (!geometry) return {screen_->width_in_pixels, screen_->height_in_pixels};
    return {geometry->width, geometry->height};
}

bool XConnection::failed(xcb_void_cookie_t cookie) {
    XPtr<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
    return error != nullptr;
}

}  // namespace winhop::linux_host
