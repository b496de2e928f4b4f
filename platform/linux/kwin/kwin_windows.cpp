#include "platform/linux/kwin/kwin_windows.h"

#include <QDBusMessage>
#include <QTimer>

namespace winhop::linux_host {

void KWinWindows::activate(WindowId window) {
    if (mirror_.kwinIdOf(window).empty()) return;
    lastActivated_ = window;
    if (pending_ == kNoWindow) QTimer::singleShot(0, this, &KWinWindows::send);
    pending_ = window;
    if (onActivated_) onActivated_();
}

void KWinWindows::send() {
    const std::string id = mirror_.kwinIdOf(pending_);
    pending_ = kNoWindow;
    if (id.empty()) return;  // closed meanwhile
    ++requests_;
    QDBusMessage run = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/WindowsRunner"),
        QStringLiteral("org.kde.krunner1"), QStringLiteral("Run"));
    run << QStringLiteral("0_") + QString::fromStdString(id) << QString();
    bus_.send(run);
}

}  // namespace winhop::linux_host
