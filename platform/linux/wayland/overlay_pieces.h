#pragma once

#include <cstdint>
#include <vector>

#include "platform/linux/common/frame_conversion.h"
#include "platform/linux/wayland/output_box.h"

namespace winhop::linux_host {

struct PlacedOutput {
    std::uint32_t id = 0;  // the output's registry name
    OutputBox box;
};

// The part of the overlay one output shows: a layer surface anchored to the
// output's top-left corner, `marginLeft`/`marginTop` away from it, of
// `width` x `height`, showing the overlay from (`frameLeft`, `frameTop`)
// within its frame. A layer surface never reaches past its output, so a
// frame across two outputs is two pieces.
struct OverlayPiece {
    std::uint32_t output = 0;
    int marginLeft = 0;
    int marginTop = 0;
    int width = 0;
    int height = 0;
    int frameLeft = 0;
    int frameTop = 0;
    friend bool operator==(const OverlayPiece&, const OverlayPiece&) = default;
};

// `frame` in the layout's top-left space, cut along the outputs it covers,
// in the outputs' order; none where it covers no output or has no area.
std::vector<OverlayPiece> overlayPieces(const PixelRect& frame,
                                        const std::vector<PlacedOutput>& outputs);

}  // namespace winhop::linux_host
