/*
 * Intersects the overlay's frame with each output's box and gives every overlap in both output and
 * frame coordinates.
 */
#include "platform/linux/wayland/overlay_pieces.h"

#include <algorithm>

namespace winhop::linux_host {

std::vector<OverlayPiece> overlayPieces(const PixelRect& frame,
                                        const std::vector<PlacedOutput>& outputs) {
    std::vector<OverlayPiece> pieces;
    for (const PlacedOutput& output : outputs) {
        const OutputBox& box = output.box;
        const int left = std::max(frame.x, box.x);
        const int top = std::max(frame.y, box.y);
        const int right = std::min(frame.x + frame.width, box.x + box.width);
        const int bottom = std::min(frame.y + frame.height, box.y + box.height);
        if (right <= left || bottom <= top) continue;
        // A frame at x 1800, 300 wide, over outputs at 0 and 1920, each 1920 wide, gives
        // marginLeft 1800, width 120, frameLeft 0, then 0, 180, 120.
        pieces.push_back({output.id, left - box.x, top - box.y, right - left, bottom - top,
                          left - frame.x, top - frame.y});
    }
    return pieces;
}

}  // namespace winhop::linux_host
