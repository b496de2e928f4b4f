#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "overlay/overlay_surface.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/wayland/buffer_pool.h"
#include "platform/linux/wayland/layer_surface.h"
#include "platform/linux/wayland/overlay_pieces.h"
#include "platform/linux/wayland/shm_buffer.h"

namespace winhop::linux_host {

class WaylandConnection;

// The overlay on a compositor with wlr-layer-shell (sway, and any wlroots-style
// compositor): on each output the target's frame covers, a layer surface in
// the overlay layer, anchored to the output's top-left by margins so that its
// box is the frame, with an empty input region (clicks reach the window
// beneath) and no keyboard. Qt paints it (the shell's overlay painting, as on
// X11) into a shared-memory buffer, two per output, reused as the compositor
// gives them back.
//
// Frames come with their origin at the bottom-left, as the logic gives them,
// and are turned into the layout's top-left space with the height
// `screenHeight` gives at that moment. The logic's calls only record what the
// overlay should look like; the surfaces follow once the events at hand are
// served, and nothing waits on the compositor. Outputs that come are used as
// they are described; an output that goes takes its surfaces with it.
//
// A buffer that cannot be made leaves that output without its piece (nothing
// stale shows), said once until a buffer can be made again; a compositor that
// goes away leaves the overlay hidden.
class LayerShellOverlay : public QObject, public OverlaySurface, public TextMeasurer {
    Q_OBJECT
public:
    LayerShellOverlay(WaylandConnection& connection, const HostLog& log,
                      std::function<double()> screenHeight,
                      BufferFileMaker makeBufferFile = makeMemfdBufferFile);
    ~LayerShellOverlay() override;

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
    void onShownChanged(std::function<void(bool)> shownChanged) {
        shownChanged_ = std::move(shownChanged);
    }

    // For tests: the pieces shown or being mapped now, and the buffers made
    // so far on every output.
    std::vector<OverlayPiece> pieces() const;
    int bufferAllocations() const;

private:
    struct OnOutput;

    void scheduleApply();
    void apply();
    void hideAll();
    OnOutput& onOutput(std::uint32_t output);
    bool showsCurrent(const OnOutput& on) const;
    void paint(OnOutput& on);
    void outputRemoved(std::uint32_t output);
    void surfaceClosed(std::uint32_t output);

    WaylandConnection& connection_;
    const HostLog& log_;
    std::function<double()> screenHeight_;
    BufferFileMaker makeBufferFile_;
    std::map<std::uint32_t, std::unique_ptr<OnOutput>> outputs_;
    OverlayAppearance look_;
    std::uint64_t lookVersion_ = 0;
    PixelRect frame_;          // the frame as last placed, in the layout
    std::string bufferError_;  // why the last buffer could not be made
    std::function<void(bool)> shownChanged_;
    bool created_ = false;
    bool shown_ = false;
    bool applyScheduled_ = false;
    bool bufferFailureSaid_ = false;
};

}  // namespace winhop::linux_host
