// A browser's tabs in the Linux hosts' accessibility emulation: the tree the
// logic walks, tab handles, and the logic itself binding, showing and
// switching to a tab through it.
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/shared_state.h"
#include "overlay/presenter.h"
#include "platform/linux/common/window_accessibility.h"
#include "platform/sim/sim_host.h"
#include "tests/linux/common/fake_tabs.h"
#include "window_access/attributes.h"
#include "window_access/registry.h"
#include "window_access/target_resolution.h"

namespace winhop::test {
namespace {

using linux_host::WindowAccessibility;

// Processes that exist: an application's handle lives while its process does.
const Pid kBrowser = static_cast<Pid>(::getpid());
// The parent gives a second pid that is sure to differ from this process's own.
const Pid kEditor = static_cast<Pid>(::getppid());
constexpr WindowId kBrowserWindow = 0x400001;
constexpr WindowId kEditorWindow = 0x500001;
const Box kTabOne{40, 20, 200, 40};

// A fake desktop with a browser and an editor side by side, the browser focused and its tab "one"
// selected. Tests change the fakes directly and then ask ax again, so they also show that answers
// follow the present state and not the state when a handle was made.
class WindowTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows.add(kBrowserWindow, kBrowser, {0, 0, 1000, 700}, "Tab 1 - Browser");
        windows.add(kEditorWindow, kEditor, {1100, 100, 300, 400}, "Editor");
        windows.focused = kBrowserWindow;
        tabs.browsers = {kBrowser};
        // The two tabs touch without overlapping: "one" covers x from 40 up to 240, where "two"
        // begins.
        tabs.boxes = {{"one", kTabOne}, {"two", {240, 20, 200, 40}}};
        tabs.selected[kBrowserWindow] = "one";
    }

    Element windowHandle(WindowId id) {
        // One pixel inside the corner is a point in this window alone, as the frames do not
        // overlap: (1, 1) for the browser, (1101, 101) for the editor. The window must still be in
        // the table, since at() throws for an id it does not have.
        const Box frame = windows.windows.at(id).frame;
        return *ax.copyElementAtPosition(ax.createSystemWide(), float(frame.x + 1), float(frame.y + 1));
    }
    std::vector<Element> children(const Element& e) {
        // A missing attribute and an empty list both come back empty here. A test that must tell
        // them apart reads the attribute itself.
        return copyAttribute<std::vector<Element>>(ax, e, kAXChildren).value_or(std::vector<Element>{});
    }
    // The window's strip's one child.
    Element selectedTab(WindowId id = kBrowserWindow) {
        // Gives an empty element unless there is exactly one strip with exactly one tab, so
        // callers check the result or compare it.
        const auto strip = children(windowHandle(id));
        if (strip.size() != 1) return {};
        const auto tab = children(strip[0]);
        return tab.size() == 1 ? tab[0] : Element();
    }
    std::optional<std::u16string> text(const Element& e, std::string_view attribute) {
        return copyAttribute<std::u16string>(ax, e, attribute);
    }

    FakeWindowTable windows;
    FakeWindowActions actions;
    FakeTabSource tabs;
    // Declared after the fakes because it is built on them and must be destroyed before them.
    WindowAccessibility ax{actions, windows, &tabs};
};

TEST_F(WindowTabsTest, ABrowserWindowHoldsItsStripAndTheStripItsSelectedTab) {
    const Element browser = windowHandle(kBrowserWindow);
    const auto strip = children(browser);
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(text(strip[0], kAXRole), std::u16string(kAXGroupRole));
    const Element tab = selectedTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(text(tab, kAXRole), std::u16string(kAXButtonRole));
    EXPECT_EQ(text(tab, kAXRoleDescription), u"selected tab");
    const auto position = copyAttribute<ScreenPoint>(ax, tab, kAXPosition);
    const auto size = copyAttribute<ScreenSize>(ax, tab, kAXSize);
    ASSERT_TRUE(position && size);
    EXPECT_EQ((Box{int(position->x), int(position->y), int(size->width), int(size->height)}), kTabOne);
    EXPECT_EQ(copyElementAttribute(ax, tab, kAXWindow), browser);
    EXPECT_EQ(ax.pid(tab), kBrowser);
    EXPECT_EQ(ax.windowOf(tab), kBrowserWindow);

    // Which windows are a browser's: the tab source says.
    EXPECT_TRUE(ax.belongsToBrowser(browser));
    EXPECT_TRUE(ax.belongsToBrowser(tab));
    const Element editor = windowHandle(kEditorWindow);
    EXPECT_FALSE(ax.belongsToBrowser(editor));
    // A window that is no browser's lacks the attribute altogether, which the children() helper
    // would not show.
    EXPECT_FALSE(copyAttribute<std::vector<Element>>(ax, editor, kAXChildren));
    // A strip with no selected tab lists nothing.
    tabs.selected.erase(kBrowserWindow);
    // The strip's handle is the one taken at the top of the test: its children are looked up at
    // each call, not kept from the first.
    EXPECT_TRUE(children(strip[0]).empty());
}

TEST_F(WindowTabsTest, ATabIsOneElementUntilItsLastHandleGoes) {
    {
        const Element first = selectedTab();
        EXPECT_EQ(selectedTab(), first);
        tabs.selected[kBrowserWindow] = "two";
        const Element second = selectedTab();
        // Both handles are alive here, so equal elements would mean two tabs sharing one slot. The
        // first still answers for its role although its tab is no longer the selected one.
        EXPECT_NE(second, first);
        EXPECT_EQ(text(first, kAXRole), std::u16string(kAXButtonRole));
        EXPECT_EQ(tabs.kept.held(), 2u);
    }
    // The block's end dropped the last handles of both tabs. The zero below also covers the window
    // and strip handles that selectedTab() made on its way.
    EXPECT_EQ(tabs.kept.held(), 0u);
    EXPECT_EQ(ax.liveHandles(), 0u);
    // A slot let go and taken by another tab names the new one only.
    const Element again = selectedTab();
    EXPECT_EQ(text(again, kAXRole), std::u16string(kAXButtonRole));
    EXPECT_EQ(tabs.kept.held(), 1u);
}

TEST_F(WindowTabsTest, ADeadTabHasNoRoleAndCannotBePressed) {
    const Element tab = selectedTab();
    const Element strip = children(windowHandle(kBrowserWindow))[0];
    // Taking away its box is how a tab closes in the fake. The handle is still held, so each query
    // below must find out for itself that the tab is gone.
    tabs.boxes.erase("one");
    EXPECT_FALSE(text(tab, kAXRole));
    EXPECT_FALSE(copyAttribute<ScreenPoint>(ax, tab, kAXPosition));
    EXPECT_FALSE(ax.pid(tab));
    EXPECT_FALSE(ax.windowOf(tab));
    EXPECT_FALSE(ax.performAction(tab, kAXPressAction));
    // The press was refused before it reached the tab source, which would have recorded a
    // "select".
    EXPECT_TRUE(tabs.told.empty());
    // The strip dies with its window.
    windows.close(kBrowserWindow);
    EXPECT_FALSE(text(strip, kAXRole));
}

TEST_F(WindowTabsTest, PressSelectsTheTabAndRaisesNothing) {
    const Element tab = selectedTab();
    EXPECT_TRUE(ax.performAction(tab, kAXPressAction));
    EXPECT_FALSE(ax.performAction(tab, kAXRaiseAction));
    // The one entry comes from the press; the refused raise added nothing here, nor to the window
    // actions below.
    EXPECT_EQ(tabs.told, (std::vector<std::string>{"select one"}));
    EXPECT_TRUE(actions.done.empty());
    // Windows are raised, never pressed.
    EXPECT_FALSE(ax.performAction(windowHandle(kBrowserWindow), kAXPressAction));
}

TEST_F(WindowTabsTest, WithoutATabSourceNoWindowIsABrowsers) {
    // The fakes still name a browser and a selected tab. Only the third argument is left out, so
    // the difference comes from that alone.
    WindowAccessibility plain(actions, windows);
    const Element browser = *plain.copyElementAtPosition(plain.createSystemWide(), 1, 1);
    EXPECT_FALSE(plain.belongsToBrowser(browser));
    EXPECT_FALSE(copyAttribute<std::vector<Element>>(plain, browser, kAXChildren));
}

// The logic, unchanged, on the emulation: the simulated desktop stands in
// for everything but the accessibility service.
class TabTargetTest : public WindowTabsTest {
protected:
    void SetUp() override {
        WindowTabsTest::SetUp();
        state.systemWideElement = ax.createSystemWide();
        state.appOverlayWindow = AppOverlayWindow::create(sim.overlay, sim.overlay);
    }

    sim::SimHost sim;
    // Member order matters: services refers to sim, and c to services and state, so each must come
    // after what it uses. The accessibility service comes from the base class, which is built
    // first.
    Services services = withAccessibility(sim.services(), ax);
    SharedState state;
    Context c{services, state};

    static Services withAccessibility(Services s, Accessibility& accessibility) {
        // Takes over each simulated service and swaps only the first. The values are positional
        // and must stay in the order Services has them.
        return Services{accessibility, s.processes,  s.events,         s.englishLayout,
                        s.preferences, s.notifications, s.statusBar,   s.alerts,
                        s.aboutWindow, s.sounds,     s.workspace,      s.screens,
                        s.application, s.overlaySurface, s.textMeasurer};
    }
};

TEST_F(TabTargetTest, BindShowAndSwitchToTheSelectedTab) {
    // The 1 asks for the tab; the next test passes 0 with the same call and gets the window.
    const Element tab = getFrontMostApp(c, 1, 0);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab, selectedTab());

    displayOverlay(c, 1, 1, 0);
    // Blue over the tab and 100 px below it, in the overlay's bottom-left origin.
    const double bottom = sim.desktop.screen().height - kTabOne.y - (kTabOne.height + 100);
    // The tab is 40 high at y 20, so the frame is 40 + 100 = 140 high and its bottom lies 20 + 140
    // = 160 below the screen's top, which makes the screen height less 160 from below.
    const std::string frame = "frame=40," + std::to_string(int(bottom)) + ",200,140 ";
    EXPECT_NE(sim.overlay.describe().find(frame), std::string::npos) << sim.overlay.describe();
    EXPECT_NE(sim.overlay.describe().find("bg=0,0.3,0.7,1"), std::string::npos) << sim.overlay.describe();

    associateKeyToWindow(c, u"A", state.frontApp);
    // Forget what showing and binding recorded, so that the checks at the end see the switch
    // alone.
    tabs.told.clear();
    actions.done.clear();
    // Another tab is selected and another window has the focus, so the switch has two things to
    // do: select tab one again and raise its window.
    tabs.selected[kBrowserWindow] = "two";
    windows.focused = kEditorWindow;
    bringWindowFromKey(c, u"A");
    EXPECT_EQ(tabs.told, (std::vector<std::string>{"select one"}));
    ASSERT_FALSE(actions.done.empty());
    // Only the first action is fixed: 0x400001 is written in decimal, "raise 4194305".
    EXPECT_EQ(actions.done.front(), "raise " + std::to_string(kBrowserWindow));
}

TEST_F(TabTargetTest, NoTabOutsideABrowserAndADeadTabIsPruned) {
    windows.focused = kEditorWindow;
    EXPECT_FALSE(getFrontMostApp(c, 1, 0));
    EXPECT_EQ(getFrontMostApp(c, 0, 0), windowHandle(kEditorWindow));

    windows.focused = kBrowserWindow;
    associateKeyToWindow(c, u"A", getFrontMostApp(c, 1, 0));
    tabs.boxes.erase("one");  // the tab is closed
    // Erasing the box did not touch the key table. This second bind is the logic's chance to
    // notice that A's tab is dead and drop it, while B's live window stays.
    associateKeyToWindow(c, u"B", windowHandle(kEditorWindow));
    EXPECT_FALSE(state.keyWindows.find(u"A"));
    EXPECT_TRUE(state.keyWindows.find(u"B"));
}

}  // namespace
}  // namespace winhop::test
