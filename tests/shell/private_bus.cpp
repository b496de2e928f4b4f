/*
 * Starts a dbus-daemon as a child process, takes its address from its standard output and opens
 * named connections to it. Destruction closes those connections first, then stops the daemon.
 */
#include "tests/shell/private_bus.h"

#include <QStandardPaths>

namespace winhop::test {

PrivateBus::PrivateBus() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) return;
    daemon_.setProgram(program);
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) return;
    // Ends once a whole line has arrived, or when five seconds pass without output; if nothing
    // came, the address stays empty.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    // A daemon that ignores the polite request for three seconds is killed.
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
    daemon_.waitForFinished(3000);
}

QDBusConnection PrivateBus::connect(const QString& connectionName) {
    connections_.push_back(connectionName);
    return QDBusConnection::connectToBus(address_, connectionName);
}

}  // namespace winhop::test
