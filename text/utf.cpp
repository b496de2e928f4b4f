/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Decoding looks up what may follow a
 * lead byte, collects continuation bytes while they fit, and then appends either the code point or
 * a replacement. Encoding joins surrogate pairs first and writes one to four bytes for each
 * result. Neither direction reports an error, so callers cannot tell a replaced sequence from a
 * U+FFFD in the input.
 */
#include "text/utf.h"

#include <optional>

namespace winhop {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a value up to U+10FFFF that is no surrogate; the decoder's range checks see to that.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The remaining 20 bits are split in halves: U+1F600 leaves 0xF600, which gives D83D and
        // DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// The lead byte takes the top bits and each further byte takes six: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// How many continuation bytes follow a lead byte, and the range the first of
// them must lie in: the narrow ranges after E0, ED, F0 and F4 are what keep
// out overlong forms, surrogates and values above U+10FFFF. None for a byte
// that cannot start a sequence.
struct LeadByte {
    int continuations;
    unsigned char firstLow;
    unsigned char firstHigh;
};

std::optional<LeadByte> leadByte(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return LeadByte{1, 0x80, 0xBF};
    if (lead == 0xE0) return LeadByte{2, 0xA0, 0xBF};
    if (lead == 0xED) return LeadByte{2, 0x80, 0x9F};
    // ED also lies in this range, so its narrower rule has to be tested first.
    if (lead >= 0xE1 && lead <= 0xEF) return LeadByte{2, 0x80, 0xBF};
    if (lead == 0xF0) return LeadByte{3, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return LeadByte{3, 0x80, 0xBF};
    if (lead == 0xF4) return LeadByte{3, 0x80, 0x8F};
    return std::nullopt;
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view in) {
    std::u16string out;
    // No byte yields more than one UTF-16 unit, so this is enough for the whole output.
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        // A plain char may be signed, and bytes from 80 up would then be negative and pass as
        // ASCII.
        const auto lead = static_cast<unsigned char>(in[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        const auto form = leadByte(lead);
        if (!form) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead: five, four or three of them for one, two or three
        // continuations.
        char32_t cp = lead & (0x3F >> form->continuations);
        // Counts the lead byte too, so it is also the number of bytes to step over.
        std::size_t taken = 1;
        for (; taken <= static_cast<std::size_t>(form->continuations); ++taken) {
            if (i + taken >= in.size()) break;
            const auto next = static_cast<unsigned char>(in[i + taken]);
            const bool first = taken == 1;
            if (next < (first ? form->firstLow : 0x80) || next > (first ? form->firstHigh : 0xBF))
                break;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Holds only if the loop ran out without a break, so that every continuation byte was
        // accepted.
        if (taken == static_cast<std::size_t>(form->continuations) + 1)
            appendUtf16(out, cp);
        else
            out.push_back(kReplacement);
        // The byte that did not fit is not skipped: after E2 82 the letter A is read again as a
        // new start.
        i += taken;
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view in) {
    std::string out;
    // Only a starting size, as one unit can need three bytes.
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace winhop
