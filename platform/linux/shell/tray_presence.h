#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

#include "platform/linux/shell/bus_name_watch.h"

namespace winhop::linux_host {

// An XEmbed tray manager's selection (_NET_SYSTEM_TRAY_Sn) as the display's
// host follows it: the shell speaks no X, the X host implements this.
class XEmbedTraySelection {
public:
    virtual ~XEmbedTraySelection() = default;
    virtual bool owned() const = 0;
    // Called from the event loop after each change of owner.
    virtual void onChange(std::function<void()> changed) = 0;
};

// Whether the desktop has a tray for the icon now, and when that changes:
// an XEmbed tray manager, or a StatusNotifierItem host (a
// org.kde.StatusNotifierWatcher on the session bus with a host registered:
// KDE's, LXQt's, GNOME's AppIndicator extension). Qt picks between the two
// once for good, when its first tray icon is made; making none before a tray
// is here lets it pick the one there is. Nothing here waits once made.
class TrayPresence : public QObject {
    Q_OBJECT
public:
    explicit TrayPresence(QDBusConnection bus);

    // Followed from now on; before, and without one, there is no XEmbed tray.
    void follow(XEmbedTraySelection& selection);

    bool present() const { return xembed_ || statusNotifierHost_; }

signals:
    void changed(bool present);

private slots:
    void askForHost();

private:
    void setXEmbed(bool owned);
    void setStatusNotifierHost(bool registered);

    QDBusConnection bus_;
    BusNameWatch watcher_;
    XEmbedTraySelection* selection_ = nullptr;
    bool xembed_ = false;
    bool statusNotifierHost_ = false;
    // Answers to an earlier question about the host are stale after the
    // watcher changed again.
    unsigned hostQuestion_ = 0;
};

}  // namespace winhop::linux_host
