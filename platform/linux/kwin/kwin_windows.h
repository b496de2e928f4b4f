#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

#include "platform/linux/common/window_table.h"
#include "platform/linux/kwin/kwin_mirror.h"

namespace winhop::linux_host {

// Activating a window on KWin: its WindowsRunner's Run("0_{internalId}"),
// which activates the window as KWin's own window switcher does (another
// desktop, minimised or not). The logic raises the window and brings its
// application to the front, several asks for one switch: they go out as one
// call once the event at hand is handled, for the window asked last. The
// reply is never waited for.
// Measured against a chord of KWin's own, this is the fastest way from winhop
// into KWin: a call into the script would wait on KWin's script engine.
class KWinWindows : public QObject, public WindowActions {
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
    void send();

    QDBusConnection bus_;
    const KWinMirror& mirror_;
    WindowId lastActivated_ = kNoWindow;
    std::uint64_t requests_ = 0;
    std::function<void()> onActivated_;
    WindowId pending_ = kNoWindow;
};

}  // namespace winhop::linux_host
