#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

namespace winhop::linux_host {

// Whether a well-known name on a D-Bus connection has an owner now: asked
// once when made (at start-up, before any key is grabbed), then followed
// through the bus's NameOwnerChanged, so that reading it never waits. Without
// a connection the name is never there.
class BusNameWatch : public QObject {
    Q_OBJECT
public:
    BusNameWatch(QDBusConnection connection, const QString& name);

    bool present() const { return present_; }
    const QString& name() const { return name_; }

signals:
    // An owner took the name: the first, or one in place of another.
    void appeared();
    void vanished();

private:
    void ownerChanged(const QString& newOwner);

    QString name_;
    QDBusServiceWatcher watcher_;
    bool present_ = false;
};

}  // namespace winhop::linux_host
