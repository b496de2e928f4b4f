#pragma once

#include "keyboard/english_layout.h"

namespace winhop::sim {

// The US ANSI layout: the character each virtual key code types with no
// modifier held.
class SimUsLayout : public EnglishLayout {
public:
    std::optional<char16_t> characterForKey(std::uint16_t virtualKeyCode) override;
};

}  // namespace winhop::sim
