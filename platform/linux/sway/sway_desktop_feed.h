#pragma once

#include <cstdint>
#include <string>

#include "platform/linux/common/host_log.h"
#include "platform/linux/sway/sway_ipc_client.h"
#include "platform/linux/sway/sway_mirror.h"
#include "platform/linux/sway/sway_window_events.h"

namespace winhop::linux_host {

// Feeds the mirror of sway's windows: the tree once at start, then window and
// workspace events as they come, and the tree again where an event leaves
// the mirror guessing or where geometry may have changed unannounced (a
// floating window moved or resized sends no event). Everything goes over the
// event connection, so a tree is never older than an event already applied.
// Nothing here waits: a tree asked for arrives when it arrives, and one ask
// is out at a time.
class SwayDesktopFeed {
public:
    SwayDesktopFeed(SwayIpcClient& events, SwayMirror& mirror, const HostLog& log)
        : events_(events), mirror_(mirror), log_(log) {}

    void start() { refresh(); }
    void apply(const SwayWindowEvent& event);
    void apply(const SwayWorkspaceEvent& event);
    // Asks for the tree again (at once, or once the one asked for is in).
    void refresh();
    // sway started again: every window is new.
    void restarted();
    std::uint64_t loads() const { return loads_; }

private:
    void ask();

    SwayIpcClient& events_;
    SwayMirror& mirror_;
    const HostLog& log_;
    bool asking_ = false;
    bool askAgain_ = false;
    bool toldBadTree_ = false;
    std::uint64_t loads_ = 0;
};

}  // namespace winhop::linux_host
