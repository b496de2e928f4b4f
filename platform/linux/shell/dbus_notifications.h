#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "app/notifications.h"

namespace winhop::linux_host {

// The desktop-wide notifications of the Linux host: the companion's Notify
// signal on a D-Bus connection (the session bus in the program). Without a
// connection nothing is ever delivered and nothing fails.
class DBusNotificationCenter : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    explicit DBusNotificationCenter(QDBusConnection connection);

    void addObserver(const std::u16string& name, const std::u16string& object,
                     Observer observer) override;

    // The unique name that owns the companion's bus name now, as far as the
    // messages read so far tell; empty when nobody does.
    QString owner() const { return owner_; }

private slots:
    void onNotify(const QDBusMessage& message);
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    bool listen();

    struct Registration {
        std::u16string name;
        std::u16string object;
        Observer observer;
    };
    QDBusConnection connection_;
    bool listening_ = false;
    QString owner_;
    std::vector<Registration> observers_;
};

}  // namespace winhop::linux_host
