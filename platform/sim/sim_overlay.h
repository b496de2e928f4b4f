#pragma once

#include "overlay/overlay_surface.h"
#include "platform/sim/effect_log.h"

namespace winhop::sim {

// The overlay window as the simulated screen shows it, and the toolkit's text
// measurement: a text of n UTF-16 units at size S is n × 0.55 × S wide and
// 1.15 × S high, for any font family.
class SimOverlay : public OverlaySurface, public TextMeasurer {
public:
    explicit SimOverlay(EffectLog& log) : log_(log) {}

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

    // "overlay shown frame=... field=..." or "overlay hidden frame=...".
    std::string describe() const;
    bool shown() const { return shown_; }
    const OverlayAppearance& appearance() const { return look_; }

private:
    EffectLog& log_;
    OverlayAppearance look_;
    bool shown_ = false;
};

}  // namespace winhop::sim
