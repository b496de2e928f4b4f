#pragma once

#include <string>
#include <vector>

namespace winhop::linux_host {

// The one line told about the chords someone else holds (`holder`: "other
// programs", "your sway configuration"): every name when `full`, else the
// first few and "…". Empty when there are none.
std::string heldChordsLine(const std::vector<std::string>& names, const std::string& typeName,
                           const std::string& holder, bool full);

}  // namespace winhop::linux_host
