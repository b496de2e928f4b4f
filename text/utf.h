#pragma once

#include <string>
#include <string_view>

namespace winhop {

// Conversions at the edges of the program: inside, texts are UTF-16.
//
// Ill-formed input never stops a conversion: each maximal ill-formed
// subsequence becomes one U+FFFD, as the Unicode standard recommends and as
// web browsers do. In UTF-8 that is a byte that cannot start a sequence
// (80-BF, C0, C1, F5-FF), or the longest start of a sequence that cannot be
// completed: a lead byte with the continuation bytes that still fit it. So an
// overlong form (C0 80, E0 80 80), an encoded surrogate (ED A0 80) and a value
// above U+10FFFF (F4 90 80 80) give one U+FFFD per byte, while a sequence cut
// short (E2 82 followed by "A", or at the end) gives one U+FFFD for the bytes
// it has. In UTF-16 each unpaired surrogate becomes one U+FFFD.
std::u16string utf16FromUtf8(std::string_view utf8);
std::string utf8FromUtf16(std::u16string_view utf16);

}  // namespace winhop
