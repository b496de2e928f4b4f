/*
 * Rewords alert texts for a Linux desktop by replacing fixed phrases, and words the notice for a
 * desktop without a tray. Text that matches none of the phrases passes through unchanged.
 */
#include "platform/linux/shell/desktop_alert_texts.h"

#include <array>
#include <utility>

namespace winhop::linux_host {

namespace {

using Renaming = std::pair<std::u16string_view, std::u16string_view>;

constexpr std::array<Renaming, 2> kRenamings{{
    {u"fn + ctrl + alt + cmd", u"Super + Ctrl + Alt"},
    {u"on the menu bar", u"in the panel's tray"},
}};

// The logic's sentences that point to the icon, and what they say where
// there is no tray to hold it.
constexpr std::array<Renaming, 2> kWithoutTray{{
    {u"Please quit the current winhop from the winhop icon on the menu bar first. If you do not see the "
     u"icon, press fn + ctrl + alt + cmd keys to show winhop icon.",
     u"Please quit the current winhop first: run `winhopctl quit`. This desktop has no tray for the "
     u"winhop icon."},
    {u"To show icon, press fn + ctrl + alt + cmd keys",
     u"The desktop has no tray for the icon now: it comes back when a panel with a tray starts. To quit "
     u"winhop, run `winhopctl quit`."},
}};

constexpr std::u16string_view kGnomeTray =
    u" GNOME shows tray icons with the AppIndicator extension (gnome-shell-extension-appindicator).";

// The search goes on behind the inserted text, so a replacement is never itself searched. A
// 21-character chord found at 6 becomes 18 characters, and the next search starts at 24. `from`
// must not be empty, or the loop would not end.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    for (auto at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::u16string desktopAlertText(std::u16string text, TrayWhereabouts where) {
    // Whole sentences go before the short renamings: they contain the chord, and one also the menu
    // bar phrase, so renaming first would keep them from matching.
    if (!where.trayPresent) {
        bool pointedToTheIcon = false;
        for (const auto& [withTray, without] : kWithoutTray) {
            if (text.find(withTray) == std::u16string::npos) continue;
            replaceAll(text, withTray, without);
            pointedToTheIcon = true;
        }
        // Added once at the end, however many sentences matched, and not at all to an alert that
        // never mentioned the icon.
        if (pointedToTheIcon && where.gnome) text += kGnomeTray;
    }
    for (const auto& [mac, desktop] : kRenamings) replaceAll(text, mac, desktop);
    return text;
}

std::string noTrayLine(bool gnome) {
    std::string line =
        "no system tray on this desktop (yet): the winhop icon shows when a panel with a tray starts; "
        "until then `winhopctl quit` ends winhop";
    if (gnome) line += "; GNOME shows tray icons with the AppIndicator extension (gnome-shell-extension-appindicator)";
    return line;
}

}  // namespace winhop::linux_host
