#pragma once

#include <string>

namespace winhop::linux_host {

// Where the icon the texts speak of can be found.
struct TrayWhereabouts {
    bool trayPresent = true;
    // GNOME Shell shows tray icons only through an extension.
    bool gnome = false;
};

// The logic's alert texts speak of a Mac: the fn + ctrl + alt + cmd chord and
// the menu bar. On a Linux desktop the same chord is Super + Ctrl + Alt and the
// icon sits in the panel's tray; this names them so and leaves the rest of
// each sentence as the logic wrote it. Where the desktop has no tray, the
// sentences that send the person to the icon send them to `winhopctl quit`
// instead, and on GNOME to the extension that gives it a tray.
std::u16string desktopAlertText(std::u16string text, TrayWhereabouts where = {});

// What winhop says once on stderr when it finds no tray for its icon.
std::string noTrayLine(bool gnome);

}  // namespace winhop::linux_host
