#include "platform/linux/common/held_chords.h"

#include <algorithm>

namespace winhop::linux_host {
namespace {

constexpr std::size_t kNamesShown = 8;

}  // namespace

std::string heldChordsLine(const std::vector<std::string>& names, const std::string& typeName,
                           const std::string& holder, bool full) {
    if (names.empty()) return {};
    const bool one = names.size() == 1;
    std::string line = std::to_string(names.size()) + " " + typeName +
                       (one ? " chord is" : " chords are") + " held by " + holder + ": ";
    const std::size_t shown = full ? names.size() : std::min(names.size(), kNamesShown);
    for (std::size_t i = 0; i < shown; ++i)
        line += (i ? ", " : "") + names[i];
    if (shown < names.size()) line += ", …";
    return line;
}

}  // namespace winhop::linux_host
