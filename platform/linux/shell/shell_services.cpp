/*
 * Builds the desktop services and hands them out through their abstract interfaces. They live
 * together in Impl and share one session bus connection, one tray state and one log. The status
 * bar and the alerts ask about the tray and GNOME through callbacks, so they get the state at the
 * time of asking.
 */
#include "platform/linux/shell/shell_services.h"

#include <QDBusConnection>
#include <algorithm>

#include "platform/linux/shell/about_window.h"
#include "platform/linux/shell/bus_name_watch.h"
#include "platform/linux/shell/dbus_notifications.h"
#include "platform/linux/shell/desktop_alerts.h"
#include "platform/linux/shell/desktop_notifier.h"
#include "platform/linux/shell/desktop_sounds.h"
#include "platform/linux/shell/desktop_workspace.h"
#include "platform/linux/shell/message_alerts.h"
#include "platform/linux/shell/tray_presence.h"
#include "platform/linux/shell/tray_status_bar.h"

namespace winhop::linux_host {
namespace {

bool gnomeInCurrentDesktop() {
    // The variable is a list parted by colons: "ubuntu:GNOME" gives "ubuntu" and "GNOME", and the
    // second matches. Whole names are compared, in either case.
    const QStringList names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'));
    return std::any_of(names.begin(), names.end(),
                       [](const QString& n) { return n.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0; });
}

}  // namespace

// The order of the members matters: they are made from top to bottom and destroyed in reverse.
// Each one that takes another by reference, as statusBar takes tray and alerts takes boxes and
// notifier, must stay below it.
struct ShellServices::Impl {
    explicit Impl(const HostLog& hostLog) : log(hostLog) {}

    // Either sign is enough: the shell's name on the bus, or the session's own description of
    // itself.
    bool onGnome() const { return gnomeShell.present() || gnomeInCurrentDesktop(); }

    const HostLog& log;
    // A missing session bus leaves a connection that is not connected: the
    // channel, the notification service and the StatusNotifierItem tray are
    // then never there, and everything else works.
    QDBusConnection bus = QDBusConnection::sessionBus();
    BusNameWatch gnomeShell{bus, QStringLiteral("org.gnome.Shell")};
    TrayPresence tray{bus};
    TrayStatusBar statusBar{tray, log, [this] { return onGnome(); }};
    MessageAlerts boxes;
    DesktopNotifier notifier{bus, log};
    DesktopAlerts alerts{boxes, notifier, [this] { return TrayWhereabouts{tray.present(), onGnome()}; }};
    AboutDialog about;
    DesktopSounds sounds{DesktopSounds::defaultFolders(), QStringLiteral("paplay"), &log};
    DesktopWorkspace workspace;
    DBusNotificationCenter notifications{bus};
};

ShellServices::ShellServices(const HostLog& log) : impl_(std::make_unique<Impl>(log)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
ShellServices::~ShellServices() = default;

StatusBar& ShellServices::statusBar() { return impl_->statusBar; }
Alerts& ShellServices::alerts() { return impl_->alerts; }
AboutWindow& ShellServices::aboutWindow() { return impl_->about; }
Sounds& ShellServices::sounds() { return impl_->sounds; }
Workspace& ShellServices::workspace() { return impl_->workspace; }
NotificationCenter& ShellServices::notifications() { return impl_->notifications; }

// The tray keeps a pointer to the selection, so the selection must stay alive while the tray may
// still be told of changes.
void ShellServices::followXEmbedTray(XEmbedTraySelection& selection) { impl_->tray.follow(selection); }

}  // namespace winhop::linux_host
