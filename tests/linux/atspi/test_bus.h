#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace winhop::test {

// A dbus-daemon of the test's own that starts no services: a session bus
// would start the real at-spi-bus-launcher for org.a11y.Bus, which the
// tests fake or want missing. Empty address when it cannot be started.
class TestBus {
public:
    TestBus();
    ~TestBus();
    QString address() const { return address_; }
    QDBusConnection connect(const QString& connectionName);

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

}  // namespace winhop::test
