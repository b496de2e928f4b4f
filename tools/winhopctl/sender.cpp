/*
 * Sends one command as a signal under the companion's bus name. The name is taken first, the
 * signal is sent while it is held, and the name is released last; a failure to get the name
 * returns before anything is sent.
 */
#include "tools/winhopctl/sender.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "app/companion_channel.h"
#include "platform/linux/shell/companion_signal.h"

namespace winhop::ctl {
namespace companion = linux_host::companion;

std::optional<QString> sendCommand(QDBusConnection connection, const Command& command) {
    if (!connection.isConnected())
        return QStringLiteral("no D-Bus session bus to send on (is DBUS_SESSION_BUS_ADDRESS set?)");
    QDBusConnectionInterface* bus = connection.interface();
    if (!bus) return QStringLiteral("the session bus does not answer");
    const QString ownerName = QLatin1String(companion::kOwnerName);

    // Without queueing, a name already in use gives an answer at once instead of ownership at some
    // later time. Refusing replacement keeps the name here until it is released below.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
        bus->registerService(ownerName, QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    if (!taken.isValid())
        return QStringLiteral("the session bus refused the name ") + ownerName + QStringLiteral(": ") +
               taken.error().message();
    // A valid reply can still say that the name was not obtained.
    if (taken.value() != QDBusConnectionInterface::ServiceRegistered)
        return QStringLiteral("another program owns ") + ownerName + QStringLiteral(" (is Glidera running?)");

    const QDBusMessage signal = companion::makeNotifySignal(
        QString::fromStdU16String(std::u16string(kCompanionNotificationName)),
        QString::fromStdU16String(std::u16string(kCompanionObject)), userInfoFor(command));
    const bool sent = connection.send(signal);
    // Releasing is a call the bus answers after it has read everything sent
    // before it, the signal included: the answer is our flush.
    bus->unregisterService(ownerName);
    // Tested only after the release, so that the name is given up on a failed send too.
    if (!sent) return QStringLiteral("could not send the command on the session bus");
    return std::nullopt;
}

}  // namespace winhop::ctl
