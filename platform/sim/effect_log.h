#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "overlay/overlay_surface.h"

namespace winhop::sim {

// The visible effects of the program on the simulated desktop, one line each,
// in the order they happened.
class EffectLog {
public:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    std::vector<std::string> take() { return std::exchange(lines_, {}); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// printf's %.6g, exactly (negative zero prints as -0).
std::string formatNumber(double value);
// A text in double quotes, UTF-8, with " and \ escaped by a backslash.
std::string quoteText(std::u16string_view text);
std::string quoteText(std::string_view utf8);
std::string formatRect(const ScreenRect& rect);
std::string formatColour(const Colour& colour);
std::string formatColour(const ColourSetting& colour);

}  // namespace winhop::sim
