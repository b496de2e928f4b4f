#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <memory>

namespace winhop::test {

// A dbus-daemon of the test's own, stopped with the object. Empty address
// when dbus-daemon cannot be started.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    QString address() const { return address_; }
    // A new connection of its own to the bus, closed with the bus.
    QDBusConnection connect(const QString& connectionName);

private:
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

}  // namespace winhop::test
