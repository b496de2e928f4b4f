/*
 * Keeps the overlay's look in memory in place of a real window and reports changes to the effect
 * log as text. Each setter replaces its part of the stored look, shown or not, and describe()
 * turns the whole of it into one line.
 */
#include "platform/sim/sim_overlay.h"

namespace winhop::sim {

bool SimOverlay::create(const OverlayAppearance& initial) {
    look_ = initial;
    return true;
}

void SimOverlay::setFrame(const ScreenRect& frame, const ScreenRect& fieldFrame) {
    look_.frame = frame;
    look_.fieldFrame = fieldFrame;
    log_.add("overlay frame=" + formatRect(frame));
}

// Only the window background is logged here; alpha, field background and text colour appear in
// describe().
void SimOverlay::setStyle(double alpha, const ColourSetting& background,
                          const ColourSetting& fieldBackground, const Colour& textColour) {
    look_.alpha = alpha;
    look_.background = background;
    look_.fieldBackground = fieldBackground;
    look_.textColour = textColour;
    if (background.kind == ColourSetting::Kind::Clear)
        log_.add("overlay style=transparent");
    else
        log_.add("overlay style=" + formatColour(background));
}

void SimOverlay::setText(const std::u16string& text, std::u16string_view fontFamily,
                         double fontSize, const ScreenRect& fieldFrame) {
    look_.text = text;
    look_.fontFamily = fontFamily;
    look_.fontSize = fontSize;
    look_.fieldFrame = fieldFrame;
    log_.add("overlay text=" + quoteText(text) + " font=" + formatNumber(fontSize));
}

void SimOverlay::orderFront() {
    shown_ = true;
    log_.add(describe());
}

void SimOverlay::orderOut() {
    // Hiding a hidden overlay logs nothing, while each orderFront() logs the full state again.
    if (!shown_) return;
    shown_ = false;
    log_.add("overlay hidden");
}

ScreenSize SimOverlay::measure(const std::u16string& text, std::u16string_view, double size) {
    // Counts UTF-16 units, so a surrogate pair counts as two. Four units at size 20 give 4 × 0.55
    // × 20 = 44 wide and 1.15 × 20 = 23 high.
    const double n = static_cast<double>(text.size());
    return {(n * 0.55) * size, 1.15 * size};
}

std::string SimOverlay::describe() const {
    return std::string("overlay ") + (shown_ ? "shown" : "hidden") +
           " frame=" + formatRect(look_.frame) + " alpha=" + formatNumber(look_.alpha) +
           " bg=" + formatColour(look_.background) +
           " field-bg=" + formatColour(look_.fieldBackground) +
           " color=" + formatColour(look_.textColour) + " text=" + quoteText(look_.text) +
           " font=" + formatNumber(look_.fontSize) + " field=" + formatRect(look_.fieldFrame);
}

}  // namespace winhop::sim
