#pragma once

#include <functional>
#include <memory>

#include <QRect>

#include "overlay/overlay_surface.h"

namespace winhop::linux_host {

class OverlayWidget;

// The overlay window in Qt: frameless, above every window, never taking the
// focus and letting the pointer through. Frames come with their origin at the
// bottom-left and are turned into the screen's top-left space with the height
// `screenHeight` gives at that moment. The window stays mapped: hidden, it
// waits off the screen. Without a compositor the window cannot
// be translucent: a coloured overlay then shows as a frame around its target
// and a badge behind the key string, the target visible in between, and a
// clear one as the shape of its text.
class QtOverlay : public OverlaySurface, public TextMeasurer {
public:
    // `compositing` tells, when the window is made, whether a compositor
    // runs: only then can the window be translucent.
    QtOverlay(std::function<double()> screenHeight, std::function<bool()> compositing);
    ~QtOverlay() override;
    QtOverlay(const QtOverlay&) = delete;
    QtOverlay& operator=(const QtOverlay&) = delete;

    bool create(const OverlayAppearance& initial) override;
    void setFrame(const ScreenRect& frame, const ScreenRect& fieldFrame) override;
    void setStyle(double alpha, const ColourSetting& background,
                  const ColourSetting& fieldBackground, const Colour& textColour) override;
    void setText(const std::u16string& text, std::u16string_view fontFamily, double fontSize,
                 const ScreenRect& fieldFrame) override;
    void orderFront() override;
    void orderOut() override;

    ScreenSize measure(const std::u16string& text, std::u16string_view fontFamily,
                       double size) override;

    // Told each time the overlay goes on or off the screen.
    void onShownChanged(std::function<void(bool)> shownChanged) { shownChanged_ = std::move(shownChanged); }

    // The X window of the overlay, for tests; 0 before create().
    unsigned long nativeWindow() const;

private:
    // The window's place and size for the frame the logic gave.
    QRect target() const;
    void scheduleApply();
    void apply();

    std::function<double()> screenHeight_;
    std::function<bool()> compositing_;
    std::unique_ptr<OverlayWidget> widget_;
    OverlayAppearance look_;
    std::function<void(bool)> shownChanged_;
    bool shown_ = false;
    bool raise_ = false;
    bool applyScheduled_ = false;
    bool onScreen_ = false;
};

}  // namespace winhop::linux_host
