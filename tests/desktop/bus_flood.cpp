// Floods the companion channel: takes the companion's bus name and sends
// COUNT Notify signals of one command as fast as the bus takes them, then
// prints "sent" and lets the name go.
//
//   bus_flood COUNT TYPE [STR]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdio>

#include "platform/linux/shell/companion_signal.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bus_flood COUNT TYPE [STR]\n");
        return 2;
    }
    namespace companion = winhop::linux_host::companion;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.registerService(QLatin1String(companion::kOwnerName))) return 1;
    QVariantMap info{{QStringLiteral("type"), QString::fromUtf8(argv[2])}};
    if (argc > 3) info.insert(QStringLiteral("str"), QString::fromUtf8(argv[3]));
    const QDBusMessage message = companion::makeNotifySignal(
        QStringLiteral("glidera to winhop"), QLatin1String(companion::kOwnerName), info);
    const long count = std::atol(argv[1]);
    for (long i = 0; i < count; ++i) bus.send(message);
    // A round trip to the bus: every signal is out before the name goes.
    bus.interface()->serviceOwner(QLatin1String(companion::kOwnerName));
    bus.unregisterService(QLatin1String(companion::kOwnerName));
    std::printf("sent\n");
    return 0;
}
