#pragma once

#include <memory>
#include <string>

#include "platform/linux/common/window_table.h"

namespace winhop::linux_host::atspi {

// A browser tab, as the tab cache hands it out: a value, copied freely.
// While any copy lives, the cache follows the tab: a Firefox tab moved
// within its strip becomes a new object, found again through its panel.
struct TabRef {
    std::string bus;    // the browser's name on the accessibility bus
    std::string tab;    // the page tab's object path when it was bound
    std::string panel;  // Firefox's panel (the tab's "label for"); empty in Chromium
    std::string frame;  // the frame's object path
    WindowId window = kNoWindow;  // the host's window it was bound in
    std::shared_ptr<const void> lease;

    // The same tab: Firefox's panel outlives the tab object it labels.
    friend bool operator==(const TabRef& a, const TabRef& b) {
        if (a.bus != b.bus) return false;
        if (!a.panel.empty() && !b.panel.empty()) return a.panel == b.panel;
        return a.tab == b.tab;
    }
};

}  // namespace winhop::linux_host::atspi
