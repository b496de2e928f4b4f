#pragma once

#include <memory>

#include "app/notifications.h"
#include "app/toolkit.h"
#include "platform/linux/common/host_log.h"

namespace winhop::linux_host {

class XEmbedTraySelection;

// The desktop shell services of the Linux host: status icon and menu, alerts,
// the About window, sounds, URL opening and the companion's notification
// channel. Made once by the composition root, after the Qt application; what
// they tell the person goes to `log`.
class ShellServices {
public:
    explicit ShellServices(const HostLog& log);
    ~ShellServices();
    ShellServices(const ShellServices&) = delete;
    ShellServices& operator=(const ShellServices&) = delete;

    StatusBar& statusBar();
    Alerts& alerts();
    AboutWindow& aboutWindow();
    Sounds& sounds();
    Workspace& workspace();
    NotificationCenter& notifications();

    // The display's host tells where an XEmbed tray manager is; without it
    // only a StatusNotifierItem host counts as a tray.
    void followXEmbedTray(XEmbedTraySelection& selection);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace winhop::linux_host
