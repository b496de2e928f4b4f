/*
 * Shows and hides the status icon and carries out the menu's entries. theItem in the shared state
 * records whether the icon is shown. theMenu and iconImage must be set before showIcon, which
 * hands them to the status bar.
 */
#include "app/status_menu.h"

namespace winhop {

Menu buildStatusMenu(Context c) {
    Menu menu;
    menu.title = kStatusMenuTitle;
    menu.entries.push_back({std::u16string(kHideIconTitle), u"", [c] { hideIcon(c); }, false});
    menu.entries.push_back({std::u16string(kAboutTitle), u"", [c] { showAbout(c); }, false});
    menu.entries.push_back({u"", u"", nullptr, true});
    menu.entries.push_back({std::u16string(kQuitTitle), u"", [c] { quit(c); }, false});
    return menu;
}

void showIcon(Context c) {
    if (c.state.inGlidera || c.state.theItem) return;
    // Without a status bar theItem stays empty, so a later call tries again.
    c.state.theItem = c.host.statusBar.addStatusItem(c.state.iconImage, c.state.theMenu);
}

void hideIcon(Context c) {
    if (c.state.inGlidera || !c.state.theItem) return;
    c.host.statusBar.removeStatusItem(c.state.theItem);
    // Cleared before the alert: events are still served while it blocks, and a showIcon call then
    // must find no item.
    c.state.theItem.reset();
    runAlert(c, u"Show Icon", u"To show icon, press fn + ctrl + alt + cmd keys");
}

void showAbout(Context c) {
    AboutWindow& about = c.host.aboutWindow;
    about.display();
    about.setLevelAboveAll();
    about.makeKeyAndOrderFront();
}

void quit(Context c) { c.host.application.terminate(); }

void linkFieldMouseDown(Context c) { c.host.workspace.openURL(kProductWebPage); }

void runAlert(Context c, std::u16string_view message, std::u16string_view informative) {
    Alert alert;
    alert.buttons.push_back(u"OK");
    alert.messageText = message;
    alert.informativeText = informative;
    alert.warningStyle = true;
    c.host.application.activateIgnoringOtherApps();
    c.host.alerts.runModal(alert);
}

}  // namespace winhop
