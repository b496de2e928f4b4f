/*
 * Builds the two texts shown when something else holds the type key: `message` names the holder,
 * `informative` gives the remedy for that window manager and ends with the way to choose another
 * modifier.
 */
#include "platform/linux/super_key_advice.h"

#include <algorithm>
#include <cctype>

namespace winhop::linux_host {
namespace {

// Only `text` is lowered, so `what` must be given in lower case. The cast to unsigned char
// matters: tolower is undefined for negative chars.
bool mentions(std::string text, const char* what) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find(what) != std::string::npos;
}

constexpr const char* kOtherModifier =
    "Or choose another type modifier: TypeKey in $XDG_CONFIG_HOME/com.glidera.Winhop.conf "
    "(0 shift, 1 Super, 2 control, 3 alt), then start winhop again.";

}  // namespace

SuperKeyAdvice superKeyAdvice(const std::string& windowManager, const std::string& typeName) {
    const std::string holder = windowManager.empty() ? "another program" : windowManager;
    SuperKeyAdvice advice;
    advice.message = holder + " takes the " + typeName + " key pressed alone, so winhop never sees it held.";
    if (mentions(windowManager, "icewm")) {
        advice.informative =
            "Set Win95Keys=0 in ~/.icewm/preferences and restart icewm (icewm then no longer opens "
            "its menu on a lone " + typeName + " press). ";
    } else if (mentions(windowManager, "mutter") || mentions(windowManager, "gnome")) {
        advice.informative =
            "Run: gsettings set org.gnome.mutter overlay-key '' (a lone " + typeName +
            " press then no longer opens the Activities overview). ";
    } else {
        // An empty window manager name matches neither test above and lands here, giving "Free the
        // key in another program's keyboard settings."
        advice.informative = "Free the key in " + holder + "'s keyboard settings. ";
    }
    advice.informative += kOtherModifier;
    return advice;
}

}  // namespace winhop::linux_host
