#pragma once

#include <memory>
#include <string>

#include "overlay/overlay_surface.h"

namespace winhop {

// The one floating panel that shows a key string: a borderless, translucent
// window with a horizontally centred text whose font shrinks until the text
// fits the window's width.
class AppOverlayWindow {
public:
    // None when the toolkit cannot make the window.
    static std::unique_ptr<AppOverlayWindow> create(OverlaySurface& surface,
                                                    TextMeasurer& measurer);

    void setSize(float x, float y, float width, float height);
    void setBackgroundColor(float red, float green, float blue, float alpha);
    void setTransparent();
    void setText(const std::u16string& text);

    void orderFront() { surface_.orderFront(); }
    void orderOut() { surface_.orderOut(); }

    const OverlayAppearance& appearance() const { return look_; }

private:
    AppOverlayWindow(OverlaySurface& surface, TextMeasurer& measurer, OverlayAppearance initial)
        : surface_(surface), measurer_(measurer), look_(std::move(initial)) {}

    // The font size at which `text` fits the width of the current frame.
    double fittedFontSize(const std::u16string& text, double& heightAt100);

    OverlaySurface& surface_;
    TextMeasurer& measurer_;
    OverlayAppearance look_;
};

inline constexpr char16_t kOverlayFontFamily[] = u"Arial";

}  // namespace winhop
