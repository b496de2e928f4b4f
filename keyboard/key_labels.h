#pragma once

#include <cstdint>
#include <string>

#include "keyboard/english_layout.h"

namespace winhop {

inline constexpr std::u16string_view kEscapeLabel = u"\u238B";  // ⎋
inline constexpr std::u16string_view kDeleteLabel = u"\u232B";  // ⌫
// The label of a key that types no character in the English layout.
inline constexpr std::u16string_view kNoCharacterLabel = u"?";

// The key label of a key-down's virtual key code: the special table's label, or
// the capitalised character the English layout gives the key with no modifier
// held. It depends on the physical key alone.
std::u16string handleEventKeyCode(EnglishLayout& layout, std::int64_t keyCode);

}  // namespace winhop
