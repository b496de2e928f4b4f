#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <string>

#include "platform/linux/common/window_table.h"
#include "platform/linux/kwin/kwin_mirror.h"
#include "platform/linux/kwin/kwin_window_management.h"

namespace winhop::linux_host {

// Activating a window on KWin, as KWin's own window switcher does (another
// desktop, minimised or not): through KWin's Wayland window management where
// KWin grants it (KWinWindowManagement), the faster way; else its
// WindowsRunner's Run("0_{internalId}") on the bus. A call into the script
// would wait on KWin's script engine. The logic raises the window and brings
// its application to the front, several asks for one switch: the first goes
// out at once, before the logic has finished with the key, and an ask for
// the window KWin has not been heard to handle yet adds nothing and is left
// out. Nothing waits: KWin has handled a Wayland activation once the events
// at hand are served (winhop's keyboard surface goes after it on the same
// connection), a bus call once its reply comes; then winhop's keyboard
// surface may go (KWinEventSource).
class KWinWindows : public QObject, public WindowActions {
public:
    KWinWindows(QDBusConnection bus, const KWinMirror& mirror) : bus_(std::move(bus)), mirror_(mirror) {}

    // The Wayland way, when it is available; the bus's otherwise.
    void useWindowManagement(KWinWindowManagement* management) { management_ = management; }
    bool canActivate() override { return bus_.isConnected() || (management_ && management_->available()); }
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
    void sendOnTheBus(const std::string& id);
    // One activation sent is done; the last one tells onAnswered.
    void callAnswered();
    void answered();

    QDBusConnection bus_;
    const KWinMirror& mirror_;
    KWinWindowManagement* management_ = nullptr;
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
