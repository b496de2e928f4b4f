#include "platform/linux/kwin/kwin_windows.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>

namespace winhop::linux_host {

void KWinWindows::activate(WindowId window) {
    if (mirror_.kwinIdOf(window).empty()) return;
    lastActivated_ = window;
    send(window);
    if (onActivated_) onActivated_();
}

void KWinWindows::send(WindowId window) {
    const std::string id = mirror_.kwinIdOf(window);
    if (needless_ && needless_(window)) {
        if (unanswered_ == 0) answered();
        return;
    }
    // The logic's later asks of a switch (its application brought to the
    // front) name the window KWin is activating already.
    if (unanswered_ > 0 && id == unansweredId_) return;
    ++requests_;
    ++unanswered_;
    unansweredId_ = id;
    if (management_ && management_->available()) {
        management_->activate(id);
        // Handled by KWin before anything winhop sends it later: answered
        // once the events at hand are served.
        QTimer::singleShot(0, this, [this] { callAnswered(); });
        return;
    }
    sendOnTheBus(id);
}

void KWinWindows::sendOnTheBus(const std::string& id) {
    QDBusMessage run = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/WindowsRunner"),
        QStringLiteral("org.kde.krunner1"), QStringLiteral("Run"));
    run << QStringLiteral("0_") + QString::fromStdString(id) << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(run, kReplyWaitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        callAnswered();
    });
}

void KWinWindows::callAnswered() {
    if (--unanswered_ > 0) return;
    unansweredId_.clear();
    answered();
}

void KWinWindows::answered() {
    if (onAnswered_) onAnswered_();
}

}  // namespace winhop::linux_host
