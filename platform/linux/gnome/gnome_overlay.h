#pragma once

#include <QObject>
#include <functional>

#include "overlay/overlay_surface.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/gnome/gnome_shell_client.h"

namespace winhop::linux_host {

// The overlay on GNOME: winhop paints it (the shell's overlay painting, as on
// X11 and sway) into a sealed memory file and sends it; the extension only
// places the pixels above every window. The logic's calls record the look; the
// image goes out once the events at hand are handled, so a key's handling
// never waits for painting, and an unchanged look is not sent again.
class GnomeOverlay : public QObject, public OverlaySurface, public TextMeasurer {
    Q_OBJECT
public:
    GnomeOverlay(GnomeShellClient& shell, const HostLog& log, std::function<double()> screenHeight);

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

    bool shown() const { return shown_; }
    // The extension starts anew (or is gone): nothing of ours shows there.
    void forget() { sentVersion_ = 0; }
    std::uint64_t imagesSent() const { return imagesSent_; }

private:
    void changed();
    void apply();
    void failed(const char* what, int fd);

    GnomeShellClient& shell_;
    const HostLog& log_;
    std::function<double()> screenHeight_;
    OverlayAppearance look_;
    std::uint64_t version_ = 1;
    std::uint64_t sentVersion_ = 0;
    std::uint64_t imagesSent_ = 0;
    bool shown_ = false;
    bool applyScheduled_ = false;
};

}  // namespace winhop::linux_host
