#include "platform/linux/kwin/kwin_windows.h"

#include <QDBusMessage>

namespace winhop::linux_host {

void KWinWindows::activate(WindowId window) {
    const std::string id = mirror_.kwinIdOf(window);
    if (id.empty()) return;
    lastActivated_ = window;
    ++requests_;
    QDBusMessage run = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/WindowsRunner"),
        QStringLiteral("org.kde.krunner1"), QStringLiteral("Run"));
    run << QStringLiteral("0_") + QString::fromStdString(id) << QString();
    bus_.send(run);
    if (onActivated_) onActivated_();
}

}  // namespace winhop::linux_host
