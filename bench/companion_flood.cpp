// Floods winhop with well-formed companion messages: owns the companion's bus
// name, as winhopctl does, and sends COUNT Notify signals as fast as the bus
// takes them. Says "sending" before the first and "sent COUNT" once the bus
// has them all.
//
//   companion_flood COUNT [TYPE [STR]]   (default: call Z, a key string bound
//                                         to nothing)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdio>
#include <string>

#include "app/companion_channel.h"
#include "platform/linux/shell/companion_signal.h"

namespace companion = winhop::linux_host::companion;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: companion_flood COUNT [TYPE [STR]]\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const QString type = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("call");
    const QString str = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("Z");

    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    const QString owner = QLatin1String(companion::kOwnerName);
    if (!daemon || daemon->registerService(owner, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement)
                           .value() != QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "companion_flood: cannot own %s on the session bus\n", companion::kOwnerName);
        return 1;
    }
    QVariantMap info{{QStringLiteral("type"), type}};
    if (type == QLatin1String("call") || type == QLatin1String("set")) info.insert(QStringLiteral("str"), str);
    const QDBusMessage signal = companion::makeNotifySignal(
        QString::fromStdU16String(std::u16string(winhop::kCompanionNotificationName)),
        QString::fromStdU16String(std::u16string(winhop::kCompanionObject)), info);
    std::printf("sending\n");
    std::fflush(stdout);
    int sent = 0;
    for (int i = 0; i < count; ++i) sent += bus.send(signal) ? 1 : 0;
    // The bus answers this call after it has read everything sent before it.
    daemon->unregisterService(owner);
    std::printf("sent %d\n", sent);
    return sent == count ? 0 : 1;
}
