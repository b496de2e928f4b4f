#pragma once

#include <QApplication>
#include <QDBusConnection>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/shared_state.h"
#include "app/startup.h"
#include "platform/linux/common/activity_log.h"
#include "platform/linux/common/binding_lister.h"
#include "platform/linux/common/followed_notifications.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/shell/binding_list_service.h"
#include "tools/winhop/preference_report.h"

namespace winhop::cli {

// How many of the keys winhop asked the desktop for it got, and how many
// another program holds.
struct KeysTaken {
    std::size_t made = 0;
    std::size_t refused = 0;
};

// The one line a script waits for on --ready-fd, once the keys are taken.
inline void tellReady(int fd, KeysTaken keys) {
    if (fd < 0) return;
    const std::string line =
        "ready grabs=" + std::to_string(keys.made) + " refused=" + std::to_string(keys.refused) + "\n";
    if (::write(fd, line.data(), line.size()) < 0) { /* nobody listens: fine */ }
    ::close(fd);
}

// The host's services with the event tap and the notifications replaced.
inline Services observed(const Services& s, EventServices& events, NotificationCenter& notifications) {
    return Services{s.accessibility, s.processes,  events,          s.englishLayout,
                    s.preferences,   notifications, s.statusBar,    s.alerts,
                    s.aboutWindow,   s.sounds,      s.workspace,    s.screens,
                    s.application,   s.overlaySurface, s.textMeasurer};
}

// Wires a Linux host to the logic, starts it and runs the Qt loop; the exit
// status. A host gives services(), events(), accessibility() (the window
// accessibility the lister reads), application(), preferences() and
// keysTaken() (with `made` and `refused`); it may follow(state) the shared
// state, settle() before the ready line, say servesBrowserTabs() and hear
// bindingsMayHaveChanged() after each companion command. `session` names the desktop for
// the person ("display :1").
template <typename Host>
int runOnHost(Host& host, const linux_host::HostLog& log, int readyFd, const std::string& session) {
    SharedState state;
    if constexpr (requires { host.follow(state); }) host.follow(state);
    const Services hostServices = host.services();
    std::optional<linux_host::FollowedNotifications> followed;
    if constexpr (requires { host.bindingsMayHaveChanged(); })
        followed.emplace(hostServices.notifications, [&host] { host.bindingsMayHaveChanged(); });
    NotificationCenter& notifications =
        followed ? static_cast<NotificationCenter&>(*followed) : hostServices.notifications;
    linux_host::BindingLister lister(state, host.accessibility());
    linux_host::ActivityLog activity(
        log, state, [&lister](const Element& e) { return lister.describe(e); }, host.events(),
        notifications);
    Services services = log.verbose()
                            ? observed(hostServices, activity.events(), activity.notifications())
                            : observed(hostServices, hostServices.events, notifications);
    Running running;
    applicationDidFinishLaunching(Context{services, state}, running);
    if (host.application().terminated()) {
        // Only a second copy ends here: the alert told the person at the
        // desktop; scripts and terminals get a line and a status.
        log.warn("another winhop is already running on " + session +
                 "; this one quits (winhopctl quit ends the other)");
        return 3;
    }
    warnAboutPreferences(host.preferences(), log);

    linux_host::BindingListService bindings(
        QDBusConnection::sessionBus(), [&lister] { return lister.rows(); },
        static_cast<unsigned>(::getuid()));
    if (const auto why = bindings.start()) log.warn(why->toStdString());

    // Start-up has read the settings and had the keys taken for them.
    if constexpr (requires { host.settle(); }) host.settle();
    const auto taken = host.keysTaken();
    tellReady(readyFd, KeysTaken{taken.made, taken.refused});
    bool tabs = false;
    if constexpr (requires { host.servesBrowserTabs(); }) tabs = host.servesBrowserTabs();
    log.note(readyLine(state.TypeKey, state.SetKey_ActiveWindow, state.SetKey_UnderMouse,
                       tabs ? state.SetKey_SafariTab : 0));
    return QApplication::exec();
}

}  // namespace winhop::cli
