#pragma once

#include "window_access/geometry.h"

namespace winhop::linux_host {

// A rectangle in whole pixels with its origin at the top-left, as X and Qt
// place windows.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A frame of the logic (origin at the bottom-left of a container `height`
// tall, y growing upward) in the container's top-left pixel space:
// top = height - y - frame height. Edges are rounded to the nearest pixel so
// that adjacent frames stay adjacent; sizes are never negative.
PixelRect toTopLeft(const ScreenRect& bottomLeft, double containerHeight);

}  // namespace winhop::linux_host
