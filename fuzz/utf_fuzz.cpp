// Bytes into the UTF-8 decoder (and, read as UTF-16 units, into the encoder).
// Checked against glibc's iconv: where it takes the bytes as UTF-8 ours gives
// the same text; where it refuses them ours has put U+FFFD somewhere. Either
// way the result is well-formed UTF-16 and survives a round trip.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "text/utf.h"

namespace {

// What iconv makes of strict UTF-8, or none when it is not UTF-8.
std::optional<std::u16string> iconvDecode(const std::string& in) {
    static iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i + 1 < out.size() - dstLeft; i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(out[i]) |
                                             (static_cast<unsigned char>(out[i + 1]) << 8)));
    return text;
}

bool wellFormed(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string decoded = winhop::utf16FromUtf8(bytes);
    if (!wellFormed(decoded) || decoded.size() > bytes.size()) std::abort();
    if (auto strict = iconvDecode(bytes)) {
        if (*strict != decoded) std::abort();
        if (winhop::utf8FromUtf16(decoded) != bytes) std::abort();
    } else if (decoded.find(u'\uFFFD') == std::u16string::npos) {
        std::abort();
    }
    if (winhop::utf16FromUtf8(winhop::utf8FromUtf16(decoded)) != decoded) std::abort();

    // The same bytes as UTF-16 units: pairs survive, lone surrogates become U+FFFD.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::u16string back = winhop::utf16FromUtf8(winhop::utf8FromUtf16(units));
    if (!wellFormed(back) || back.size() != units.size()) std::abort();
    for (std::size_t i = 0; i < units.size(); ++i)
        if (back[i] != units[i] && back[i] != u'\uFFFD') std::abort();
    return 0;
}
