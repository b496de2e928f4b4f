#pragma once

#include <string>
#include <string_view>

namespace winhop {

// Conversions at the edges of the program: inside, texts are UTF-16.
std::u16string utf16FromUtf8(std::string_view utf8);
std::string utf8FromUtf16(std::u16string_view utf16);

}  // namespace winhop
