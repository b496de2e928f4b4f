#pragma once

#include <QDBusConnection>
#include <functional>

#include "platform/linux/common/window_table.h"
#include "platform/linux/kwin/kwin_mirror.h"

namespace winhop::linux_host {

// Activating a window on KWin: its WindowsRunner's Run("0_{internalId}"),
// which activates the window as KWin's own window switcher does (another
// desktop, minimised or not). Sent at once; the reply is never waited for.
// Measured against a chord of KWin's own, this is the fastest way from winhop
// into KWin: a call into the script would wait on KWin's script engine.
class KWinWindows : public WindowActions {
public:
    KWinWindows(QDBusConnection bus, const KWinMirror& mirror) : bus_(std::move(bus)), mirror_(mirror) {}

    bool canActivate() override { return bus_.isConnected(); }
    void raise(WindowId window) override { activate(window); }
    void activate(WindowId window) override;
    WindowId lastActivated() const override { return lastActivated_; }
    std::uint64_t requests() const { return requests_; }
    // Told after each activation asked of KWin.
    void onActivated(std::function<void()> handler) { onActivated_ = std::move(handler); }

private:
    QDBusConnection bus_;
    const KWinMirror& mirror_;
    WindowId lastActivated_ = kNoWindow;
    std::uint64_t requests_ = 0;
    std::function<void()> onActivated_;
};

}  // namespace winhop::linux_host
