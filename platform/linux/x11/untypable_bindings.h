#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/shared_state.h"
#include "app/toolkit.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/x11/desktop_identity.h"
#include "platform/linux/x11/key_grabs.h"

namespace winhop::linux_host {

// Tells the person when a key string is bound that can never be typed back:
// under the type modifier, one of its keys is a chord another program holds
// (Xfce's Super+E opens its file manager), so typing the string sends that
// key there and never switches. The logic binds it all the same; this says
// so once per new binding, on stderr and in an alert, naming the chords and,
// where known, who holds them. It reads the bindings after each event and
// the chords as the grabs found them: nothing here asks the server.
class UntypableBindings {
public:
    UntypableBindings(const KeyGrabs& grabs, const XModifiers& modifiers,
                      const DesktopIdentity& desktop, const HostLog& log, Alerts& alerts)
        : grabs_(grabs), modifiers_(modifiers), desktop_(desktop), log_(log), alerts_(alerts) {}

    // From now on, the bindings of `state` (those there already count as told).
    void watch(const SharedState& state);
    // After each event the logic was given: the key strings bound since are
    // looked at; the telling waits for the main loop.
    void afterEvent();

    // The chords ("Super+E") that keep `keyString` from being typed back
    // under the type modifier; empty when it can be.
    std::vector<std::string> blockingChords(const std::u16string& keyString) const;

private:
    void tell(const std::u16string& keyString, const std::vector<std::string>& chords);

    const KeyGrabs& grabs_;
    const XModifiers& modifiers_;
    const DesktopIdentity& desktop_;
    const HostLog& log_;
    Alerts& alerts_;
    const SharedState* state_ = nullptr;
    std::set<std::u16string> known_;
};

}  // namespace winhop::linux_host
