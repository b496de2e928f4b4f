#pragma once

#include <functional>
#include <optional>

#include "platform/linux/common/window_table.h"
#include "platform/linux/sway/sway_ipc_client.h"

namespace winhop::linux_host {

// What the host asks of sway for a window: `[con_id=N] focus`, which switches
// to its workspace, raises it when it floats, shows it when it sits in the
// scratchpad and ends another window's fullscreen. Sent at once on the
// command connection; its reply is never waited for.
class SwayWindows : public WindowActions {
public:
    // `focusedBySway` names the window sway has focused itself for the key
    // being handled (a pre-programmed first key), if any.
    SwayWindows(SwayIpcClient& commands, std::function<std::optional<WindowId>()> focusedBySway)
        : commands_(commands), focusedBySway_(std::move(focusedBySway)) {}

    bool canActivate() override { return commands_.isOpen(); }
    void raise(WindowId window) override { activate(window); }
    void activate(WindowId window) override;
    WindowId lastActivated() const override { return lastActivated_; }
    // Focus requests sent, for --verbose.
    std::uint64_t requests() const { return requests_; }

private:
    SwayIpcClient& commands_;
    std::function<std::optional<WindowId>()> focusedBySway_;
    WindowId lastActivated_ = kNoWindow;
    std::uint64_t requests_ = 0;
};

}  // namespace winhop::linux_host
