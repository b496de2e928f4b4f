/*
 * Checks which element a command would act on, given the focus, the pointer and Safari's tabs.
 * windowFront and windowUnderMouse are tested directly, and getFrontMostApp chooses between them
 * and a tab search according to its two flags. The tests arrange a simulated desktop, make chosen
 * attributes fail, and compare element ids, where "none" means that nothing was resolved. The
 * position, size and pointer readers are covered too, mainly for leaving their outputs alone on
 * failure.
 */
#include "window_access/target_resolution.h"

#include "sim_fixture.h"

namespace winhop::test {
namespace {

// Each test starts with T1 focused and S1 in front of the other windows where they overlap.
class TargetTest : public SimFixture {
protected:
    void SetUp() override {
        twoApplications();
        // windowFront starts from the system-wide element made here; without it even a focused
        // window resolves to none.
        createSharedElements();
    }
    // Safari's S1 with two groups, the second holding the selected tab.
    void safariTabs() {
        // This child is described as a selected tab but is no group, so the search has to pass
        // over it.
        host.desktop.addChild("toolbar", "S1", u"AXToolbar", u"selected tab", std::nullopt);
        host.desktop.addGroup("G1", "S1");
        host.desktop.addTab("g1tab", "G1", {100, 100, 100, 20}, false);
        host.desktop.addGroup("G2", "S1");
        host.desktop.addTab("g2tab1", "G2", {200, 100, 100, 20}, false);
        host.desktop.addTab("g2tab2", "G2", {300, 100, 100, 20}, true);
        // A second group with a selected tab shows that the first match wins, and gives the search
        // somewhere to go when G2 cannot be read.
        host.desktop.addGroup("G3", "S1");
        host.desktop.addTab("g3tab", "G3", {400, 100, 100, 20}, true);
    }
};

TEST_F(TargetTest, TheFocusedWindowElseTheFocusedApplicationElseNone) {
    EXPECT_EQ(idOf(windowFront(c)), "T1");
    // Focusing the application alone leaves no focused window, so the application element is the
    // answer.
    host.desktop.focusApp("Safari");
    EXPECT_EQ(idOf(windowFront(c)), "Safari");
    host.desktop.focusNone();
    EXPECT_EQ(idOf(windowFront(c)), "none");
    host.desktop.focusWindow("T1");
    state.systemWideElement.reset();
    EXPECT_EQ(idOf(windowFront(c)), "none");
}

TEST_F(TargetTest, UnderThePointerTheFrontmostWindowOrTheElementItself) {
    host.desktop.addGroup("G", "S1");
    host.desktop.addTab("tab", "G", {150, 150, 50, 20}, true);
    host.desktop.movePointer(160, 160);  // inside T1 and S1; S1 is in front
    EXPECT_EQ(idOf(windowUnderMouse(c)), "S1");  // the tab's window
    // With the link from the tab to its window broken, the element that was hit is returned
    // instead.
    host.desktop.failAttribute("tab", "AXWindow");
    EXPECT_EQ(idOf(windowUnderMouse(c)), "tab");
    // S1 starts at (100, 100), so only T1 covers this point.
    host.desktop.movePointer(10, 10);
    EXPECT_EQ(idOf(windowUnderMouse(c)), "T1");
    host.desktop.movePointer(800, 10);  // right edge of T1 is outside it
    EXPECT_EQ(idOf(windowUnderMouse(c)), "none");
}

TEST_F(TargetTest, TheFirstGroupWithASelectedTabGivesTheTab) {
    safariTabs();
    host.desktop.focusWindow("S1");
    // The first flag asks for the selected tab, the second for the pointer instead of the focus.
    // G1 comes first but its tab is not selected, so the result is from G2.
    EXPECT_EQ(idOf(getFrontMostApp(c, 1, 0)), "g2tab2");
    EXPECT_EQ(idOf(getFrontMostApp(c, 0, 0)), "S1");
}

TEST_F(TargetTest, AGroupWhoseRoleOrChildrenCannotBeReadIsSkipped) {
    safariTabs();
    host.desktop.focusWindow("S1");
    // An unreadable group does not end the search, which moves on to G3.
    host.desktop.failAttribute("G2", "AXChildren");
    EXPECT_EQ(idOf(getFrontMostApp(c, 1, 0)), "g3tab");
    // G2 is still failing here, so with G3's role unreadable too there is no group left to search.
    host.desktop.failAttribute("G3", "AXRole");
    EXPECT_EQ(idOf(getFrontMostApp(c, 1, 0)), "none");
}

TEST_F(TargetTest, BothFlagsLookForTheTabUnderThePointer) {
    safariTabs();
    host.desktop.addApp("Other");
    host.desktop.addWindow("O1", "Other", {2000, 0, 10, 10});
    host.desktop.focusWindow("O1");
    // This point lies in S1, which covers x from 100 to 1000 and y from 100 to 800, while the
    // focus is on O1.
    host.desktop.movePointer(500, 500);
    EXPECT_EQ(idOf(getFrontMostApp(c, 1, 1)), "g2tab2");
    EXPECT_EQ(idOf(getFrontMostApp(c, 1, 0)), "none");  // O1 is not the browser's
}

TEST_F(TargetTest, TheTabTargetNeedsTheBrowserByItsExactNameAndAReadablePid) {
    // The lower-case application has a group with a selected tab as well, so only its name can
    // rule it out.
    host.desktop.addApp("safari");
    host.desktop.addWindow("s1", "safari", {0, 0, 10, 10});
    host.desktop.addGroup("g", "s1");
    host.desktop.addTab("t", "g", {0, 0, 5, 5}, true);
    host.desktop.focusWindow("s1");
    EXPECT_EQ(idOf(getFrontMostApp(c, 1, 0)), "none");
    safariTabs();
    host.desktop.focusWindow("S1");
    // The tabs are all readable now; the missing process id alone makes the lookup fail.
    host.desktop.failPid("S1");
    EXPECT_EQ(idOf(getFrontMostApp(c, 1, 0)), "none");
}

TEST_F(TargetTest, ASafariWindowWithoutASelectedTabGivesNone) {
    host.desktop.addGroup("G", "S1");
    host.desktop.addTab("tab", "G", {100, 100, 10, 10}, false);
    // A request for a tab does not fall back to the window when no tab is selected.
    host.desktop.focusWindow("S1");
    EXPECT_EQ(idOf(getFrontMostApp(c, 1, 0)), "none");
}

TEST_F(TargetTest, ResolvingLeavesNoReferenceBehind) {
    safariTabs();
    host.desktop.focusWindow("S1");
    // The results below are dropped at once, so a higher count afterwards would mean that a
    // resolver kept a handle.
    const std::size_t before = host.desktop.distinctHandlesHeld();
    getFrontMostApp(c, 1, 0);
    getFrontMostApp(c, 1, 1);
    getFrontMostApp(c, 0, 1);
    windowUnderMouse(c);
    EXPECT_EQ(host.desktop.distinctHandlesHeld(), before);
}

TEST_F(TargetTest, PositionAndSizeAreLeftUntouchedWhenUnreadable) {
    // The value -7 marks an output that was not written, which a zero could not show as clearly.
    float x = -7, y = -7, w = -7, h = -7;
    getWindowPos(c, Element(), x, y);
    getWindowSize(c, handle("Terminal"), w, h);  // an application has neither
    EXPECT_EQ((std::vector<float>{x, y, w, h}), (std::vector<float>{-7, -7, -7, -7}));
    // Position and size are read independently: T2 still reports (50, 50) while its size stays at
    // the marker.
    host.desktop.failAttribute("T2", "AXSize");
    getWindowPos(c, handle("T2"), x, y);
    getWindowSize(c, handle("T2"), w, h);
    EXPECT_EQ((std::vector<float>{x, y, w, h}), (std::vector<float>{50, 50, -7, -7}));
}

TEST_F(TargetTest, ThePointerInBothOrigins) {
    // Both numbers are exact in a float, so plain equality is enough.
    host.desktop.movePointer(100.5, 200.25);
    float x = 0, y = 0;
    getMousePosition(c, x, y);
    EXPECT_EQ(x, 100.5f);
    EXPECT_EQ(y, 200.25f);
    getMouseUnflippedPosition(c, x, y);
    // The unflipped y counts from the bottom of the 900-high screen, here 699.75.
    EXPECT_EQ(y, 900 - 200.25f);
}

// A host that has not learnt where the pointer is yet finds nothing under it,
// and the focused window all the same; the outputs stay as they were.
TEST_F(TargetTest, AnUnknownPointerHasNothingUnderIt) {
    host.desktop.movePointer(10, 10);
    host.desktop.forgetPointer();
    float x = -1, y = -1;
    EXPECT_FALSE(getMousePosition(c, x, y));
    EXPECT_FALSE(getMouseUnflippedPosition(c, x, y));
    EXPECT_EQ((std::vector<float>{x, y}), (std::vector<float>{-1, -1}));
    EXPECT_EQ(idOf(getFrontMostApp(c, 0, 1)), "none");
    EXPECT_EQ(idOf(getFrontMostApp(c, 0, 0)), "T1");
    // A new pointer position is enough to recover; no other state has to be reset.
    host.desktop.movePointer(10, 10);
    EXPECT_EQ(idOf(getFrontMostApp(c, 0, 1)), "T1");
}

TEST_F(TargetTest, WithAccessibilityOffNothingResolves) {
    host.desktop.setAccessibility(false);
    EXPECT_EQ(idOf(getFrontMostApp(c, 0, 0)), "none");
    EXPECT_EQ(idOf(getFrontMostApp(c, 0, 1)), "none");
}

}  // namespace
}  // namespace winhop::test
