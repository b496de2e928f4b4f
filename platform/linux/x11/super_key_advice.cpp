/*
 * Composes the two texts for a type key that another program takes when it is pressed alone. The
 * window manager's name picks one of three cases, icewm, mutter or GNOME, and anything else, which
 * settles both who is blamed and which setting is offered. Whatever the case, the advice ends with
 * the choice of another type modifier.
 */
#include "platform/linux/x11/super_key_advice.h"

#include <algorithm>
#include <cctype>

namespace winhop::linux_host {
namespace {

// `what` must be in lower case, since only the text is lowered: "GNOME Shell" then matches
// "gnome". The lambda takes unsigned char because tolower is undefined for the negative values
// that UTF-8 bytes can have as plain char.
bool mentions(std::string text, const char* what) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find(what) != std::string::npos;
}

constexpr const char* kOtherModifier =
    "Or choose another type modifier: TypeKey in $XDG_CONFIG_HOME/com.glidera.Winhop.conf "
    "(Control or Alt, and give that role's own key another modifier; Shift cannot type), then "
    "start winhop again.";

}  // namespace

SuperKeyAdvice superKeyAdvice(const std::string& windowManager, const std::string& typeName) {
    const bool icewm = mentions(windowManager, "icewm");
    const bool mutter = mentions(windowManager, "mutter") || mentions(windowManager, "gnome");
    SuperKeyAdvice advice;
    const std::string what = " takes the " + typeName + " key pressed alone, so winhop never sees it held";
    // Only a recognised manager is named as the taker; another name is merely mentioned in
    // parentheses.
    if (icewm || mutter)
        advice.message = windowManager + what + ".";
    else if (windowManager.empty())
        advice.message = "Another program" + what + ".";
    else
        advice.message = "Another program" + what + " (the window manager is " + windowManager + ").";
    if (icewm) {
        advice.informative =
            "Set Win95Keys=0 in ~/.icewm/preferences and restart icewm (icewm then no longer opens "
            "its menu on a lone " + typeName + " press). ";
    } else if (mutter) {
        advice.informative =
            "Run: gsettings set org.gnome.mutter overlay-key '' (a lone " + typeName +
            " press then no longer opens the Activities overview; " + typeName +
            "+A and the other chords of GNOME stay; winhop takes the key from the next press on). ";
    } else {
        advice.informative = "Free the key in the settings of the program that holds it. ";
    }
    advice.informative += kOtherModifier;
    return advice;
}

}  // namespace winhop::linux_host
