/*
 * Keeps the last known pointer position fresh through asynchronous queries, folding refreshes made
 * during a query into one follow-up.
 */
#include "platform/linux/x11/pointer_tracker.h"

namespace winhop::linux_host {

PointerTracker::PointerTracker(XConnection& x, std::function<void()> moved)
    : x_(x), moved_(std::move(moved)) {}

void PointerTracker::refresh() {
    if (asking_) askAgain_ = true;
    else ask();
}

void PointerTracker::ask() {
    asking_ = true;
    ++queries_;
    x_.whenReplied<xcb_query_pointer_reply_t>(
        xcb_query_pointer(x_.get(), x_.root()), [this](const xcb_query_pointer_reply_t* reply) {
            asking_ = false;
            // Read when the reply arrives, so a position given to seen() meanwhile is the one
            // compared; a null reply changes nothing and reports no move.
            const ScreenPoint before = position_;
            if (reply) position_ = {double(reply->root_x), double(reply->root_y)};
            const bool moved = before.x != position_.x || before.y != position_.y;
            if (askAgain_) {
                askAgain_ = false;
                ask();
            }
            if (moved) moved_();
        });
    xcb_flush(x_.get());
}

}  // namespace winhop::linux_host
