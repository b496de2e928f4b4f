/*
 * Turns numbers, texts, rectangles and colours into the short strings that effect lines are built
 * from. Rectangles and colours go through formatNumber, joined by commas without spaces.
 */
#include "platform/sim/effect_log.h"

#include <cstdio>

#include "text/utf.h"

namespace winhop::sim {

std::string formatNumber(double value) {
    char buffer[64];
    // Six significant digits: 0.5 gives 0.5 and 1234567 gives 1.23457e+06, well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string quoteText(std::string_view utf8) {
    std::string out = "\"";
    // Going byte by byte cannot split a character, since bytes of multi-byte UTF-8 sequences are
    // never ASCII.
    for (char ch : utf8) {
        if (ch == '"' || ch == '\\') out.push_back('\\');
        out.push_back(ch);
    }
    out.push_back('"');
    return out;
}

std::string quoteText(std::u16string_view text) { return quoteText(utf8FromUtf16(text)); }

std::string formatRect(const ScreenRect& r) {
    return formatNumber(r.x) + "," + formatNumber(r.y) + "," + formatNumber(r.width) + "," +
           formatNumber(r.height);
}

std::string formatColour(const Colour& c) {
    return formatNumber(c.red) + "," + formatNumber(c.green) + "," + formatNumber(c.blue) + "," +
           formatNumber(c.alpha);
}

std::string formatColour(const ColourSetting& c) {
    switch (c.kind) {
        case ColourSetting::Kind::Unset: return "unset";
        case ColourSetting::Kind::Clear: return "clear";
        case ColourSetting::Kind::Rgba: return formatColour(c.rgba);
    }
    return "unset";
}

}  // namespace winhop::sim
