#pragma once

#include "app/shared_state.h"

namespace winhop {

// Shows the overlay for the target (resolved afresh into frontApp) with its key
// string, which also becomes the commandString; or, with `show` zero, hides it
// and forgets the target. A show that finds no target changes nothing else.
void displayOverlay(Context c, int show, int safariTab, int underMouse);

inline constexpr std::u16string_view kNoKeyStringText = u"\u2205";  // ∅

}  // namespace winhop
