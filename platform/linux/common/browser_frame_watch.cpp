/*
 * Turns bursts of movement marks into at most one pending check, which walks the window table and
 * passes on the browser windows whose frame differs from the one kept in told_.
 */
#include "platform/linux/common/browser_frame_watch.h"

#include <unordered_set>

namespace winhop::linux_host {

BrowserFrameWatch::BrowserFrameWatch(const WindowTable& windows, TabSource& tabs)
    : windows_(windows), tabs_(tabs) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
}

void BrowserFrameWatch::somethingMoved() {
    // Not restarted: a long drag is told while it goes on, not only at its end.
    if (!timer_.isActive()) timer_.start();
}

void BrowserFrameWatch::check() {
    std::unordered_set<WindowId> present;
    for (WindowId window : windows_.clients()) {
        const WindowOwner* owner = windows_.owner(window);
        if (!owner || !owner->pid || !tabs_.hasTabStrip(*owner->pid)) continue;
        // Marked before the frame is read, so a window whose frame is missing for the moment keeps
        // its entry in told_ and is not told again unchanged.
        present.insert(window);
        const auto frame = windows_.frame(window);
        if (!frame) continue;
        auto told = told_.find(window);
        if (told != told_.end() && told->second == *frame) continue;
        told_[window] = *frame;
        tabs_.windowMoved(*owner->pid, {window, frame, windows_.title(window).value_or("")});
    }
    // Forgetting windows that are gone keeps the map from growing and lets an id seen again later
    // be told afresh.
    for (auto it = told_.begin(); it != told_.end();)
        it = present.count(it->first) ? std::next(it) : told_.erase(it);
}

}  // namespace winhop::linux_host
