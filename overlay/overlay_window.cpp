/*
 * Keeps the look of the overlay in look_ and passes each change on to the surface. Text is fitted
 * to the width of the current frame, so setSize has to come before the setText that is meant to
 * fit it. Both setters place the text field, and the later call wins.
 */
#include "overlay/overlay_window.h"

namespace winhop {
namespace {

constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kTransparentText{0.8, 0.1, 0.1, 1};
constexpr double kFittingMargin = 70;  // the text must stay this much narrower than the window
constexpr float kSmallestFont = 12;
constexpr float kLargestFont = 100;

}  // namespace

std::unique_ptr<AppOverlayWindow> AppOverlayWindow::create(OverlaySurface& surface,
                                                           TextMeasurer& measurer) {
    OverlayAppearance initial;
    initial.frame = {0, 0, 100, 100};
    initial.alpha = 0.6;
    initial.textColour = kWhite;
    initial.text = u" ";
    initial.fontFamily = kOverlayFontFamily;
    initial.fontSize = 100;
    initial.fieldFrame = {0, 0, 100, 100};
    // The object is made only once the surface exists, and starts from the same look. It keeps
    // references to the surface and the measurer, which must outlive it.
    if (!surface.create(initial)) return nullptr;
    return std::unique_ptr<AppOverlayWindow>(new AppOverlayWindow(surface, measurer, initial));
}

void AppOverlayWindow::setSize(float x, float y, float width, float height) {
    look_.frame = {x, y, width, height};
    // Centres a field 120 high: in a window 200 high it starts at 40 and ends at 160.
    const float fieldY = height * 0.5f - 60;
    look_.fieldFrame = {0, fieldY, width, 120};
    surface_.setFrame(look_.frame, look_.fieldFrame);
}

void AppOverlayWindow::setBackgroundColor(float red, float green, float blue, float alpha) {
    look_.alpha = 0.6;
    look_.background = ColourSetting::of({red, green, blue, alpha});
    look_.fieldBackground = look_.background;
    look_.textColour = kWhite;
    surface_.setStyle(look_.alpha, look_.background, look_.fieldBackground, look_.textColour);
}

void AppOverlayWindow::setTransparent() {
    look_.alpha = 0.7;
    look_.background = ColourSetting::clear();
    look_.fieldBackground = ColourSetting::clear();
    look_.textColour = kTransparentText;
    surface_.setStyle(look_.alpha, look_.background, look_.fieldBackground, look_.textColour);
}

double AppOverlayWindow::fittedFontSize(const std::u16string& text, double& heightAt100) {
    const ScreenSize at100 = measurer_.measure(text, kOverlayFontFamily, kLargestFont);
    heightAt100 = at100.height;
    // A window 400 wide leaves a limit of 330, and the text must be narrower than that. In a
    // window of 70 or less no text fits, and the search ends near the smallest font.
    const double limit = look_.frame.width - kFittingMargin;
    if (at100.width < limit) return kLargestFont;

    // Halve between single-precision bounds; a text exactly at the limit is too
    // wide. The last size measured is taken, fitting or not: always seven
    // measurements, never 12 nor 100.
    float hi = kLargestFont;
    float lo = kSmallestFont;
    float mid = 0;
    do {
        mid = (lo + hi) * 0.5f;
        if (measurer_.measure(text, kOverlayFontFamily, mid).width >= limit)
            hi = mid;
        else
            lo = mid;
    } while (hi - 1 > lo);
    // The gap of 88 halves to 44, 22, 11, 5.5, 2.75, 1.375 and 0.6875, the first not above 1. If
    // no size fits, the result is 12.6875; if each one tried fits, it is 99.3125.
    return mid;
}

void AppOverlayWindow::setText(const std::u16string& text) {
    double heightAt100 = 0;
    const double size = fittedFontSize(text, heightAt100);
    const double width = look_.frame.width;
    const double height = look_.frame.height;
    const float halfSize = 0.5f * static_cast<float>(size);
    look_.text = text;
    look_.fontSize = size;
    // The field keeps the text's height at 100 points whatever size was chosen, so its origin
    // moves down by half a point for each point the font shrinks. In a window 200 high, size 100
    // gives y = 50 and size 40 gives y = 20.
    look_.fieldFrame = {0, 0.5 * height + halfSize - 100, width, heightAt100};
    surface_.setText(look_.text, look_.fontFamily, size, look_.fieldFrame);
}

}  // namespace winhop
