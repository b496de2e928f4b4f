#pragma once

#include <QDBusConnection>
#include <memory>
#include <string>

#include "platform/linux/x11/x_desktop_mirror.h"

class QDBusServiceWatcher;

namespace winhop::linux_host {

// What a person calls the desktop winhop runs on, for what winhop tells
// them. Read from what runs, not from the root at one instant: while one
// window manager replaces another (gnome-shell --replace) the root names
// none, so the last name seen stands in; GNOME Shell is also known by its
// name on the session bus, and any desktop by XDG_CURRENT_DESKTOP.
class DesktopIdentity {
public:
    // `currentDesktop`: XDG_CURRENT_DESKTOP ("ubuntu:GNOME", "XFCE"), may be empty.
    DesktopIdentity(const XDesktopMirror& mirror, QDBusConnection bus, std::string currentDesktop);
    ~DesktopIdentity();
    DesktopIdentity(const DesktopIdentity&) = delete;
    DesktopIdentity& operator=(const DesktopIdentity&) = delete;

    // The mirror has read the window manager's name again.
    void windowManagerRead();

    // "GNOME Shell", "xfwm4", "KWin", "XFCE"; empty when nothing names it.
    std::string name() const;
    // Who holds the keys others hold, as a line tells it: "the window manager
    // is xfwm4", "the desktop is GNOME Shell"; empty when nothing names it.
    std::string holders() const;
    // A window manager names itself on the root now.
    bool windowManagerKnown() const { return !mirror_.windowManagerName().empty(); }

    // The parts, as a test sets them.
    struct Facts {
        std::string windowManager;  // on the root now, else the last seen
        bool gnomeShellOnBus = false;
        std::string currentDesktop;  // XDG_CURRENT_DESKTOP
    };
    static std::string nameFrom(const Facts& facts);
    static std::string holdersFrom(const Facts& facts);

private:
    Facts facts() const;

    const XDesktopMirror& mirror_;
    std::string lastWindowManager_;
    std::string currentDesktop_;
    bool gnomeShell_ = false;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
};

}  // namespace winhop::linux_host
