#pragma once

#include <string_view>

namespace winhop::linux_host {

// Where a window manager answers other programs' requests otherwise than
// EWMH asks, known by the name on its check window (_NET_SUPPORTING_WM_CHECK's
// _NET_WM_NAME).
struct WindowManagerTraits {
    // It answers _NET_ACTIVE_WINDOW only by marking the window urgent, and
    // focuses a window when the pointer enters it (dwm, whose enter handler
    // does not ask whether the crossing was real).
    bool focusesOnPointerEntryOnly = false;
};

WindowManagerTraits windowManagerTraits(std::string_view name);

}  // namespace winhop::linux_host
