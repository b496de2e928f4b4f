#include "platform/linux/x11/x_desktop_mirror.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

constexpr WindowId kRoot = 0x100;

// A desktop as a reparenting manager keeps it: each client inside its frame.
struct Framed {
    XDesktopMirror mirror{kRoot};
    void frame(WindowId frame, WindowId client, Box box, bool mapped = true) {
        mirror.topLevelAdded(frame, box, mapped);
        mirror.parentIs(client, frame);
    }
    void list(std::vector<WindowId> clients) {
        mirror.setClientList(clients);
        for (WindowId c : clients) mirror.clientMapped(c, true);
    }
};

TEST(XDesktopMirror, WithoutAStackingListTheTreeOrdersTheClients) {
    Framed d;
    d.frame(0x10, 1, {0, 0, 100, 100});
    d.frame(0x20, 2, {50, 50, 100, 100});
    d.frame(0x30, 3, {500, 500, 10, 10});
    d.list({3, 1, 2});  // _NET_CLIENT_LIST is in mapping order, not stacking
    EXPECT_EQ(d.mirror.clientsBottomToTop(), (std::vector<WindowId>{1, 2, 3}));
    EXPECT_EQ(d.mirror.clientAt(60, 60), 2u);

    // Restacked above the top sibling, then circulated to the bottom.
    d.mirror.topLevelConfigured(0x10, {0, 0, 100, 100}, 0x30);
    EXPECT_EQ(d.mirror.clientsBottomToTop(), (std::vector<WindowId>{2, 3, 1}));
    EXPECT_EQ(d.mirror.clientAt(60, 60), 1u);
    d.mirror.topLevelCirculated(0x10, false);
    EXPECT_EQ(d.mirror.clientsBottomToTop(), (std::vector<WindowId>{1, 2, 3}));
    // Configured to the bottom (no sibling below it).
    d.mirror.topLevelConfigured(0x30, {500, 500, 10, 10}, kNoWindow);
    EXPECT_EQ(d.mirror.clientsBottomToTop(), (std::vector<WindowId>{3, 1, 2}));

    // A frame the manager unmapped (another workspace) is under no point.
    d.mirror.topLevelMapped(0x20, false);
    EXPECT_EQ(d.mirror.clientAt(60, 60), 1u);
    EXPECT_EQ(d.mirror.clientAt(120, 120), std::nullopt);
}

TEST(XDesktopMirror, TheStackingListWinsWhenTheManagerKeepsOne) {
    Framed d;
    d.frame(0x10, 1, {0, 0, 100, 100});
    d.frame(0x20, 2, {0, 0, 100, 100});
    d.list({1, 2});
    d.mirror.setStackingList(std::vector<WindowId>{2, 1, 99});  // 99: no client of ours
    EXPECT_TRUE(d.mirror.hasStackingList());
    EXPECT_EQ(d.mirror.clientsBottomToTop(), (std::vector<WindowId>{2, 1}));
    EXPECT_EQ(d.mirror.clientAt(5, 5), 1u);
    d.mirror.setStackingList(std::nullopt);
    EXPECT_EQ(d.mirror.clientAt(5, 5), 2u);
}

TEST(XDesktopMirror, TheFrameHoldsTheDecorations) {
    Framed d;
    // A client in a plate in a frame: the outermost one is the frame.
    d.mirror.topLevelAdded(0x10, {40, 30, 210, 330}, true);
    d.mirror.parentIs(0x11, 0x10);
    d.mirror.parentIs(1, 0x11);
    // Not reparented: the client's own box, widened by its frame extents.
    d.mirror.topLevelAdded(2, {100, 100, 50, 50}, true);
    // Its parent not learnt yet.
    d.mirror.parentIs(3, 0x99);
    d.list({1, 2, 3});
    d.mirror.setExtents(2, {1, 2, 20, 3});
    EXPECT_EQ(d.mirror.frame(1), (Box{40, 30, 210, 330}));
    EXPECT_EQ(d.mirror.frame(2), (Box{99, 80, 53, 73}));
    EXPECT_EQ(d.mirror.frame(3), std::nullopt);
    EXPECT_EQ(d.mirror.unknownAncestor(3), 0x99u);
    EXPECT_EQ(d.mirror.unknownAncestor(1), kNoWindow);
    EXPECT_FALSE(d.mirror.viewable(3));

    // The frame moves: the client's frame with it.
    d.mirror.topLevelConfigured(0x10, {400, 300, 210, 330}, 2);
    EXPECT_EQ(d.mirror.frame(1), (Box{400, 300, 210, 330}));
}

TEST(XDesktopMirror, TheFrameIsWhatTheDecorationsCoverNotTheWholeFrameWindow) {
    Framed d;
    // A frame window with invisible resize borders around a 37-pixel title bar
    // (metacity's): 26 pixels beside the decorations, 23 above them.
    d.frame(0x10, 1, {14, 17, 572, 409});
    d.list({1});
    // Its extents alone do not place it.
    d.mirror.setExtents(1, {0, 0, 37, 0});
    EXPECT_EQ(d.mirror.frame(1), (Box{14, 17, 572, 409}));
    d.mirror.clientPlaced(1, {40, 77, 520, 320});
    EXPECT_EQ(d.mirror.frame(1), (Box{40, 40, 520, 357}));
    // The frame moves: the client's place in it goes with it.
    d.mirror.topLevelConfigured(0x10, {114, 217, 572, 409}, kNoWindow);
    EXPECT_EQ(d.mirror.frame(1), (Box{140, 240, 520, 357}));
    // Into another frame: its place there is read again.
    d.mirror.topLevelAdded(0x20, {0, 0, 600, 400}, true);
    d.mirror.parentIs(1, 0x20);
    EXPECT_EQ(d.mirror.frame(1), (Box{0, 0, 600, 400}));
    // A place answered for a window that is not a client, or before its top
    // level is known, is not kept.
    d.mirror.clientPlaced(7, {1, 2, 3, 4});
    d.mirror.parentIs(1, 0x99);
    d.mirror.clientPlaced(1, {1, 2, 3, 4});
    EXPECT_EQ(d.mirror.client(1)->inTopLevel, std::nullopt);
}

// GTK windows that draw their own decorations keep an invisible shadow
// inside their box and name it in _GTK_FRAME_EXTENTS: the frame is what is
// left without it, and the manager's own decorations (if it adds any) still
// count around that.
TEST(XDesktopMirror, TheShadowOfAWindowThatDrawsItsOwnDecorationsIsNotItsFrame) {
    Framed d;
    // Not reparented, as under a compositing manager that leaves CSD alone.
    d.mirror.topLevelAdded(1, {100, 100, 700, 500}, true);
    // Reparented into a frame that adds a 20-pixel title bar.
    d.frame(0x20, 2, {0, 0, 400, 320});
    d.list({1, 2});
    d.mirror.clientPlaced(2, {0, 20, 400, 300});
    d.mirror.setShadow(1, {23, 23, 15, 31});
    EXPECT_EQ(d.mirror.frame(1), (Box{123, 115, 654, 454}));
    d.mirror.setShadow(2, {10, 10, 10, 10});
    d.mirror.setExtents(2, {0, 0, 20, 0});
    EXPECT_EQ(d.mirror.frame(2), (Box{10, 10, 380, 300}));
    // The property removed: the whole box again.
    d.mirror.setShadow(1, {});
    EXPECT_EQ(d.mirror.frame(1), (Box{100, 100, 700, 500}));
    // A shadow wider than the window is nonsense: its box stands.
    d.mirror.setShadow(1, {400, 400, 0, 0});
    EXPECT_EQ(d.mirror.frame(1), (Box{100, 100, 700, 500}));
}

TEST(XDesktopMirror, EachLifeOfAWindowIdHasItsOwnGeneration) {
    Framed d;
    d.frame(0x10, 1, {0, 0, 10, 10});
    d.list({1});
    const std::uint32_t first = d.mirror.generation(1);
    EXPECT_TRUE(d.mirror.alive(1, first));
    d.mirror.setActive(1);

    d.mirror.clientDestroyed(1);
    d.mirror.clientDestroyed(1);  // told by the window and by its parent: one death
    EXPECT_FALSE(d.mirror.alive(1, first));
    EXPECT_EQ(d.mirror.generation(1), first + 1);
    EXPECT_EQ(d.mirror.active(), std::nullopt);
    // A list the manager wrote before it heard of the destruction.
    d.mirror.setClientList({1});
    EXPECT_EQ(d.mirror.client(1), nullptr);

    // The server hands the ID out again: a new window, a new life.
    d.mirror.topLevelAdded(1, {0, 0, 10, 10}, false);
    d.list({1});
    EXPECT_TRUE(d.mirror.alive(1, first + 1));
    EXPECT_FALSE(d.mirror.alive(1, first));

    // The window manager leaves: the list empties; the window lives on,
    // stacked nowhere, and the next manager lists it again as the same window.
    d.mirror.setClientList({});
    EXPECT_TRUE(d.mirror.alive(1, first + 1));
    EXPECT_TRUE(d.mirror.clientsBottomToTop().empty());
    d.mirror.setStackingList(std::vector<WindowId>{1});
    EXPECT_TRUE(d.mirror.clientsBottomToTop().empty());
    d.mirror.setClientList({1});
    EXPECT_TRUE(d.mirror.alive(1, first + 1));
    EXPECT_EQ(d.mirror.clientsBottomToTop(), (std::vector<WindowId>{1}));
}

TEST(XDesktopMirror, AWindowWithoutAnyPropertyHasAClearAnswer) {
    Framed d;
    d.frame(0x10, 1, {0, 0, 10, 10});
    d.list({1});
    // Nothing read yet, or nothing set: no owner, no title; its frame, role
    // and place stand.
    EXPECT_FALSE(d.mirror.client(1)->owner);
    EXPECT_EQ(d.mirror.title(1), std::nullopt);
    EXPECT_EQ(d.mirror.frame(1), (Box{0, 0, 10, 10}));
    d.mirror.setOwner(1, {});
    d.mirror.setNetName(1, std::nullopt);
    d.mirror.setWmName(1, std::nullopt);
    EXPECT_EQ(d.mirror.title(1), std::nullopt);
    EXPECT_EQ(d.mirror.client(1)->owner, WindowOwner{});

    d.mirror.setWmName(1, "xterm");
    EXPECT_EQ(d.mirror.title(1), "xterm");
    d.mirror.setNetName(1, "x\xc3\xa9");
    EXPECT_EQ(d.mirror.title(1), "x\xc3\xa9");
    EXPECT_EQ(d.mirror.title(2), std::nullopt);  // no client
}

TEST(XDesktopMirror, TheRootActiveMeansNoneIs) {
    Framed d;
    d.frame(0x10, 1, {0, 0, 10, 10});
    d.list({1});
    d.mirror.setActive(1);
    EXPECT_EQ(d.mirror.active(), 1u);
    d.mirror.setActive(kRoot);
    EXPECT_EQ(d.mirror.active(), std::nullopt);
}

TEST(XDesktopMirror, ATopLevelReparentedAwayIsAClientInAFrame) {
    // A manager that starts after the clients: they were top levels.
    XDesktopMirror mirror(kRoot);
    mirror.loadTopLevels({{1, {10, 10, 50, 50}, true}, {2, {20, 20, 50, 50}, true}});
    mirror.setClientList({1, 2});
    mirror.clientMapped(1, true);
    mirror.clientMapped(2, true);
    EXPECT_EQ(mirror.clientAt(30, 30), 2u);
    mirror.topLevelAdded(0x10, {0, 0, 80, 80}, true);  // above 2
    mirror.parentIs(1, 0x10);
    EXPECT_EQ(mirror.frame(1), (Box{0, 0, 80, 80}));
    EXPECT_EQ(mirror.clientsBottomToTop(), (std::vector<WindowId>{2, 1}));
    EXPECT_EQ(mirror.clientAt(30, 30), 1u);
}

}  // namespace
}  // namespace winhop::linux_host
