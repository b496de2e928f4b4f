/*
 * Checks the advice given when another program takes the Super key. superKeyAdvice picks its texts
 * by the window manager's name: IceWM, GNOME Shell and Mutter are blamed directly and get a
 * setting of their own, while Openbox and an empty name get the general wording.
 */
#include "platform/linux/x11/super_key_advice.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

TEST(SuperKeyAdvice, TheSettingThatFreesTheKeyFollowsTheWindowManager) {
    struct Case {
        const char* windowManager;
        const char* message;
        const char* setting;
    };
    // IceWM's name carries its version and system, so it cannot be recognised by comparing the
    // whole string, and the message repeats it unchanged.
    for (const Case& c : {
             Case{"IceWM 3.3.1 (Linux 6.1.0/x86_64)", "IceWM 3.3.1 (Linux 6.1.0/x86_64) takes the Super key",
                  "Win95Keys=0 in ~/.icewm/preferences"},
             Case{"GNOME Shell", "GNOME Shell takes", "gsettings set org.gnome.mutter overlay-key ''"},
             Case{"Mutter", "Mutter takes", "Activities overview"},
             Case{"Openbox", "Another program takes the Super key pressed alone, so winhop never sees it held "
                             "(the window manager is Openbox).",
                  "settings of the program that holds it"},
             Case{"", "Another program takes the Super key pressed alone, so winhop never sees it held.",
                  "settings of the program"},
         }) {
        const SuperKeyAdvice advice = superKeyAdvice(c.windowManager, "Super");
        // Only fragments are searched for, so the wording around them may change freely.
        EXPECT_NE(advice.message.find(c.message), std::string::npos) << advice.message;
        EXPECT_NE(advice.informative.find(c.setting), std::string::npos) << advice.informative;
        // Another type modifier is always a way out.
        EXPECT_NE(advice.informative.find("TypeKey in $XDG_CONFIG_HOME/com.glidera.Winhop.conf"), std::string::npos);
    }
}

}  // namespace
}  // namespace winhop::linux_host
