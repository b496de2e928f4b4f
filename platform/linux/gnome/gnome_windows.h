#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/linux/common/host_log.h"
#include "platform/linux/common/window_table.h"
#include "platform/linux/gnome/gnome_shell_client.h"

namespace winhop::linux_host {

// What the host asks of the shell for a window: the extension activates it
// (switching to its workspace, as the shell's own switcher does) with the
// shell's current time. Sent at once, never waited for.
class GnomeWindows : public WindowActions {
public:
    // `activatedByShell` names the window the shell has activated itself
    // for the key being handled (a pre-programmed first key), if any.
    GnomeWindows(GnomeShellClient& shell, const HostLog& log,
                 std::function<std::optional<WindowId>()> activatedByShell)
        : shell_(shell), log_(log), activatedByShell_(std::move(activatedByShell)) {}

    // The shell moved the focus to `window`: a request for another window
    // than it goes out again.
    void focusMoved(WindowId window) {
        if (window != lastActivated_) focusMovedSince_ = true;
    }

    bool canActivate() override { return shell_.serving(); }
    void raise(WindowId window) override { activate(window); }
    void activate(WindowId window) override {
        if (activatedByShell_ && activatedByShell_() == window) {
            lastActivated_ = window;
            focusMovedSince_ = false;
            return;
        }
        // The logic raises a window and brings its application to the
        // front for one key, and again when the string ends: the shell is
        // asked once while nothing else took the focus. A second request
        // would come late, after a person may have moved on.
        if (window == lastActivated_ && !focusMovedSince_) return;
        lastActivated_ = window;
        focusMovedSince_ = false;
        ++requests_;
        log_.detail("activating window " + std::to_string(window));
        shell_.activate(window);
    }
    WindowId lastActivated() const override { return lastActivated_; }
    // Activations sent, for --verbose.
    std::uint64_t requests() const { return requests_; }

private:
    GnomeShellClient& shell_;
    const HostLog& log_;
    std::function<std::optional<WindowId>()> activatedByShell_;
    WindowId lastActivated_ = kNoWindow;
    bool focusMovedSince_ = true;
    std::uint64_t requests_ = 0;
};

}  // namespace winhop::linux_host
