#include "platform/linux/x11/restack_after_activation.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

constexpr WindowId kRoot = 0x100;

// Three clients in frames, stacked 1, 2, 3 from the bottom by the manager's
// list; 3 is on another workspace (its frame unmapped).
XDesktopMirror desktop() {
    XDesktopMirror mirror{kRoot};
    for (WindowId c : {1u, 2u, 3u}) {
        mirror.topLevelAdded(0x10 * c, {0, 0, 100, 100}, c != 3);
        mirror.parentIs(c, 0x10 * c);
    }
    mirror.setClientList({1, 2, 3});
    for (WindowId c : {1u, 2u, 3u}) mirror.clientMapped(c, true);
    mirror.setStackingList(std::vector<WindowId>{1, 2, 3});
    return mirror;
}

TEST(RestackAfterActivation, OnlyAWindowLeftUnderAnotherViewableOneIsRestacked) {
    const XDesktopMirror mirror = desktop();
    // The topmost client is out of view: the one under it is on top as the
    // person sees it.
    EXPECT_FALSE(needsRestack(mirror, 2));
    EXPECT_TRUE(needsRestack(mirror, 1));
    // Out of view itself, or no client of the manager's: nothing says it is up.
    EXPECT_TRUE(needsRestack(mirror, 3));
    EXPECT_TRUE(needsRestack(mirror, 0x99));
    EXPECT_TRUE(needsRestack(XDesktopMirror{kRoot}, 1));
}

}  // namespace
}  // namespace winhop::linux_host
