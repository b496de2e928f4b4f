#pragma once

#include <functional>

#include "platform/linux/x11/x_connection.h"

namespace winhop::linux_host {

// A current server time on request, for what arrives without one (a
// companion command): a zero-length change of a property of our own hidden
// window, whose PropertyNotify carries the server's time. Nothing waits: the
// time is handed over when the notification is dispatched, after every event
// the server sent before it.
class ServerClock {
public:
    explicit ServerClock(XConnection& x);
    ~ServerClock();
    ServerClock(const ServerClock&) = delete;
    ServerClock& operator=(const ServerClock&) = delete;

    // Asks for a time; `stamped` is told of it. A request while one is out
    // is served by that one.
    void request();
    void onStamp(std::function<void(xcb_timestamp_t)> stamped) { stamped_ = std::move(stamped); }
    bool requested() const { return requested_; }

private:
    XConnection& x_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    bool requested_ = false;
    std::function<void(xcb_timestamp_t)> stamped_;
};

}  // namespace winhop::linux_host
