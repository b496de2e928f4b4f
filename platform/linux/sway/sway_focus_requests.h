#pragma once

#include <optional>

#include "platform/linux/common/window_table.h"

namespace winhop::linux_host {

// Which focus requests sway needs. One switch asks for the same window
// several times (raised, its application activated, raised again) and once
// more when the type modifier is let go, while sway runs every `focus` it
// gets, the focused window's included; and a window focused by a first key's
// binding needs none at all. A request is left out only where the window
// ends up focused without it: nothing of ours for another window is on its
// way, and either sway says the window has the focus or a request of ours
// for it is still unanswered.
class SwayFocusRequests {
public:
    // Whether to send a request for `window`. `active` is the focus as sway
    // last said; `focusedBySway`, the window sway has focused itself for the
    // key being handled.
    bool needed(WindowId window, std::optional<WindowId> active,
                std::optional<WindowId> focusedBySway);
    void sent(WindowId window);
    void answered();

private:
    WindowId last_ = kNoWindow;
    int unanswered_ = 0;
};

}  // namespace winhop::linux_host
