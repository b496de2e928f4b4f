/*
 * Opens the X connection and handles the atoms, events and replies that pass over it. open is the
 * way in and gives null on failure. tell hands an event to the watchers, while expect queues a
 * handler that takeReplies runs once its reply is there, without blocking. Calls here that may
 * wait for the server are counted through countWait.
 */
#include "platform/linux/x11/x_connection.h"

#include <xcb/xcbext.h>

#include <cstdlib>

namespace winhop::linux_host {

std::unique_ptr<XConnection> XConnection::open(const char* displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must still be
    // disconnected.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    const char* named = displayName ? displayName : std::getenv("DISPLAY");
    std::unique_ptr<XConnection> x(new XConnection(connection, screenNumber, named ? named : ""));
    if (!x->screen_) return nullptr;
    return x;
}

XConnection::XConnection(xcb_connection_t* connection, int screenNumber, std::string displayName)
    : connection_(connection), screenNumber_(screenNumber), displayName_(std::move(displayName)) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // A screen number past the last one uses up the iterator and no screen is taken from it; open
    // checks for that.
    for (int i = 0; it.rem && i < screenNumber_; ++i) xcb_screen_next(&it);
    if (it.rem) screen_ = it.data;
    if (screen_) rootSize_ = {screen_->width_in_pixels, screen_->height_in_pixels};
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    countWait();
    ewmhReady_ = cookies && xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr) != 0;
}

XConnection::~XConnection() {
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    xcb_disconnect(connection_);
}

xcb_atom_t XConnection::atom(const std::string& name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    XPtr<xcb_intern_atom_reply_t> reply = wait(xcb_intern_atom_reply, cookie);
    // A failed lookup is not cached, so the next call asks the server again.
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    if (value != XCB_ATOM_NONE) atoms_.emplace(name, value);
    return value;
}

void XConnection::tell(const xcb_generic_event_t& event) {
    // The mask strips the top bit, which marks events sent by another client. The root size is
    // updated before the watchers run, so they see the new one.
    if ((event.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.window == root()) rootSize_ = {configure.width, configure.height};
    }
    for (const Watcher& watcher : watchers_) watcher(event);
}

XEvent XConnection::nextEvent() {
    return XEvent(xcb_poll_for_event(connection_));
}

XPtr<xcb_generic_error_t> XConnection::check(xcb_void_cookie_t cookie) {
    countWait();
    return XPtr<xcb_generic_error_t>(xcb_request_check(connection_, cookie));
}

bool XConnection::failed(xcb_void_cookie_t cookie) { return check(cookie) != nullptr; }

const xcb_query_extension_reply_t* XConnection::extension(xcb_extension_t& id) {
    // xcb asks the server once and keeps the answer; the first request of an
    // extension would otherwise wait for it unseen.
    if (extensionsAsked_.insert(&id).second) countWait();
    return xcb_get_extension_data(connection_, &id);
}

// Handlers should be queued in the order of their requests, since takeReplies looks only at the
// front.
void XConnection::expect(unsigned int sequence, std::function<void(void*)> handler) {
    expected_.push_back({sequence, std::move(handler)});
}

void XConnection::takeReplies() { takeReplies(nullptr); }
void XConnection::takeRepliesUpTo(std::uint32_t upTo) { takeReplies(&upTo); }

void XConnection::takeReplies(const std::uint32_t* upTo) {
    bool handled = false;
    while (!expected_.empty()) {
        const unsigned int sequence = expected_.front().sequence;
        // The signed difference keeps the order when sequence numbers wrap: 2 - 0xFFFFFFFE is 4,
        // so request 2 counts as the later one.
        if (upTo && static_cast<std::int32_t>(sequence - *upTo) > 0) break;
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Zero means that the reply has not come yet, and stopping there keeps the handlers in
        // order. A request that failed gives a null reply, which the handler must accept.
        if (!xcb_poll_for_reply(connection_, sequence, &reply, &error)) break;
        XPtr<void> ownedReply(reply);
        XPtr<xcb_generic_error_t> ownedError(error);
        // Out of the queue first: the handler may ask for more.
        auto handler = std::move(expected_.front().handler);
        expected_.pop_front();
        // ownedReply keeps the reply only for this pass, so a handler must copy what it needs
        // later.
        handler(reply);
        handled = true;
    }
    // What the handlers asked for must reach the server, or its replies
    // never come.
    if (handled) xcb_flush(connection_);
}

}  // namespace winhop::linux_host
