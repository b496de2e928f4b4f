// The cache's picture and its answers, without a bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/linux/common/atspi/coalescer.h"
#include "platform/linux/common/atspi/tab_model.h"

namespace winhop::linux_host::atspi {
namespace {

// Two windows of one process, with their strips read.
TabModel twoWindows() {
    // The order matters: the application must exist before its frames, and the strip before its
    // tabs. Window /a ends up with a strip at {0, 20, 800, 40}, tabs /a/t0 and /a/t1, and the
    // second one selected; /b is built the same way.
    TabModel model;
    model.addApplication(":1.5")->pid = 42;
    model.setFrames(":1.5", {"/a", "/b"});
    const struct {
        const char* path;
        Box box;
        const char* name;
    } frames[] = {{"/a", {0, 20, 800, 600}, "Alpha"}, {"/b", {900, 20, 400, 300}, "Beta"}};
    for (const auto& f : frames) {
        Frame* frame = model.frame(":1.5", f.path);
        frame->box = f.box;
        frame->name = f.name;
        frame->strip = TabStrip{};
        frame->strip->path = std::string(f.path) + "/strip";
        frame->strip->box = Box{f.box.x, f.box.y, f.box.width, 40};
        model.setTabs(":1.5", f.path, {std::string(f.path) + "/t0", std::string(f.path) + "/t1"});
        frame->strip->selected = std::string(f.path) + "/t1";
    }
    return model;
}

TEST(TabModelTest, FrameFoundByBoxThenDecoratedBoxThenTitle) {
    TabModel model = twoWindows();
    // The decorated box {895, 0, 410, 325} reaches 5 beyond /b on the left, right and bottom and
    // 20 above it, as a title bar and borders would. In the last case neither box nor title fits,
    // and with two candidates no frame is guessed.
    const struct {
        const char* what;
        FrameHint hint;
        const char* frame;  // nullptr: none
    } cases[] = {
        {"exact box", {1, Box{900, 20, 400, 300}, "whatever"}, "/b"},
        {"decorated box around it", {1, Box{895, 0, 410, 325}, ""}, "/b"},
        {"box beats title", {1, Box{0, 20, 800, 600}, "Beta"}, "/a"},
        {"title alone", {1, std::nullopt, "Beta"}, "/b"},
        {"nothing fits, two windows with tabs", {1, Box{5, 5, 10, 10}, "Gamma"}, nullptr},
    };
    for (const auto& c : cases) {
        const Frame* f = model.findFrame(42, c.hint, nullptr);
        if (!c.frame)
            EXPECT_EQ(f, nullptr) << c.what;
        else
            EXPECT_TRUE(f && f->path == c.frame) << c.what;
    }
    // The hint fits /a exactly, but no application has pid 43, so the pid is a condition and not a
    // mere preference.
    EXPECT_EQ(model.findFrame(43, {1, Box{0, 20, 800, 600}, "Alpha"}, nullptr), nullptr);
}

TEST(TabModelTest, TabBoxIsClippedToItsStrip) {
    const Box strip{0, 20, 800, 40}, frame{0, 20, 800, 600};
    // The strip ends at x = 800. A tab from 700 to 900 keeps its first 100, and one that starts at
    // 900 has nothing left, so the whole strip stands in for it. Without a strip box the frame is
    // the last resort.
    const struct {
        const char* what;
        std::optional<Box> tab;
        std::optional<Box> stripBox;
        std::optional<Box> expected;
    } cases[] = {
        {"inside", Box{100, 20, 200, 40}, strip, Box{100, 20, 200, 40}},
        {"half scrolled out", Box{700, 20, 200, 40}, strip, Box{700, 20, 100, 40}},
        {"scrolled out of view", Box{900, 20, 200, 40}, strip, strip},
        {"no box yet", std::nullopt, strip, strip},
        {"zero-sized, no strip box", Box{0, 0, 0, 0}, std::nullopt, frame},
    };
    for (const auto& c : cases) EXPECT_EQ(clippedTabBox(c.tab, c.stripBox, frame), c.expected) << c.what;
}

TEST(TabModelTest, HandlesDieWithTheirTabAndLeaseNothingOnceDropped) {
    TabModel model = twoWindows();
    auto tab = model.selectedTab(42, {3, Box{0, 20, 800, 600}, ""});
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->tab, "/a/t1");
    // Asking again for the same tab shares the lease instead of starting a second one.
    EXPECT_EQ(model.selectedTab(42, {3, Box{0, 20, 800, 600}, ""})->lease, tab->lease);
    EXPECT_TRUE(model.alive(*tab));
    model.setTabs(":1.5", "/a", {"/a/t0"});
    EXPECT_FALSE(model.alive(*tab));
    EXPECT_EQ(model.tabExtents(*tab), std::nullopt);
    // The lease keeps the tab followed even after its death. Once the last holder is gone and the
    // tabs are set again, nothing is followed any more.
    tab.reset();
    model.setTabs(":1.5", "/a", {"/a/t0", "/a/t2"});
    EXPECT_EQ(model.followedCount(), 0u);
}

TEST(CoalescerTest, AFloodWhileRunningRunsOnceMore) {
    Coalescer coalescer;
    int runs = 0;
    Coalescer::Done held;
    // A run lasts as long as its Done is held, so keeping it in held makes the first run seem
    // unfinished while 1000 more requests arrive. They add up to a single further run.
    auto work = [&](Coalescer::Done done) {
        ++runs;
        held = std::move(done);
    };
    coalescer.request("strip", work);
    for (int i = 0; i < 1000; ++i) coalescer.request("strip", work);
    EXPECT_EQ(runs, 1);
    held.reset();  // the first run ends
    QElapsedTimer clock;
    clock.start();
    while (runs < 2 && clock.elapsed() < 2000) QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    held.reset();
    // A third run would have to come from the loop, so it gets ten passes to show itself.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(coalescer.pending(), 0u);
}

}  // namespace
}  // namespace winhop::linux_host::atspi
