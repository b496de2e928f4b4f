#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/linux/common/host_log.h"
#include "platform/linux/shell/bus_name_watch.h"

class QDBusPendingCallWatcher;

namespace winhop::linux_host {

// The desktop's notification service (org.freedesktop.Notifications, which
// GNOME Shell, Plasma, xfce4-notifyd, lxqt-notificationd and dunst serve):
// a bubble that tells something and asks nothing. Notify goes out without
// waiting; should the service refuse it, or leave the bus before answering,
// the caller's fallback shows the same thing another way. The service's
// leaving is said once.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    DesktopNotifier(QDBusConnection bus, const HostLog& log);
    // Waits, a bounded time, for the answers still due: a notification sent
    // just before the program ends (a second copy's) must leave the process.
    ~DesktopNotifier() override;

    // A service owns the name on the bus now.
    bool available() const { return service_.present(); }
    // `body` is plain text. `fallback` runs, from the event loop, when the
    // service does not take it.
    void notify(const QString& summary, const QString& body, std::function<void()> fallback);
    // Answers still due.
    std::size_t pending() const { return pending_.size(); }

private:
    void answered(QDBusPendingCallWatcher* call);
    void refused(const QString& why, const std::function<void()>& fallback);

    struct Pending {
        QDBusPendingCallWatcher* call;
        std::function<void()> fallback;
    };
    QDBusConnection bus_;
    const HostLog& log_;
    BusNameWatch service_;
    std::vector<Pending> pending_;
    bool toldLeft_ = false;
    bool toldRefused_ = false;
};

}  // namespace winhop::linux_host
