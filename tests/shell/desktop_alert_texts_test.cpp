#include "platform/linux/shell/desktop_alert_texts.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

struct Case {
    std::u16string logic;
    std::u16string desktop;
};

TEST(DesktopAlertText, NamesTheDesktopsKeysAndTrayAndKeepsTheSentence) {
    const Case cases[] = {
        {u"To show icon, press fn + ctrl + alt + cmd keys", u"To show icon, press Super + Ctrl + Alt keys"},
        {u"Please quit the current winhop from the winhop icon on the menu bar first. If you do not see the "
         u"icon, press fn + ctrl + alt + cmd keys to show winhop icon.",
         u"Please quit the current winhop from the winhop icon in the panel's tray first. If you do not see "
         u"the icon, press Super + Ctrl + Alt keys to show winhop icon."},
        // Texts without the Mac's names pass untouched, quotes and arrows included.
        {u"To use winhop, please turn on the Accessibility API in System Preferences -> Universal Access -> "
         u"Check \"Enable access for assistive devices\"",
         u"To use winhop, please turn on the Accessibility API in System Preferences -> Universal Access -> "
         u"Check \"Enable access for assistive devices\""},
        {u"", u""},
        {u"fn + ctrl + alt + cmdfn + ctrl + alt + cmd", u"Super + Ctrl + AltSuper + Ctrl + Alt"},
        // Only the whole chord is a Mac's: a part of it stays.
        {u"fn + ctrl", u"fn + ctrl"},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopAlertText(c.logic), c.desktop);
}

}  // namespace
}  // namespace winhop::linux_host
