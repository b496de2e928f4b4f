#pragma once

#include "platform/linux/x11/key_path_trace.h"
#include "platform/linux/x11/x_connection.h"

namespace winhop::linux_host {

// The answer to one grabbed key-down, given when it goes out of scope: the
// key is passed on unless it was swallowed, whatever happened in between, so
// the keyboard never stays frozen. A swallowed key is answered with
// SyncKeyboard: while it is held, our grab stays frozen after each event, so
// a later key-down the logic passes on can still be replayed to the focused
// client (with AsyncKeyboard it would come to us for good and be lost).
class KeyAnswer {
public:
    KeyAnswer(XConnection& x, xcb_timestamp_t time) : x_(x), time_(time) { x_.setFrozen(true); }
    ~KeyAnswer() {
        xcb_allow_events(x_.get(), swallow_ ? XCB_ALLOW_SYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD,
                         time_);
        xcb_flush(x_.get());
        key_path_trace::mark("key-answered", swallow_);
        x_.setFrozen(false);
    }
    KeyAnswer(const KeyAnswer&) = delete;
    KeyAnswer& operator=(const KeyAnswer&) = delete;
    void swallow() { swallow_ = true; }

private:
    XConnection& x_;
    xcb_timestamp_t time_;
    bool swallow_ = false;
};

}  // namespace winhop::linux_host
