/*
 * Checks which name a desktop gets and how the sentence about it is worded. nameFrom and
 * holdersFrom work on plain facts, so the table needs neither a display nor a bus: a window
 * manager's name wins, and without one the shell's bus name or the desktop string fills in.
 */
#include "platform/linux/x11/desktop_identity.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

TEST(DesktopIdentity, NamedFromWhatRunsTheWindowManagerFirst) {
    struct Case {
        DesktopIdentity::Facts facts;
        const char* name;
        const char* holders;
    };
    for (const Case& c : {
             Case{{"xfwm4", false, "XFCE"}, "xfwm4", "the window manager is xfwm4"},
             Case{{"GNOME Shell", false, ""}, "GNOME Shell", "the desktop is GNOME Shell"},
             // Between two window managers the root names none: the shell's bus name still does.
             Case{{"", true, ""}, "GNOME Shell", "the desktop is GNOME Shell"},
             Case{{"Mutter", false, "GNOME"}, "Mutter", "the window manager is Mutter"},
             Case{{"", false, "GNOME"}, "GNOME", "the desktop is GNOME"},
             Case{{"", false, ""}, "", ""},
         }) {
        EXPECT_EQ(DesktopIdentity::nameFrom(c.facts), c.name) << c.name;
        EXPECT_EQ(DesktopIdentity::holdersFrom(c.facts), c.holders) << c.name;
    }
}

TEST(DesktopIdentity, XdgCurrentDesktopNamesTheDesktopByItsLastPart) {
    const XDesktopMirror mirror;
    // A QDBusConnection made from a name that was never connected is a disconnected one, so only
    // the string, cut after its colon, can supply the name.
    const DesktopIdentity identity(mirror, QDBusConnection(QStringLiteral("none")), "ubuntu:GNOME");
    EXPECT_EQ(identity.name(), "GNOME");
    EXPECT_FALSE(identity.windowManagerKnown());
}

}  // namespace
}  // namespace winhop::linux_host
