/*
 * Feeds hand-made window reports to a KWinMirror and checks what it then answers about stacking,
 * the window under a point, the active window and the ids it gives out. Each test has a mirror of
 * its own, and the order of the apply, activate, remove and clear calls is part of what is tested.
 */
#include "platform/linux/kwin/kwin_mirror.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

// The id doubles as the caption. The normal flag is set so that the mirror keeps the window;
// clearing it and applying the report again makes the mirror drop it.
KWinWindowReport window(const std::string& id, Box frame, int stacking) {
    KWinWindowReport report;
    report.id = id;
    report.pid = 100;
    report.resourceClass = "app";
    report.caption = id;
    report.frame = frame;
    report.stacking = stacking;
    report.normal = true;
    return report;
}

TEST(KWinMirror, StacksByKWinsOrderAndFindsTheTopmostUnderAPoint) {
    KWinMirror mirror;
    mirror.apply(window("{top}", {0, 0, 100, 100}, 5));
    // The frames share the square from 50 to 100, so at (75, 75) stacking 5 beats 2, while (125,
    // 125) lies in this frame alone.
    mirror.apply(window("{bottom}", {50, 50, 100, 100}, 2));
    const WindowId top = *mirror.idOf("{top}");
    const WindowId bottom = *mirror.idOf("{bottom}");
    EXPECT_EQ(mirror.clientsBottomToTop(), (std::vector<WindowId>{bottom, top}));
    EXPECT_EQ(mirror.clientAt(75, 75), top);
    EXPECT_EQ(mirror.clientAt(125, 125), bottom);
    EXPECT_FALSE(mirror.clientAt(300, 300));

    // Raised, and then minimised: a minimised window is under no point.
    auto raised = window("{bottom}", {50, 50, 100, 100}, 9);
    mirror.apply(raised);
    EXPECT_EQ(mirror.clientAt(75, 75), bottom);
    raised.minimized = true;
    mirror.apply(raised);
    EXPECT_EQ(mirror.clientAt(75, 75), top);
}

TEST(KWinMirror, AGoneWindowsHandleStaysDeadAndItsIdIsNeverGivenAway) {
    KWinMirror mirror;
    mirror.apply(window("{a}", {0, 0, 10, 10}, 1));
    const WindowId a = *mirror.idOf("{a}");
    mirror.activate("{a}");
    EXPECT_EQ(mirror.active(), a);
    mirror.remove("{a}");
    EXPECT_FALSE(mirror.alive(a, mirror.generation(a)));
    EXPECT_FALSE(mirror.active());
    mirror.apply(window("{b}", {0, 0, 10, 10}, 1));
    EXPECT_NE(*mirror.idOf("{b}"), a);
    // A script loaded anew tells the same window again: the same id.
    mirror.clear();
    mirror.apply(window("{b}", {0, 0, 10, 10}, 1));
    // Told after {b} this time, so getting its first id back cannot come from the order of
    // arrival.
    mirror.apply(window("{a}", {0, 0, 10, 10}, 1));
    EXPECT_EQ(mirror.idOf("{a}"), a);
}

TEST(KWinMirror, AWindowThatStopsBeingSwitchableGoes) {
    KWinMirror mirror;
    auto report = window("{a}", {0, 0, 10, 10}, 1);
    mirror.apply(report);
    report.normal = false;
    mirror.apply(report);
    EXPECT_EQ(mirror.size(), 0u);
    EXPECT_EQ(mirror.kwinIdOf(1), "");
}

}  // namespace
}  // namespace winhop::linux_host
