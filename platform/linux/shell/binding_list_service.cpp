/*
 * Offers the current bindings on the bus and answers from the provider at each call. start()
 * exports the object before it claims the name, so that a caller who sees the name finds the
 * method already there. ListBindings() compares the caller's user ID with user_ before it asks the
 * provider.
 */
#include "platform/linux/shell/binding_list_service.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace winhop::linux_host {

BindingListService::BindingListService(QDBusConnection connection, Provider provider, unsigned user)
    : connection_(std::move(connection)), provider_(std::move(provider)), user_(user) {}

std::optional<QString> BindingListService::start() {
    const QString name = QLatin1String(binding_list::kServiceName);
    if (!connection_.isConnected())
        return QStringLiteral("no session bus: neither the companion's commands nor winhopctl reach this winhop");
    if (!connection_.registerObject(QLatin1String(binding_list::kPath), this,
                                    QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllSlots))
        return QStringLiteral("cannot offer ") + QLatin1String(binding_list::kPath) +
               QStringLiteral(" on the session bus: winhopctl list cannot reach this winhop");
    QDBusConnectionInterface* bus = connection_.interface();
    // A missing interface, a failed call and any answer but ServiceRegistered all count as not
    // owned. Without queueing, a name already taken is refused at once.
    const bool owned = bus && [&] {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
            bus->registerService(name, QDBusConnectionInterface::DontQueueService,
                                 QDBusConnectionInterface::DontAllowReplacement);
        return taken.isValid() && taken.value() == QDBusConnectionInterface::ServiceRegistered;
    }();
    if (!owned) {
        // Takes the export back, so that a failed start leaves no object on the path.
        connection_.unregisterObject(QLatin1String(binding_list::kPath));
        return QStringLiteral("another program owns ") + name +
               QStringLiteral(" on the session bus: winhopctl list cannot reach this winhop");
    }
    return std::nullopt;
}

binding_list::Rows BindingListService::ListBindings() {
    // A direct call within the process has no bus message to check and goes straight to the
    // provider.
    if (calledFromDBus()) {
        const QDBusReply<uint> caller = connection().interface()->serviceUid(message().service());
        if (!caller.isValid() || caller.value() != user_) {
            // The error is the whole reply: Qt does not send the empty list returned after it.
            sendErrorReply(QDBusError::AccessDenied,
                           QStringLiteral("winhop lists its bindings to its own user only"));
            return {};
        }
    }
    return provider_();
}

}  // namespace winhop::linux_host
