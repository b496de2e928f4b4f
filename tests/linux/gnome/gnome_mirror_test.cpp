/*
 * Keeps a copy of the shell's windows, their stacking and the focus, and answers questions from
 * it. A full load replaces the copy, while single changes alter it in between. Each window has a
 * generation beside its id, and a handle is alive only while both match, so an id used again does
 * not revive old handles. The fixture starts from three overlapping windows.
 */
#include "platform/linux/gnome/gnome_mirror.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

// Every field follows from the id, so window 1 has pid 101, "class1" and "title 1", and the checks
// can work out what to expect.
GnomeWindow window(WindowId id, Box frame, bool shown = true) {
    return {id, frame, 100 + id, "class" + std::to_string(id), "title " + std::to_string(id), shown};
}

class GnomeMirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stacking runs from bottom to top, so 2 is topmost; the last argument is the focus.
        mirror.load({window(1, {0, 0, 100, 100}), window(2, {50, 50, 100, 100}),
                     window(3, {0, 0, 300, 300}, false)},
                    {3, 1, 2}, 2);
    }
    GnomeMirror mirror;
};

TEST_F(GnomeMirrorTest, AnswersFromTheSnapshot) {
    EXPECT_EQ(mirror.clientsBottomToTop(), (std::vector<WindowId>{3, 1, 2}));
    EXPECT_EQ(mirror.active(), 2u);
    ASSERT_TRUE(mirror.owner(1));
    EXPECT_EQ(mirror.owner(1)->pid, 101);
    EXPECT_EQ(mirror.owner(1)->wmClass, "class1");
    EXPECT_EQ(mirror.title(2), "title 2");
    EXPECT_EQ(mirror.frame(2), (Box{50, 50, 100, 100}));
}

TEST_F(GnomeMirrorTest, TheWindowUnderAPointIsTheTopmostShownOne) {
    // All three frames cover (60, 60), and 2 is highest. At (10, 10) window 2, which starts at 50,
    // is out of the way.
    EXPECT_EQ(mirror.clientAt(60, 60), 2u);
    EXPECT_EQ(mirror.clientAt(10, 10), 1u);
    // 3 covers the point but is minimized or on another workspace.
    EXPECT_EQ(mirror.clientAt(250, 250), std::nullopt);
    mirror.setStacking({3, 2, 1});
    EXPECT_EQ(mirror.clientAt(60, 60), 1u);
}

TEST_F(GnomeMirrorTest, AClosedWindowsHandlesStayDeadWhenItsIdComesBack) {
    const std::uint32_t first = mirror.generation(1);
    EXPECT_TRUE(mirror.alive(1, first));
    mirror.remove(1);
    EXPECT_FALSE(mirror.alive(1, first));
    EXPECT_EQ(mirror.clientAt(10, 10), std::nullopt);
    EXPECT_EQ(mirror.clientsBottomToTop(), (std::vector<WindowId>{3, 2}));
    // The shell started again and counts from 1: a new life.
    mirror.load({window(1, {0, 0, 10, 10})}, {1}, 1);
    EXPECT_FALSE(mirror.alive(1, first));
    EXPECT_TRUE(mirror.alive(1, mirror.generation(1)));
    // Window 2 was not in the second load, so it is dead.
    EXPECT_FALSE(mirror.alive(2, 1));
}

TEST_F(GnomeMirrorTest, AWindowTheShellStillHasKeepsItsLifeWhenServedAgain) {
    const std::uint32_t two = mirror.generation(2);
    const std::uint32_t three = mirror.generation(3);
    GnomeWindow other = window(3, {0, 0, 300, 300});
    other.pid = 999;  // the number now names another program's window
    mirror.load({window(2, {1, 1, 100, 100}), other}, {2, 3}, 2);
    EXPECT_TRUE(mirror.alive(2, two));
    EXPECT_EQ(mirror.frame(2), (Box{1, 1, 100, 100}));
    // Same id but another pid, 103 before and 999 now: that counts as a new window with a new
    // life.
    EXPECT_FALSE(mirror.alive(3, three));
    EXPECT_TRUE(mirror.alive(3, mirror.generation(3)));
    EXPECT_FALSE(mirror.alive(1, 1));
    EXPECT_EQ(mirror.clientsBottomToTop(), (std::vector<WindowId>{2, 3}));
}

TEST_F(GnomeMirrorTest, ChangesKeepTheLifeAndANewWindowGoesOnTop) {
    const std::uint32_t life = mirror.generation(2);
    mirror.update(window(2, {500, 500, 10, 10}));
    EXPECT_TRUE(mirror.alive(2, life));
    EXPECT_EQ(mirror.frame(2), (Box{500, 500, 10, 10}));
    mirror.update(window(7, {0, 0, 10, 10}));
    EXPECT_EQ(mirror.clientsBottomToTop().back(), 7u);
    // A stacking that leaves a window out keeps it below the others.
    mirror.setStacking({2, 1, 99});
    // The order was 3, 1, 2, 7. Windows 3 and 7 are not named, so they go to the bottom in their
    // old order; 99 is unknown and is left out.
    EXPECT_EQ(mirror.clientsBottomToTop(), (std::vector<WindowId>{3, 7, 2, 1}));
}

TEST_F(GnomeMirrorTest, TheFocusNamesOnlyAKnownWindow) {
    mirror.setFocus(42);
    EXPECT_EQ(mirror.active(), std::nullopt);
    mirror.setFocus(1);
    // Removing the focused window must clear the focus too.
    mirror.remove(1);
    EXPECT_EQ(mirror.active(), std::nullopt);
    mirror.setFocus(2);
    mirror.clear();
    EXPECT_EQ(mirror.active(), std::nullopt);
    EXPECT_TRUE(mirror.clients().empty());
}

}  // namespace
}  // namespace winhop::linux_host
