#pragma once

#include <cstdint>
#include <optional>

namespace winhop {

// The English (US) keyboard layout, whatever layout the user has selected.
class EnglishLayout {
public:
    virtual ~EnglishLayout() = default;
    // The character the key types with no modifier held, starting from no
    // dead-key state; none when the key types no character.
    virtual std::optional<char16_t> characterForKey(std::uint16_t virtualKeyCode) = 0;
};

}  // namespace winhop
