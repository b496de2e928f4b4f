#pragma once

#include <string>

namespace winhop::linux_host {

// What to tell the person when another program takes the type modifier
// pressed alone, so that winhop never sees it held: what holds it and the one
// setting that frees it, by the desktop's name (DesktopIdentity: the window
// manager's _NET_WM_NAME, "GNOME Shell", XDG_CURRENT_DESKTOP; empty when
// nothing names it).
struct SuperKeyAdvice {
    std::string message;      // one line: what happens and who holds the key
    std::string informative;  // what to change
};
SuperKeyAdvice superKeyAdvice(const std::string& windowManager, const std::string& typeName);

}  // namespace winhop::linux_host
