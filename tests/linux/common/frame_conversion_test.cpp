#include "platform/linux/common/frame_conversion.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

TEST(FrameConversion, BottomLeftFramesLandInTopLeftPixels) {
    struct Case {
        ScreenRect frame;
        double height;
        PixelRect expected;
    };
    const Case cases[] = {
        // A window at the top-left corner of an 800 pixel high screen.
        {{0, 700, 300, 100}, 800, {0, 0, 300, 100}},
        // At the bottom.
        {{10, 0, 300, 100}, 800, {10, 700, 300, 100}},
        // The beside-pointer overlay for a pointer at (640, 500) from the top:
        // its bottom edge is at the pointer.
        {{440, 300, 400, 200}, 800, {440, 300, 400, 200}},
        // Half pixels: the edges round, the size follows them.
        {{10.5, 100.25, 99.5, 50.5}, 800, {11, 649, 99, 51}},
        // Partly off the screen is kept as it is.
        {{-50, 750, 100, 100}, 800, {-50, -50, 100, 100}},
        // A text field inside a 200 high window.
        {{0, 40, 400, 120}, 200, {0, 40, 400, 120}},
        // Negative sizes become empty.
        {{5, 5, -10, -10}, 100, {5, 95, 0, 0}},
    };
    for (const Case& c : cases) {
        const PixelRect got = toTopLeft(c.frame, c.height);
        EXPECT_EQ(got, c.expected) << c.frame.x << "," << c.frame.y << " -> " << got.x << ","
                                   << got.y << " " << got.width << "x" << got.height;
    }
}

TEST(FrameConversion, AdjacentFramesStayAdjacent) {
    const PixelRect lower = toTopLeft({0, 0.4, 10, 10.3}, 100);
    const PixelRect upper = toTopLeft({0, 10.7, 10, 10}, 100);
    EXPECT_EQ(upper.y + upper.height, lower.y);
}

}  // namespace
}  // namespace winhop::linux_host
