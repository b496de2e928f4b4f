#include "platform/linux/common/browser_frame_watch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/linux/common/fake_tabs.h"

namespace winhop::test {
namespace {

using Told = std::vector<std::string>;

TEST(BrowserFrameWatch, TellsABrowsersWindowOnceWhereverItGoes) {
    FakeWindowTable windows;
    FakeTabSource tabs;
    tabs.browsers = {100};
    windows.add(1, 100, {10, 20, 800, 600}, "Browser");
    windows.add(2, 200, {0, 0, 300, 300}, "Editor");
    linux_host::BrowserFrameWatch watch(windows, tabs);

    watch.check();  // first seen: its boxes may be older than its frame
    EXPECT_EQ(tabs.told, (Told{"moved 100 1 10 Browser"}));
    watch.check();
    windows.windows[2].frame.x = 50;  // not a browser's
    watch.check();
    EXPECT_EQ(tabs.told.size(), 1u);

    windows.windows[1].frame.x = 137;
    watch.check();
    EXPECT_EQ(tabs.told.back(), "moved 100 1 137 Browser");
    // Closed and opened again under the same ID: seen anew.
    windows.close(1);
    watch.check();
    windows.add(1, 100, {137, 20, 800, 600}, "Browser");
    watch.check();
    EXPECT_EQ(tabs.told.size(), 3u);
}

}  // namespace
}  // namespace winhop::test
