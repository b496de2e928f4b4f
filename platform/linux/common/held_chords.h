#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace winhop::linux_host {

// The one line told about the chords someone else holds (`holder`: "other
// programs", "your sway configuration"): the first `shown` names, then how
// many more there are. Empty when there are none.
std::string heldChordsLine(const std::vector<std::string>& names, const std::string& typeName,
                           const std::string& holder, std::size_t shown);

}  // namespace winhop::linux_host
