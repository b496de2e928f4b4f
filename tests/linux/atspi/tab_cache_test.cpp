// The tab service against fake browsers on a private bus that stands in for
// both the session bus and the accessibility bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <unistd.h>

#include "platform/linux/common/atspi/atspi_bus.h"
#include "platform/linux/common/atspi/atspi_names.h"
#include "platform/linux/common/atspi/atspi_tab_source.h"
#include "platform/linux/common/atspi/tab_cache.h"
#include "tests/linux/atspi/fake_accessibility.h"
#include "tests/linux/atspi/test_bus.h"

namespace winhop::test {
namespace {

using namespace linux_host;
using namespace linux_host::atspi;

// The condition is tested before the clock, so one that already holds returns true without running
// the loop. Each pass lets the loop work for up to 5 ms; replies and signals from the bus are
// delivered there, so a plain sleep would wait for them in vain.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the loop for a while, whatever happens.
void spin(int ms) { waitUntil([] { return false; }, ms); }

// Qt keeps D-Bus connections by name for the whole process and hands back the existing one when a
// name is used again. The counter, shared by all prefixes, keeps each fixture and browser on its
// own connection: browser-1, then session-2.
QString uniqueName(const char* what) {
    static int n = 0;
    return QStringLiteral("%1-%2").arg(QLatin1String(what)).arg(++n);
}

// The fake browsers run inside the test process, so lookups go by its own pid. Several browsers in
// one test share that pid and differ by their windows' boxes and titles.
const Pid kPid = static_cast<Pid>(::getpid());
const Box kWindow{10, 20, 800, 600};

class TabCacheTest : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so the tests may use fake_ without
    // checking it.
    void SetUp() override {
        if (bus_.address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started";
        fake_ = std::make_unique<FakeAccessibility>(bus_.address());
    }
    // The cache goes before the service it refers to, and both go before the browsers and the fake
    // launcher they talk to. SelectUsesTheBrowsersOwnAction also calls this between its rounds, so
    // it must leave the fixture ready for another SetUp.
    void TearDown() override {
        cache_.reset();
        service_.reset();
        browsers_.clear();
        fake_.reset();
    }

    // Tests call this before start(), so that the browser is already in the launcher's list when
    // the service first asks. The unique_ptr keeps the returned reference good while later calls
    // grow the vector.
    FakeBrowser& browser() {
        browsers_.push_back(std::make_unique<FakeBrowser>(bus_.address(), uniqueName("browser")));
        fake_->apps.push_back(browsers_.back()->busName());
        return *browsers_.back();
    }
    // The cache is attached before the service starts, so it misses nothing the service reports
    // from then on. Both write to warnings_, so a test that counts its lines counts what either of
    // them said.
    void start() {
        service_ = std::make_unique<AtspiBus>(bus_.connect(uniqueName("session")),
                                              [this](std::string line) { warnings_.push_back(line); });
        cache_ = std::make_unique<TabCache>(*service_, [this](std::string line) { warnings_.push_back(line); });
        service_->start();
    }
    // The 7 is only passed through to the tab's window field; the frame is found by box and title.
    FrameHint hint(const std::string& title = "Window") const { return {7, kWindow, title}; }
    // The selected tab once its own box (not the strip's) and, where it
    // has one, its panel are read.
    std::optional<TabRef> bindWhenRead(bool panel = true) {
        // The cache reads a browser piece by piece, so a selected tab can be returned before its
        // own facts are there. Each pass asks again and looks into the model until they are. Pass
        // false for tabs without a panel. After a time-out the last answer is returned all the
        // same, with a failure recorded, so callers still assert that there is one.
        std::optional<TabRef> tab;
        EXPECT_TRUE(waitUntil([&] {
            tab = cache_->selectedTab(kPid, hint());
            if (!tab) return false;
            const Application& app = cache_->model().applications().at(tab->bus);
            for (const Frame& f : app.frames)
                if (f.path == tab->frame)
                    return f.facts.count(tab->tab) && f.facts.at(tab->tab).box &&
                           (!panel || !tab->panel.empty());
            return false;
        }));
        return tab;
    }
    bool said(const std::string& part) const {
        for (const std::string& w : warnings_)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    // Declared first and so destroyed last: the daemon outlives everything that is connected to
    // it.
    TestBus bus_;
    std::unique_ptr<FakeAccessibility> fake_;
    std::vector<std::unique_ptr<FakeBrowser>> browsers_;
    std::unique_ptr<AtspiBus> service_;
    std::unique_ptr<TabCache> cache_;
    std::vector<std::string> warnings_;
};

TEST_F(TabCacheTest, SelectedTabItsBoxAndTheSelectionEvent) {
    FakeBrowser& b = browser();
    b.addWindow(kWindow, "Window", 3, {"switch"});
    start();
    const auto tab = bindWhenRead();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->tab, "/t0");
    EXPECT_EQ(tab->panel, "/p0");
    EXPECT_EQ(tab->window, 7u);
    EXPECT_EQ(cache_->tabExtents(*tab), (Box{10, 20, 100, 40}));
    // The browser selects another tab itself: the event alone updates the cache.
    b.selectTab("/t2");
    ASSERT_TRUE(waitUntil([&] {
        const auto now = cache_->selectedTab(kPid, hint());
        return now && now->tab == "/t2";
    }));
    // The handle stands for the tab and not for the selection, so /t0 lives on after /t2 is
    // selected.
    EXPECT_TRUE(cache_->alive(*tab));
}

// Firefox has "switch", Chromium "doDefault" among others; without either,
// the strip's Selection.
TEST_F(TabCacheTest, SelectUsesTheBrowsersOwnAction) {
    // The second case puts doDefault behind another action, so taking the first action blindly is
    // not enough. With no actions at all the call must go to the strip /s instead of the tab.
    const struct {
        std::vector<std::string> actions;
        std::string expected;
    } cases[] = {
        {{"switch"}, "DoAction /t1"},
        {{"showContextMenu", "doDefault"}, "DoAction /t1"},
        {{}, "SelectChild /s"},
    };
    for (const auto& c : cases) {
        // GoogleTest sets the fixture up once per test, so each round after that is torn down and
        // set up by hand to begin with a new browser and an empty cache.
        TearDown();
        SetUp();
        FakeBrowser& b = browser();
        b.addWindow(kWindow, "Window", 2, c.actions);
        start();
        const auto first = bindWhenRead(false);
        ASSERT_TRUE(first);
        // A reference to /t1 is made from the one to /t0, keeping its bus and frame. The panel and
        // the lease belong to /t0 and are dropped, so that only the path says which tab is meant.
        TabRef second = *first;
        second.tab = "/t1";
        second.panel.clear();
        second.lease.reset();
        cache_->select(second);
        EXPECT_TRUE(waitUntil([&] { return cache_->selectedTab(kPid, hint())->tab == "/t1"; }))
            << c.expected;
        EXPECT_NE(std::find(b.calls.begin(), b.calls.end(), c.expected), b.calls.end()) << c.expected;
    }
}

// A page's own ARIA tab list comes first in Chromium's tree, and a hidden
// vertical strip holds the same tabs: neither is the browser's strip.
TEST_F(TabCacheTest, StripIsNeitherAPagesNorAHiddenOne) {
    FakeBrowser& b = browser();
    // The state constants are bit numbers, hence the shifts into a 64-bit set. /aria0 is showing
    // and selected just like /t0 but lies below the document, while /hidden hangs from the frame
    // like /s but lacks the showing bit.
    const std::uint64_t showing = 1ull << kStateShowing, selected = 1ull << kStateSelected;
    b.add({"/f", kRoleFrame, "Window", showing, kWindow, {}, {}, {}, {}});
    b.add({"/doc", kRoleDocumentWeb, "", showing, {10, 60, 800, 560}, "/f", {}, {}, {}});
    b.add({"/aria", kRolePageTabList, "", showing, {10, 60, 300, 30}, "/doc", {}, {}, {}});
    b.add({"/aria0", kRolePageTab, "", showing | selected, {10, 60, 100, 30}, "/aria", {}, {}, {}});
    b.add({"/hidden", kRolePageTabList, "", 0, {}, "/f", {}, {}, {}});
    b.add({"/h0", kRolePageTab, "", selected, {}, "/hidden", {}, {}, {}});
    b.add({"/s", kRolePageTabList, "", showing, {10, 20, 800, 40}, "/f", {}, {}, {}});
    b.add({"/t0", kRolePageTab, "", showing | selected, {12, 20, 200, 40}, "/s", {}, {"doDefault"}, {}});
    start();
    const auto tab = bindWhenRead(false);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->tab, "/t0");
}

// Firefox makes a new object of a moved tab; its panel names the new one.
TEST_F(TabCacheTest, MovedTabIsFollowedClosedAndQuitTabsDie) {
    FakeBrowser& b = browser();
    b.addWindow(kWindow, "Window", 3, {"switch"});
    start();
    const auto tab = bindWhenRead();
    ASSERT_TRUE(tab);
    // The node is copied before it is removed, then added again under a new path with the panel's
    // label pointing to it. The event goes out last, so that the cache finds the finished tree
    // when it reads the strip again.
    FakeNode moved = *b.node("/t0");
    b.remove("/t0");
    moved.path = "/t0moved";
    b.add(moved);
    b.node("/p0")->relations[kRelationLabelledBy] = {"/t0moved"};
    b.emitEvent("/s", kObjectEvents, "ChildrenChanged", QStringLiteral("add"), 2);
    ASSERT_TRUE(waitUntil([&] { return cache_->model().currentPath(*tab) == "/t0moved"; }));
    EXPECT_TRUE(cache_->alive(*tab));

    // This time no new object takes the tab's place, so following it ends and the handle dies.
    b.remove("/t0moved");
    b.emitEvent("/s", kObjectEvents, "ChildrenChanged", QStringLiteral("remove"), 2);
    EXPECT_TRUE(waitUntil([&] { return !cache_->alive(*tab); }));

    b.selectTab("/t1");
    std::optional<TabRef> other;
    ASSERT_TRUE(waitUntil([&] { return (other = cache_->selectedTab(kPid, hint())) && other->tab == "/t1"; }));
    b.disconnect();  // the browser quits
    EXPECT_TRUE(waitUntil([&] { return !cache_->alive(*other) && !cache_->hasTabStrip(kPid); }));
}

// The host's tab source: one slot per tab while the host holds it, the
// tab followed meanwhile and let go after.
TEST_F(TabCacheTest, TheTabSourceKeepsATabInOneSlotWhileItIsHeld) {
    FakeBrowser& b = browser();
    b.addWindow(kWindow, "Window", 3, {"switch"});
    start();
    ASSERT_TRUE(bindWhenRead());
    AtspiTabSource source(*cache_);
    const TabWindow window{7, kWindow, "Window"};
    std::optional<HeldTab> held = source.selectedTab(kPid, window);
    ASSERT_TRUE(held);
    // The second handle is gone at the end of this statement, yet the slot stays in use because
    // held still has it.
    EXPECT_EQ(source.selectedTab(kPid, window)->slot, held->slot);
    EXPECT_EQ(source.tabExtents(held->slot), (Box{10, 20, 100, 40}));
    EXPECT_EQ(source.pid(held->slot), kPid);
    EXPECT_EQ(source.window(held->slot), 7u);

    FakeNode moved = *b.node("/t0");
    b.remove("/t0");
    moved.path = "/t0moved";
    b.add(moved);
    b.node("/p0")->relations[kRelationLabelledBy] = {"/t0moved"};
    b.emitEvent("/s", kObjectEvents, "ChildrenChanged", QStringLiteral("add"), 2);
    const std::string bus = b.busName().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        for (const FollowedTab* t : cache_->model().followedIn(bus, "/f")) {
            if (t->current == "/t0moved") return true;
        }
        return false;
    }));
    // The selected tab now has another path, but it must land in the slot it had before the move,
    // and select() must reach the new object through that slot.
    EXPECT_EQ(source.selectedTab(kPid, window)->slot, held->slot);
    EXPECT_TRUE(source.alive(held->slot));
    source.select(held->slot);
    EXPECT_TRUE(waitUntil([&] {
        return std::find(b.calls.begin(), b.calls.end(), "DoAction /t0moved") != b.calls.end();
    }));

    // The number is kept aside because held is about to go. With its last holder the slot is
    // freed, a stale number answers as not alive, and the model stops following the tab.
    const TabSlot slot = held->slot;
    held.reset();
    EXPECT_EQ(source.heldTabs(), 0u);
    EXPECT_FALSE(source.alive(slot));
    EXPECT_TRUE(cache_->model().followedIn(bus, "/f").empty());
}

// One browser answering garbage and one answering nothing cost a line each,
// never the good one's tabs, never a stall of the loop.
TEST_F(TabCacheTest, GarbageAndSilentBrowsersLeaveTheOthersWorking) {
    FakeBrowser& garbage = browser();
    garbage.addWindow({0, 0, 300, 300}, "Garbage", 2, {"switch"});
    garbage.setMode(FakeBrowser::Mode::Garbage);
    FakeBrowser& silent = browser();
    silent.addWindow({0, 0, 400, 400}, "Silent", 2, {"switch"});
    silent.setMode(FakeBrowser::Mode::Silent);
    FakeBrowser& good = browser();
    good.addWindow(kWindow, "Window", 2, {"switch"});
    start();
    // Measures the gap between two passes of the wait. A pass normally takes a few milliseconds,
    // so a blocking call anywhere in the loop would show up as one long gap. The first pass has no
    // predecessor and is left out.
    QElapsedTimer longest;
    qint64 stall = 0;
    ASSERT_TRUE(waitUntil([&] {
        if (longest.isValid()) stall = std::max(stall, longest.elapsed());
        longest.restart();
        return cache_->selectedTab(kPid, hint()).has_value();
    }));
    EXPECT_TRUE(waitUntil([&] { return said("did not answer"); }, 2000));
    // A wait on the silent one would have held the loop for its time-out.
    EXPECT_LT(stall, AsyncCalls::kTimeoutMs);
    EXPECT_FALSE(cache_->selectedTab(kPid, {0, Box{0, 0, 300, 300}, "Garbage"})->tab.empty());
}

TEST_F(TabCacheTest, ThousandsOfTabsAndHugeNamesStayBounded) {
    FakeBrowser& b = browser();
    // The name is 1,048,576 bytes long and does not match the hint's title, so the frame has to be
    // found by its box. All 3000 tabs are kept, while the name is cut to exactly kMaxNameBytes.
    b.addWindow(kWindow, std::string(1 << 20, 'x'), 3000, {"switch"});
    start();
    const auto tab = bindWhenRead();
    ASSERT_TRUE(tab);
    const Frame& frame = cache_->model().applications().begin()->second.frames.front();
    EXPECT_EQ(frame.strip->tabs.size(), 3000u);
    EXPECT_EQ(frame.name.size(), kMaxNameBytes);
}

TEST_F(TabCacheTest, AccessibilityTurnedOnAndSaidOnce) {
    fake_->enabled = false;
    start();
    ASSERT_TRUE(waitUntil([&] { return fake_->setCalled && said("turned accessibility on"); }));
    EXPECT_TRUE(waitUntil([&] { return service_->connected(); }));
    EXPECT_TRUE(service_->enabledHere());
    // Counted only after the connection is up, so a second line said on the way there would be
    // noticed.
    EXPECT_EQ(warnings_.size(), 1u);
}

// Turned on at a login, the launcher may take a second or more to answer.
TEST_F(TabCacheTest, AccessibilityIsTurnedOnThroughASlowLauncher) {
    fake_->enabled = false;
    fake_->launcherDelayMs = 600;
    start();
    // The launcher answers after 600 ms, so this wait gets 8000 ms instead of the usual 5000. A
    // late answer must not be reported as a failure first.
    ASSERT_TRUE(waitUntil([&] { return said("turned accessibility on"); }, 8000));
    EXPECT_TRUE(waitUntil([&] { return service_->connected(); }));
    EXPECT_FALSE(said("could not be turned on"));
    EXPECT_EQ(warnings_.size(), 1u);
}

TEST_F(TabCacheTest, AnUnreachableBusIsSaidOnceAndNothingBreaks) {
    // No socket can exist at this path, so connecting fails. The short spin afterwards gives a
    // repeated warning time to appear, and the cache must then answer with nothing instead of
    // waiting.
    fake_->address = QStringLiteral("unix:path=/nonexistent/winhop-test-bus");
    start();
    ASSERT_TRUE(waitUntil([&] { return said("could not connect"); }));
    spin(50);
    EXPECT_FALSE(service_->connected());
    EXPECT_FALSE(cache_->hasTabStrip(kPid));
    EXPECT_FALSE(cache_->selectedTab(kPid, hint()));
    EXPECT_EQ(warnings_.size(), 1u);
}

// Done without the fixture, whose SetUp would put a fake launcher on the bus. The one warning has
// to name the package to install.
TEST(AtspiBusTest, NoLauncherOnTheSessionBusIsSaidOnce) {
    TestBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started";
    std::vector<std::string> warnings;
    AtspiBus service(bus.connect(uniqueName("bare")), [&](std::string line) { warnings.push_back(line); });
    TabCache cache(service, [&](std::string line) { warnings.push_back(line); });
    service.start();
    ASSERT_TRUE(waitUntil([&] { return !warnings.empty(); }));
    spin(50);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("at-spi2-core"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace winhop::test
