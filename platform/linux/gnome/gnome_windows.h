#pragma once

#include "platform/linux/common/window_table.h"
#include "platform/linux/gnome/gnome_shell_client.h"

namespace winhop::linux_host {

// What the host asks of the shell for a window: the extension activates it
// (switching to its workspace, as the shell's own switcher does) with the
// shell's current time. Sent at once, never waited for.
class GnomeWindows : public WindowActions {
public:
    explicit GnomeWindows(GnomeShellClient& shell) : shell_(shell) {}

    bool canActivate() override { return shell_.serving(); }
    void raise(WindowId window) override { activate(window); }
    void activate(WindowId window) override {
        lastActivated_ = window;
        ++requests_;
        shell_.activate(window);
    }
    WindowId lastActivated() const override { return lastActivated_; }
    std::uint64_t requests() const { return requests_; }

private:
    GnomeShellClient& shell_;
    WindowId lastActivated_ = kNoWindow;
    std::uint64_t requests_ = 0;
};

}  // namespace winhop::linux_host
