/*
 * Activates windows by asking the compositor to set their active state, over a connection shared
 * with the rest of winhop. start() binds the global, activate() makes a window's handle at first
 * use and keeps it in windows_, and forget() drops it. Until start() has succeeded, activate()
 * does nothing.
 */
#include "platform/linux/kwin/kwin_window_management.h"

#include <cstdint>
#include <wayland-client.h>

#include "plasma-window-management-client-protocol.h"

namespace winhop::linux_host {

namespace {
// get_window_by_uuid came with version 12 (KWin 5.20).
constexpr std::uint32_t kWantedVersion = 12;
}  // namespace

KWinWindowManagement::~KWinWindowManagement() {
    // The window handles go before the management object they were made from.
    for (auto& [id, window] : windows_) org_kde_plasma_window_destroy(window);
    if (management_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(management_));
}

bool KWinWindowManagement::start() {
    // A repeated call binds nothing again and only says whether the protocol can be used.
    if (management_ || !wayland_.usable()) return available();
    const auto offered = wayland_.global(org_kde_plasma_window_management_interface.name);
    // An older offer is refused because a global cannot be bound above its offered version; a
    // newer one is bound as version 12.
    if (!offered || offered->version < kWantedVersion) return false;
    management_ = static_cast<org_kde_plasma_window_management*>(
        wl_registry_bind(wayland_.registry(), offered->name, &org_kde_plasma_window_management_interface,
                         kWantedVersion));
    wayland_.flush();
    return true;
}

void KWinWindowManagement::activate(const std::string& id) {
    if (!available() || id.empty()) return;
    auto found = windows_.find(id);
    if (found == windows_.end())
        found = windows_
                    .emplace(id, org_kde_plasma_window_management_get_window_by_uuid(management_, id.c_str()))
                    .first;
    // The first argument picks the state bits to change, the second gives their values: only the
    // active bit is touched, and it is set.
    org_kde_plasma_window_set_state(found->second, ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE,
                                    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
    wayland_.flush();
}

void KWinWindowManagement::forget(const std::string& id) {
    const auto found = windows_.find(id);
    // A window that was never activated has no handle, so there is nothing to drop.
    if (found == windows_.end()) return;
    org_kde_plasma_window_destroy(found->second);
    windows_.erase(found);
    if (available()) wayland_.flush();
}

}  // namespace winhop::linux_host
