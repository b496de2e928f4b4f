#pragma once

#include <memory>

#include "app/notifications.h"
#include "app/toolkit.h"

namespace winhop::linux_host {

// The desktop shell services of the Linux host: status icon and menu, alerts,
// the About window, sounds, URL opening and the companion's notification
// channel. Made once by the composition root, after the Qt application.
class ShellServices {
public:
    ShellServices();
    ~ShellServices();
    ShellServices(const ShellServices&) = delete;
    ShellServices& operator=(const ShellServices&) = delete;

    StatusBar& statusBar();
    Alerts& alerts();
    AboutWindow& aboutWindow();
    Sounds& sounds();
    Workspace& workspace();
    NotificationCenter& notifications();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace winhop::linux_host
