#include "platform/linux/shell/bus_name_watch.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace winhop::linux_host {

BusNameWatch::BusNameWatch(QDBusConnection connection, const QString& name)
    : name_(name), watcher_(name, connection, QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { ownerChanged(newOwner); });
    // Followed first, then asked: a change in between still comes as a signal
    // after this answer.
    if (!connection.isConnected()) return;
    if (QDBusConnectionInterface* bus = connection.interface()) {
        const QDBusReply<bool> owned = bus->isServiceRegistered(name);
        present_ = owned.isValid() && owned.value();
    }
}

void BusNameWatch::ownerChanged(const QString& newOwner) {
    const bool was = present_;
    present_ = !newOwner.isEmpty();
    // A new owner in place of the old one is a new service all the same: what
    // was told to the old one is not known to it.
    if (present_)
        emit appeared();
    else if (was)
        emit vanished();
}

}  // namespace winhop::linux_host
