/*
 * Sends sway a focus command when one is needed, and tells requests_ of each sending and reply.
 */
#include "platform/linux/sway/sway_windows.h"

#include "platform/linux/sway/sway_commands.h"
#include "platform/linux/sway/sway_ipc_codec.h"

namespace winhop::linux_host {

void SwayWindows::activate(WindowId window) {
    // Recorded even when no command is sent.
    lastActivated_ = window;
    const auto bySway = focusedBySway_ ? focusedBySway_() : std::nullopt;
    if (!requests_.needed(window, mirror_.active(), bySway)) return;
    ++sent_;
    requests_.sent(window);
    // A reply may come after this object is gone; the expired weak pointer then keeps requests_
    // untouched.
    commands_.send(sway_ipc::RunCommand, sway_command::focus(window),
                   [this, alive = std::weak_ptr<int>(alive_)](const SwayIpcReply&) {
                       if (!alive.expired()) requests_.answered();
                   });
}

}  // namespace winhop::linux_host
