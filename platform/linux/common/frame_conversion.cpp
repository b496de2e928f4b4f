/*
 * Flips a rectangle to a top-left origin, rounding its edges and taking the size from them.
 */
#include "platform/linux/common/frame_conversion.h"

#include <algorithm>
#include <cmath>

namespace winhop::linux_host {

PixelRect toTopLeft(const ScreenRect& r, double containerHeight) {
    const double width = std::max(0.0, r.width);
    const double height = std::max(0.0, r.height);
    const double top = containerHeight - r.y - height;
    // A frame at 0.4, 10.2 wide, covers 0 to 11; its neighbour from 10.6 starts at 11 too.
    const auto left = static_cast<int>(std::lround(r.x));
    const auto right = static_cast<int>(std::lround(r.x + width));
    const auto upper = static_cast<int>(std::lround(top));
    const auto lower = static_cast<int>(std::lround(top + height));
    return {left, upper, right - left, lower - upper};
}

}  // namespace winhop::linux_host
