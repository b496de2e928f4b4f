#include "platform/linux/sway/sway_windows.h"

#include "platform/linux/sway/sway_commands.h"
#include "platform/linux/sway/sway_ipc_codec.h"

namespace winhop::linux_host {

void SwayWindows::activate(WindowId window) {
    lastActivated_ = window;
    // One switch raises, brings the application forward and raises again;
    // sway focuses a focused window again at no cost, so each goes out.
    ++requests_;
    commands_.send(sway_ipc::RunCommand, sway_command::focus(window));
}

}  // namespace winhop::linux_host
