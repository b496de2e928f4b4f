/*
 * Checks how a frame measured from the bottom-left becomes, for each output it overlaps, a margin
 * on that output, a size, and an offset into the frame. Each case is flipped by toTopLeft with its
 * own screen height and then cut up by overlayPieces against a list of placed outputs. The whole
 * result is compared, so the order of the pieces counts too.
 */
#include "platform/linux/wayland/overlay_pieces.h"

#include <gtest/gtest.h>

#include <ostream>

namespace winhop::linux_host {

// gtest finds this overload through argument-dependent lookup, which does not search unnamed
// namespaces, so it has to stay before the one below opens.
void PrintTo(const OverlayPiece& p, std::ostream* out) {
    *out << "{output " << p.output << " margins " << p.marginLeft << "," << p.marginTop << " "
         << p.width << "x" << p.height << " from " << p.frameLeft << "," << p.frameTop << "}";
}

namespace {

// The logic's frame (bottom-left origin, flipped with the screen's height as
// the logic knows it) to the pieces the outputs show.
TEST(OverlayPieces, FramesBecomeMarginsOnTheOutputsTheyCover) {
    const std::vector<PlacedOutput> one{{1, {0, 0, 1280, 720}}};
    // Side by side, of different heights: the layout is 1080 high.
    const std::vector<PlacedOutput> sideBySide{{1, {0, 0, 1280, 720}}, {2, {1280, 0, 1920, 1080}}};
    // The second below the first, shifted right.
    const std::vector<PlacedOutput> stacked{{1, {0, 0, 1280, 720}}, {2, {200, 720, 1280, 720}}};
    struct Case {
        const char* what;
        ScreenRect frame;
        double screenHeight;
        // A reference, so a list must outlive the cases; where a case passes {} the temporary
        // vector lives as long as the array.
        const std::vector<PlacedOutput>& outputs;
        std::vector<OverlayPiece> expected;
    };
    // Rounding applies to edges, not sizes: 10.4 becomes 10 and 10.4 + 99.2 = 109.6 becomes 110,
    // hence a width of 100 where 99.2 alone would give 99. Across two outputs, the top is 1080 -
    // (680 + 100) = 300; output 1 shows x 1180 to 1280, and output 2 goes on from 100 pixels into
    // the frame.
    const Case cases[] = {
        {"inside one output", {100, 400, 400, 240}, 720, one, {{1, 100, 80, 400, 240, 0, 0}}},
        {"the whole output", {0, 0, 1280, 720}, 720, one, {{1, 0, 0, 1280, 720, 0, 0}}},
        {"half pixels round as on X11",
         {10.4, 600, 99.2, 20},
         720,
         one,
         {{1, 10, 100, 100, 20, 0, 0}}},
        {"across two outputs",
         {1180, 680, 200, 100},
         1080,
         sideBySide,
         {{1, 1180, 300, 100, 100, 0, 0}, {2, 0, 300, 100, 100, 100, 0}}},
        {"on the taller output only",
         {1300, 0, 100, 100},
         1080,
         sideBySide,
         {{2, 20, 980, 100, 100, 0, 0}}},
        {"below the shorter output, in no output", {100, 100, 100, 100}, 1080, sideBySide, {}},
        {"across stacked outputs",
         {300, 700, 100, 100},
         1440,
         stacked,
         {{1, 300, 640, 100, 80, 0, 0}, {2, 100, 0, 100, 20, 0, 80}}},
        {"partly left of the layout",
         {-50, 400, 100, 100},
         720,
         one,
         {{1, 0, 220, 50, 100, 50, 0}}},
        {"partly above the layout", {10, 700, 100, 100}, 720, one, {{1, 10, 0, 100, 20, 0, 80}}},
        {"outside every output", {2000, 100, 100, 100}, 720, one, {}},
        {"without area", {100, 100, 0, 100}, 720, one, {}},
        {"with no output", {100, 100, 100, 100}, 720, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overlayPieces(toTopLeft(c.frame, c.screenHeight), c.outputs), c.expected)
            << c.what;
}

}  // namespace
}  // namespace winhop::linux_host
