/*
 * Follows displayOverlay through showing and hiding: it picks a target, keeps it in
 * state.frontApp, loads the target's key string into state.commandString, and moves, styles and
 * fills the overlay. The three numbers after the context choose show or hide, tab or window, and
 * beside the pointer or over the target. Calling effects() returns the recorded lines and empties
 * the record, so a bare call drops what came before. Desktop frames count y downwards, the
 * overlay's upwards on a screen 900 high.
 */
#include "overlay/presenter.h"

#include "sim_fixture.h"
#include "window_access/registry.h"

namespace winhop::test {
namespace {

class PresenterTest : public SimFixture {
protected:
    void SetUp() override {
        twoApplications();
        host.desktop.addGroup("G", "S1");
        host.desktop.addTab("tab", "G", {120, 100, 100, 20}, true);
        createSharedElements();
        state.appOverlayWindow = AppOverlayWindow::create(host.overlay, host.overlay);
    }
    std::string overlay() { return host.overlay.describe(); }
};

TEST_F(PresenterTest, OverTheFocusedWindowInRedWithItsKeyString) {
    associateKeyToWindow(c, u"AB", handle("T1"));
    effects();
    // T1 is 600 high and starts at the top of the screen, so the overlay's bottom edge is at 900 -
    // 0 - 600 = 300.
    displayOverlay(c, 1, 0, 0);
    // The first text is fitted to the frame the overlay had before it moved.
    EXPECT_EQ(effects(), (Lines{
        "overlay text=\"AB\" font=27.8125", "overlay frame=0,300,800,600",
        "overlay style=0.7,0.1,0.1,1", "overlay text=\"AB\" font=100",
        "overlay shown frame=0,300,800,600 alpha=0.6 bg=0.7,0.1,0.1,1 field-bg=0.7,0.1,0.1,1 "
        "color=1,1,1,1 text=\"AB\" font=100 field=0,250,800,115"}));
    EXPECT_EQ(state.commandString, u"AB");
    EXPECT_EQ(idOf(state.frontApp), "T1");
}

TEST_F(PresenterTest, BesideThePointerTransparentWithTheEmptySetSign) {
    // The overlay is 400 wide and centred on x 300, so it starts at 100; its bottom edge is at the
    // pointer, 900 - 400 = 500.
    host.desktop.movePointer(300, 400);
    state.commandString = u"left over";
    displayOverlay(c, 1, 1, 1);  // the tab flag plays no part in the placement
    EXPECT_EQ(idOf(state.frontApp), "tab");
    EXPECT_EQ(overlay(),
              "overlay shown frame=100,500,400,200 alpha=0.7 bg=clear field-bg=clear "
              "color=0.8,0.1,0.1,1 text=\"\xE2\x88\x85\" font=100 field=0,50,400,115");
    // The sign is only drawn: the command string itself is empty, and the left-over text is gone.
    EXPECT_EQ(state.commandString, u"");
}

TEST_F(PresenterTest, AnUnknownPointerShowsNothingBesideIt) {
    host.desktop.forgetPointer();
    state.commandString = u"typed";
    effects();
    displayOverlay(c, 1, 0, 1);
    EXPECT_TRUE(effects().empty());
    EXPECT_FALSE(state.frontApp);
    EXPECT_EQ(state.commandString, u"typed");
}

TEST_F(PresenterTest, ATabOverlayIsBlueAndReachesBelowTheButton) {
    host.desktop.focusWindow("S1");
    displayOverlay(c, 1, 1, 0);
    // Button at y 100, 20 high: 120 high from its top, bottom edge at 900 - 100 - 120.
    EXPECT_EQ(overlay(),
              "overlay shown frame=120,680,100,120 alpha=0.6 bg=0,0.3,0.7,1 field-bg=0,0.3,0.7,1 "
              "color=1,1,1,1 text=\"\" font=100 field=0,10,100,115");
}

TEST_F(PresenterTest, NoTargetLeavesTheShownOverlayAndTheTextAsTheyWere) {
    displayOverlay(c, 1, 0, 0);
    const std::string before = overlay();
    state.commandString = u"typed";
    host.desktop.focusNone();
    effects();
    displayOverlay(c, 1, 0, 0);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(overlay(), before);
    EXPECT_EQ(state.commandString, u"typed");
    // The target of the first show is forgotten even though its overlay stays up.
    EXPECT_FALSE(state.frontApp);
}

TEST_F(PresenterTest, ATargetWithoutPositionOrSizeIsPlacedFromZeros) {
    // The target is then the application itself, which has no frame to read; 900 - 0 - 0 gives the
    // y of 900.
    host.desktop.focusApp("Safari");
    displayOverlay(c, 1, 0, 0);
    EXPECT_EQ(idOf(state.frontApp), "Safari");
    EXPECT_EQ(sim::formatRect(host.overlay.appearance().frame), "0,900,0,0");
}

TEST_F(PresenterTest, HidingForgetsTheTargetAndKeepsEverythingElse) {
    displayOverlay(c, 1, 0, 0);
    state.commandString = u"AB";
    effects();
    // The tab and pointer flags are set here to show that hiding ignores them.
    displayOverlay(c, 0, 1, 1);
    EXPECT_EQ(effects(), (Lines{"overlay hidden"}));
    EXPECT_FALSE(state.frontApp);
    EXPECT_EQ(state.commandString, u"AB");
    EXPECT_EQ(sim::formatRect(host.overlay.appearance().frame), "0,300,800,600");
    displayOverlay(c, 0, 0, 0);  // already hidden: nothing to show for it
    EXPECT_TRUE(effects().empty());
}

TEST_F(PresenterTest, EveryShowReplacesTheTargetAndHoldsOnlyOne) {
    const std::size_t before = host.desktop.distinctHandlesHeld();
    displayOverlay(c, 1, 0, 0);
    host.desktop.focusWindow("S1");
    displayOverlay(c, 1, 0, 0);
    EXPECT_EQ(idOf(state.frontApp), "S1");
    // The one extra handle is the target in frontApp; T1's went when S1 took its place.
    EXPECT_EQ(host.desktop.distinctHandlesHeld(), before + 1);
    displayOverlay(c, 0, 0, 0);
    EXPECT_EQ(host.desktop.distinctHandlesHeld(), before);
}

}  // namespace
}  // namespace winhop::test
