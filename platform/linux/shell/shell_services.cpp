#include "platform/linux/shell/shell_services.h"

#include <QDBusConnection>

#include "platform/linux/shell/about_window.h"
#include "platform/linux/shell/dbus_notifications.h"
#include "platform/linux/shell/desktop_sounds.h"
#include "platform/linux/shell/desktop_workspace.h"
#include "platform/linux/shell/message_alerts.h"
#include "platform/linux/shell/tray_status_bar.h"

namespace winhop::linux_host {

struct ShellServices::Impl {
    TrayStatusBar statusBar;
    MessageAlerts alerts;
    AboutDialog about;
    DesktopSounds sounds{DesktopSounds::defaultFolders(), QStringLiteral("paplay")};
    DesktopWorkspace workspace;
    // A missing session bus leaves a connection that is not connected: the
    // channel then stays closed and everything else works.
    DBusNotificationCenter notifications{QDBusConnection::sessionBus()};
};

ShellServices::ShellServices() : impl_(std::make_unique<Impl>()) {}
ShellServices::~ShellServices() = default;

StatusBar& ShellServices::statusBar() { return impl_->statusBar; }
Alerts& ShellServices::alerts() { return impl_->alerts; }
AboutWindow& ShellServices::aboutWindow() { return impl_->about; }
Sounds& ShellServices::sounds() { return impl_->sounds; }
Workspace& ShellServices::workspace() { return impl_->workspace; }
NotificationCenter& ShellServices::notifications() { return impl_->notifications; }

}  // namespace winhop::linux_host
