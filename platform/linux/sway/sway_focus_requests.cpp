#include "platform/linux/sway/sway_focus_requests.h"

namespace winhop::linux_host {

bool SwayFocusRequests::needed(WindowId window, std::optional<WindowId> active,
                               std::optional<WindowId> focusedBySway) {
    if (focusedBySway == window) {
        // sway runs the binding's focus after what we sent before the key.
        last_ = window;
        return false;
    }
    if (last_ != kNoWindow && last_ != window) return true;
    return !(active == window || (last_ == window && unanswered_ > 0));
}

void SwayFocusRequests::sent(WindowId window) {
    last_ = window;
    ++unanswered_;
}

void SwayFocusRequests::answered() {
    if (unanswered_ > 0) --unanswered_;
}

}  // namespace winhop::linux_host
