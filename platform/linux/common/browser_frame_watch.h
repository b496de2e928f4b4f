#pragma once

#include <QTimer>
#include <unordered_map>

#include "platform/linux/common/tab_source.h"
#include "platform/linux/common/window_table.h"

namespace winhop::linux_host {

// Tells the tab source when a browser's window (one whose process has a tab
// strip) has moved or changed size, a moment after the host's mirror saw
// it: the boxes of its strip and tabs are then read again. The host marks
// each configure event with somethingMoved(), which only starts a timer, so
// that a key handled meanwhile pays nothing and a drag's hundred steps make
// a read now and then.
class BrowserFrameWatch {
public:
    static constexpr int kDelayMs = 50;

    BrowserFrameWatch(const WindowTable& windows, TabSource& tabs);

    void somethingMoved();
    // Compares the browsers' frames with those last told (the timer's work).
    void check();

private:
    const WindowTable& windows_;
    TabSource& tabs_;
    QTimer timer_;
    std::unordered_map<WindowId, Box> told_;
};

}  // namespace winhop::linux_host
