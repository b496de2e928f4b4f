#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/linux/common/window_table.h"
#include "platform/linux/sway/sway_focus_requests.h"
#include "platform/linux/sway/sway_ipc_client.h"

namespace winhop::linux_host {

// What the host asks of sway for a window: `[con_id=N] focus`, which switches
// to its workspace, raises it when it floats, shows it when it sits in the
// scratchpad and ends another window's fullscreen. Sent at once on the
// command connection; its reply is never waited for. Requests that would
// change nothing are left out (SwayFocusRequests).
class SwayWindows : public WindowActions {
public:
    // `focusedBySway` names the window sway has focused itself for the key
    // being handled (a pre-programmed first key), if any; `windows` says
    // which has the focus.
    SwayWindows(SwayIpcClient& commands, const WindowTable& windows,
                std::function<std::optional<WindowId>()> focusedBySway)
        : commands_(commands), mirror_(windows), focusedBySway_(std::move(focusedBySway)) {}

    bool canActivate() override { return commands_.isOpen(); }
    void raise(WindowId window) override { activate(window); }
    void activate(WindowId window) override;
    WindowId lastActivated() const override { return lastActivated_; }
    // Focus requests sent, for --verbose.
    std::uint64_t requests() const { return sent_; }

private:
    SwayIpcClient& commands_;
    const WindowTable& mirror_;
    std::function<std::optional<WindowId>()> focusedBySway_;
    SwayFocusRequests requests_;
    WindowId lastActivated_ = kNoWindow;
    std::uint64_t sent_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace winhop::linux_host
