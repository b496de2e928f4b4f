/*
 * Matches the name exactly, case included; any name but "dwm" keeps the default traits.
 */
#include "platform/linux/x11/window_manager_traits.h"

namespace winhop::linux_host {

WindowManagerTraits windowManagerTraits(std::string_view name) {
    WindowManagerTraits traits;
    traits.focusesOnPointerEntryOnly = name == "dwm";
    return traits;
}

}  // namespace winhop::linux_host
