#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <string>

#include "platform/linux/common/window_table.h"
#include "platform/linux/kwin/kwin_mirror.h"

namespace winhop::linux_host {

// Activating a window on KWin: its WindowsRunner's Run("0_{internalId}"),
// which activates the window as KWin's own window switcher does (another
// desktop, minimised or not). The logic raises the window and brings its
// application to the front, several asks for one switch: the first goes out
// at once, before the logic has finished with the key, and an ask for the
// window whose call KWin has not answered yet adds nothing and is left out.
// Nothing waits on the reply; its arrival says that KWin has handled the
// activation, which is when winhop's keyboard surface may go
// (KWinEventSource).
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
    // Told once KWin has answered every call sent (or the reply was lost, or
    // no call went out for the last ask): KWin has done the activations.
    void onAnswered(std::function<void()> handler) { onAnswered_ = std::move(handler); }
    static constexpr int kReplyWaitMs = 1000;
    // Asks KWin need not act on (a binding's raise of the focused window):
    // answered at once and never sent. Sent, KWin could take the keyboard
    // from winhop's keyboard surface, mapped meanwhile, and end the string.
    void leaveOut(std::function<bool(WindowId)> needless) { needless_ = std::move(needless); }

private:
    void send(WindowId window);
    void answered();

    QDBusConnection bus_;
    const KWinMirror& mirror_;
    WindowId lastActivated_ = kNoWindow;
    std::uint64_t requests_ = 0;
    std::function<void()> onActivated_;
    std::function<void()> onAnswered_;
    std::function<bool(WindowId)> needless_;
    // The calls KWin has not answered yet, and the window of the last one.
    int unanswered_ = 0;
    std::string unansweredId_;
};

}  // namespace winhop::linux_host
