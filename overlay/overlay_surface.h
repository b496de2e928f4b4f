#pragma once

#include <string>
#include <string_view>

#include "window_access/geometry.h"

namespace winhop {

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
};

// A colour attribute of the overlay: never set (the toolkit's default), clear,
// or a device RGB colour.
struct ColourSetting {
    enum class Kind { Unset, Clear, Rgba };
    Kind kind = Kind::Unset;
    Colour rgba;

    static ColourSetting clear() { return {Kind::Clear, {}}; }
    static ColourSetting of(Colour c) { return {Kind::Rgba, c}; }
};

// Everything the overlay shows. Frames have their origin at the bottom-left,
// the window's in screen points, the text field's in the window.
struct OverlayAppearance {
    ScreenRect frame;
    double alpha = 1;
    ColourSetting background;
    ColourSetting fieldBackground;
    Colour textColour;
    std::u16string text;
    std::u16string fontFamily;
    double fontSize = 0;
    ScreenRect fieldFrame;
};

// The borderless, always-on-top window that shows the overlay. It never takes
// the keyboard focus. Each call mirrors one operation of the overlay window.
class OverlaySurface {
public:
    virtual ~OverlaySurface() = default;
    virtual bool create(const OverlayAppearance& initial) = 0;
    virtual void setFrame(const ScreenRect& frame, const ScreenRect& fieldFrame) = 0;
    virtual void setStyle(double alpha, const ColourSetting& background,
                          const ColourSetting& fieldBackground, const Colour& textColour) = 0;
    virtual void setText(const std::u16string& text, std::u16string_view fontFamily,
                         double fontSize, const ScreenRect& fieldFrame) = 0;
    // Redraw, lift to the screen-saver level and bring to the front.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height of `text` laid out centred in the font at `size` points.
    virtual ScreenSize measure(const std::u16string& text, std::u16string_view fontFamily,
                               double size) = 0;
};

}  // namespace winhop
