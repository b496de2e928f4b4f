#pragma once

#include <functional>

#include "platform/linux/x11/x_connection.h"
#include "window_access/geometry.h"

namespace winhop::linux_host {

// Where the pointer is, known without waiting for the server. Key events
// carry it; otherwise a QueryPointer goes out (polled while the position
// matters) and its reply is taken whenever it arrives. One query is out at a
// time; a refresh asked meanwhile goes out once the reply is in.
class PointerTracker {
public:
    // `moved` is told when a reply says the pointer moved: the logic's
    // pointer move, delivered with a fresh position.
    PointerTracker(XConnection& x, std::function<void()> moved);

    ScreenPoint position() const { return position_; }
    // What a key event or a blocking read at start-up said.
    void seen(int x, int y) { position_ = {double(x), double(y)}; }
    // The pointer may have moved unwatched: ask, and tell only if it did.
    void refresh();
    std::uint64_t queries() const { return queries_; }

private:
    void ask();

    XConnection& x_;
    std::function<void()> moved_;
    ScreenPoint position_;
    bool asking_ = false;
    bool askAgain_ = false;
    std::uint64_t queries_ = 0;
};

}  // namespace winhop::linux_host
