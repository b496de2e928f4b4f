#pragma once

#include <string>
#include <unordered_map>

#include "platform/linux/wayland/wayland_connection.h"

struct org_kde_plasma_window;
struct org_kde_plasma_window_management;

namespace winhop::linux_host {

// Activation through KWin's Wayland window management
// (org_kde_plasma_window_management, what Plasma's task manager uses): one
// request on winhop's own Wayland connection, which KWin handles as it reads
// it, with no bus daemon and no reply between. Being on the connection of
// winhop's keyboard surface, the activation is done before KWin reads that
// the surface goes, so the keyboard never returns to the window before.
//
// KWin offers the protocol only to a program whose desktop file grants it
// (X-KDE-Wayland-Interfaces, installed with winhop); where it is not offered,
// available() is false and the bus is the way (KWinWindows).
//
// Events are left unheard: no listener is set, so libwayland drops them.
class KWinWindowManagement {
public:
    explicit KWinWindowManagement(WaylandConnection& wayland) : wayland_(wayland) {}
    ~KWinWindowManagement();
    KWinWindowManagement(const KWinWindowManagement&) = delete;
    KWinWindowManagement& operator=(const KWinWindowManagement&) = delete;

    // Binds the protocol when KWin offers it; says whether it did.
    bool start();
    bool available() const { return management_ && wayland_.usable(); }
    // Asks KWin to activate the window with that internal id ("{uuid}", as
    // the script names it), and sends the request at once.
    void activate(const std::string& id);
    // The window is gone: its handle goes too.
    void forget(const std::string& id);

private:
    WaylandConnection& wayland_;
    org_kde_plasma_window_management* management_ = nullptr;
    // One handle a window, made at its first activation.
    std::unordered_map<std::string, org_kde_plasma_window*> windows_;
};

}  // namespace winhop::linux_host
