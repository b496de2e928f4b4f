/*
 * Puts a count, a holder and the first few chord names into one line of text.
 */
#include "platform/linux/common/held_chords.h"

#include <algorithm>

namespace winhop::linux_host {

std::string heldChordsLine(const std::vector<std::string>& names, const std::string& typeName,
                           const std::string& holder, std::size_t shown) {
    if (names.empty()) return {};
    const bool one = names.size() == 1;
    std::string line = std::to_string(names.size()) + " " + typeName +
                       (one ? " chord is" : " chords are") + " held by " + holder + ": ";
    // Keeps the loop inside names and the subtraction below from wrapping: 5 names with 3 shown
    // end in "2 more", 3 names with 10 shown have no tail.
    shown = std::min(shown, names.size());
    for (std::size_t i = 0; i < shown; ++i)
        line += (i ? ", " : "") + names[i];
    if (shown < names.size())
        line += ", … (" + std::to_string(names.size() - shown) + " more; --verbose lists them)";
    return line;
}

}  // namespace winhop::linux_host
