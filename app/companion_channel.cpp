/*
 * Carries out commands that arrive as desktop notifications. The observer passes each message to a
 * dispatcher, which reads the text entries of its user info and picks a branch by exact type; a
 * missing or unknown type does nothing. The handlers share c.state, above all the current target
 * in frontApp, which a bind uses and a call replaces.
 */
#include "app/companion_channel.h"

#include <optional>

#include "keyboard/event_callback.h"
#include "overlay/presenter.h"
#include "window_access/registry.h"
#include "window_access/target_resolution.h"

namespace winhop {
namespace {

std::optional<std::u16string> entry(const Notification& n, std::u16string_view key) {
    if (!n.userInfo) return std::nullopt;
    auto it = n.userInfo->find(std::u16string(key));
    if (it == n.userInfo->end()) return std::nullopt;
    return it->second;
}

}  // namespace

void registerForCompanionCommands(Context c) {
    // The lambda copies c, which is just two references, so the host and the state must outlive
    // the observer.
    c.host.notifications.addObserver(std::u16string(kCompanionNotificationName),
                                     std::u16string(kCompanionObject),
                                     [c](const Notification& n) { commandFromGlidera(c, n); });
}

void commandFromGlidera(Context c, const Notification& notification) {
    const auto type = entry(notification, u"type");
    if (!type) return;
    // A missing "str" acts as an absent key string, which behaves as an empty one.
    const auto str = [&] { return entry(notification, u"str").value_or(std::u16string()); };
    if (*type == u"set") {
        glideraNotificationSet(c, str());
    } else if (*type == u"call") {
        glideraNotificationCall(c, str());
    } else if (*type == u"see") {
        glideraNotificationSee(c);
    } else if (*type == u"quit") {
        glideraNotificationQuit(c);
    } else if (*type == u"keyboard") {
        // Only the exact text "yes" gives 1; a missing "str" is an empty optional, which equals no
        // text and gives 0.
        c.state.enKeyboard = entry(notification, u"str") == u"yes" ? 1 : 0;
        followKeyCapture(c);
    }
}

void glideraNotificationSet(Context c, std::u16string_view keys) {
    // Bind to our own reference: the bind must not see frontApp change under it.
    const Element target = c.state.frontApp;
    associateKeyToWindow(c, keys, target);
    displayOverlay(c, 1, 0, 0);
}

void glideraNotificationCall(Context c, std::u16string_view keys) {
    c.state.frontApp.reset();
    c.state.frontApp = getFrontMostApp(c, 0, 0);
    bringWindowFromKey(c, keys);
}

void glideraNotificationSee(Context c) { displayOverlay(c, 1, 0, 0); }

void glideraNotificationQuit(Context c) { c.host.application.terminate(); }

}  // namespace winhop
