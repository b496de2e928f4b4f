#pragma once

#include <string_view>

#include "app/shared_state.h"

namespace winhop {

inline constexpr std::u16string_view kStatusMenuTitle = u"Contextual Menu";
inline constexpr std::u16string_view kHideIconTitle = u"Hide Icon";
inline constexpr std::u16string_view kAboutTitle = u"About winhop";
inline constexpr std::u16string_view kQuitTitle = u"Quit";

// The product web page that the About window's link opens.
inline constexpr std::u16string_view kProductWebPage = u"https://www.glidera.net/winhop";

// The status menu: "Hide Icon", "About winhop", a separator, "Quit".
Menu buildStatusMenu(Context c);

// Puts the icon into the status bar; nothing when it is shown already or when
// running inside the companion's preference pane.
void showIcon(Context c);
// "Hide Icon": removes the icon, then tells how to bring it back.
void hideIcon(Context c);
// "About winhop": the About window above every other window, without
// activating the application.
void showAbout(Context c);
// "Quit".
void quit(Context c);
// A click in the About window's link field.
void linkFieldMouseDown(Context c);

// The one procedure behind every alert: a warning with the one button "OK".
void runAlert(Context c, std::u16string_view message, std::u16string_view informative);

}  // namespace winhop
