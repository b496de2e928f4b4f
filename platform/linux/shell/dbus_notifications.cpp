#include "platform/linux/shell/dbus_notifications.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "platform/linux/shell/companion_signal.h"

namespace winhop::linux_host {

DBusNotificationCenter::DBusNotificationCenter(QDBusConnection connection)
    : connection_(std::move(connection)) {}

void DBusNotificationCenter::addObserver(const std::u16string& name, const std::u16string& object,
                                         Observer observer) {
    if (!listen()) return;
    observers_.push_back({name, object, std::move(observer)});
}

bool DBusNotificationCenter::listen() {
    if (listening_) return true;
    if (!connection_.isConnected()) return false;
    // The owner is followed through NameOwnerChanged, which the bus sends us
    // in order with the sender's own messages. Asking the bus again when a
    // message arrives would be too late: a sender that releases the name
    // right after sending has already let go by the time we ask.
    const bool followsOwner = connection_.connect(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
        {QLatin1String(companion::kOwnerName)}, QString(), this,
        SLOT(onNameOwnerChanged(QString, QString, QString)));
    const bool hears = connection_.connect(
        QString(), QLatin1String(companion::kPath), QLatin1String(companion::kInterface),
        QLatin1String(companion::kMember), this, SLOT(onNotify(QDBusMessage)));
    if (!followsOwner || !hears) return false;
    // Subscribed first, then asked: an owner change in between still reaches
    // us as a signal after this answer.
    if (QDBusConnectionInterface* bus = connection_.interface()) {
        const QDBusReply<QString> reply = bus->serviceOwner(QLatin1String(companion::kOwnerName));
        if (reply.isValid()) owner_ = reply.value();
    }
    listening_ = true;
    return true;
}

void DBusNotificationCenter::onNameOwnerChanged(const QString& name, const QString&,
                                                const QString& newOwner) {
    if (name == QLatin1String(companion::kOwnerName)) owner_ = newOwner;
}

void DBusNotificationCenter::onNotify(const QDBusMessage& message) {
    const auto notification = companion::notificationFromSignal(
        {message.service(), message.signature(), message.arguments()}, owner_);
    if (!notification) return;
    // Copy: an observer may register another while we walk.
    const auto observers = observers_;
    for (const Registration& r : observers)
        if (r.name == notification->name && notification->object == r.object)
            r.observer(*notification);
}

}  // namespace winhop::linux_host
