/*
 * Starts a private dbus-daemon from a configuration written to a temporary directory and hands out
 * named Qt connections to it. The constructor returns early when a step fails and leaves the
 * address empty, which callers check before they connect. The destructor closes the connections it
 * handed out before it stops the daemon, first politely and then by force.
 */
#include "tests/linux/atspi/test_bus.h"

#include <QFile>
#include <QStandardPaths>

namespace winhop::test {

TestBus::TestBus() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty() || !dir_.isValid()) return;
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=%1</listen>\n"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(dir_.path())
                   .toUtf8());
    // Closing flushes the text to disk, which has to happen before the daemon reads it.
    file.close();
    daemon_.setProgram(program);
    daemon_.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) return;
    // Data may arrive in parts, so this waits for a whole line. It also ends when nothing comes
    // for 5 seconds or the daemon exits.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

TestBus::~TestBus() {
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
    daemon_.waitForFinished(3000);
}

QDBusConnection TestBus::connect(const QString& connectionName) {
    connections_.push_back(connectionName);
    return QDBusConnection::connectToBus(address_, connectionName);
}

}  // namespace winhop::test
