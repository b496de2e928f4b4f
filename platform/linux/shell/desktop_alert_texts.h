#pragma once

#include <string>

namespace winhop::linux_host {

// The logic's alert texts speak of a Mac: the fn + ctrl + alt + cmd chord and
// the menu bar. On a Linux desktop the same chord is Super + Ctrl + Alt and the
// icon sits in the panel's tray; this names them so and leaves the rest of
// each sentence as the logic wrote it.
std::u16string desktopAlertText(std::u16string text);

}  // namespace winhop::linux_host
