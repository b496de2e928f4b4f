#include "platform/linux/sway/sway_windows.h"

#include "platform/linux/sway/sway_commands.h"
#include "platform/linux/sway/sway_ipc_codec.h"

namespace winhop::linux_host {

void SwayWindows::activate(WindowId window) {
    lastActivated_ = window;
    // A first key's binding had sway focus the window already.
    if (focusedBySway_ && focusedBySway_() == window) return;
    ++requests_;
    commands_.send(sway_ipc::RunCommand, sway_command::focus(window));
}

}  // namespace winhop::linux_host
