#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace winhop::scenario {

// The Mac virtual key code of a key name of a scenario: a..z, 0..9, f1..f20,
// the named keys (return, escape, left, ...) or "code=N" for any code N.
std::optional<std::int64_t> virtualKeyCode(std::string_view name);

}  // namespace winhop::scenario
