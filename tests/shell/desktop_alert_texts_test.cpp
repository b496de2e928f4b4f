#include "platform/linux/shell/desktop_alert_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

struct TrayCase {
    std::u16string logic;
    TrayWhereabouts where;
    std::vector<std::u16string> says;     // parts the text holds
    std::vector<std::u16string> saysNot;  // and parts it must not
};

// Without a tray, a sentence that sends the person to the icon sends them to
// winhopctl (and on GNOME to the extension that gives it a tray); other texts,
// and every text where there is a tray, stay as they were.
TEST(DesktopAlertText, WithoutATrayPointsToWinhopctlAndOnGnomeToTheExtension) {
    const std::u16string running =
        u"Please quit the current winhop from the winhop icon on the menu bar first. If you do not see the "
        u"icon, press fn + ctrl + alt + cmd keys to show winhop icon.";
    const std::u16string showIcon = u"To show icon, press fn + ctrl + alt + cmd keys";
    const std::u16string other = u"To use winhop, please turn on the Accessibility API";
    const TrayWhereabouts tray{true, false}, trayOnGnome{true, true}, none{false, false}, noneOnGnome{false, true};
    const TrayCase cases[] = {
        {running, tray, {u"in the panel's tray", u"Super + Ctrl + Alt"}, {u"winhopctl", u"AppIndicator"}},
        {running, trayOnGnome, {u"in the panel's tray"}, {u"winhopctl", u"AppIndicator"}},
        {running, none, {u"`winhopctl quit`", u"no tray"}, {u"icon in the panel", u"Super + Ctrl", u"AppIndicator"}},
        {running, noneOnGnome, {u"`winhopctl quit`", u"AppIndicator extension"}, {u"icon in the panel", u"fn"}},
        {showIcon, tray, {u"Super + Ctrl + Alt"}, {u"winhopctl"}},
        {showIcon, none, {u"`winhopctl quit`", u"when a panel with a tray starts"}, {u"AppIndicator", u"fn"}},
        {showIcon, noneOnGnome, {u"`winhopctl quit`", u"AppIndicator"}, {u"fn"}},
        {other, noneOnGnome, {other}, {u"winhopctl", u"AppIndicator"}},
        {u"", none, {}, {u"winhopctl"}},
    };
    for (const TrayCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        const std::u16string text = desktopAlertText(c.logic, c.where);
        for (const auto& part : c.says) EXPECT_NE(text.find(part), std::u16string::npos);
        for (const auto& part : c.saysNot) EXPECT_EQ(text.find(part), std::u16string::npos);
    }
}

TEST(NoTrayLine, NamesWinhopctlAndOnGnomeTheExtension) {
    EXPECT_NE(noTrayLine(false).find("winhopctl quit"), std::string::npos);
    EXPECT_EQ(noTrayLine(false).find("AppIndicator"), std::string::npos);
    EXPECT_NE(noTrayLine(true).find("gnome-shell-extension-appindicator"), std::string::npos);
    EXPECT_EQ(noTrayLine(true).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace winhop::linux_host
