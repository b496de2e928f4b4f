#include "platform/linux/sway/sway_mirror.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/linux/sway/sway_ipc_codec.h"
#include "tests/linux/sway/sway_fixtures.h"

namespace winhop::linux_host {
namespace {

using testing::fixture;
using testing::fixtureLines;

SwayTree tree(const std::string& name) {
    std::optional<SwayTree> parsed = parseSwayTree(fixture(name));
    EXPECT_TRUE(parsed);
    return parsed.value_or(SwayTree{});
}

SwayWindowEvent windowEvent(const std::string& change, SwayWindow container) {
    return {change, std::move(container)};
}

class SwayMirrorTest : public ::testing::Test {
protected:
    void SetUp() override { mirror.refresh(tree("get_tree.json")); }
    SwayWindow known(WindowId id) {
        const SwayWindow* window = mirror.window(id);
        EXPECT_TRUE(window) << id;
        return window ? *window : SwayWindow{};
    }
    SwayMirror mirror;
};

TEST_F(SwayMirrorTest, AnswersFromTheTree) {
    EXPECT_EQ(mirror.clientsBottomToTop(), (std::vector<WindowId>{15, 14, 9, 8, 7, 11, 10}));
    EXPECT_EQ(mirror.clients().size(), 7u);
    EXPECT_EQ(mirror.active(), WindowId{10});
    EXPECT_EQ(mirror.focusedWorkspace(), WindowId{6});
    EXPECT_FALSE(mirror.needsRefresh());
    ASSERT_TRUE(mirror.owner(7));
    EXPECT_EQ(mirror.owner(7)->wmClass, "XEyes");
    EXPECT_TRUE(mirror.owner(7)->pid);
    EXPECT_EQ(mirror.owner(8)->wmClass, "foot");
    EXPECT_EQ(mirror.title(11), "tab-2");
    EXPECT_EQ(mirror.frame(8), (Box{0, 23, 640, 697}));
    EXPECT_FALSE(mirror.frame(99));

    struct Point {
        double x, y;
        std::optional<WindowId> window;
    };
    for (const Point& p : std::vector<Point>{
             {100, 200, 7},            // xeyes floats over term-a
             {500, 200, 8},            // term-a, beside xeyes
             {700, 30, 9},             // term-b's title bar
             {2000, 500, 10},          // the shown tab, not the hidden one nor workspace 3
             {1279.5, 719.5, 9},       // the last pixel of HEADLESS-1
             {100, 10, std::nullopt},  // the bar
             {-1, 300, std::nullopt},
         })
        EXPECT_EQ(mirror.clientAt(p.x, p.y), p.window) << p.x << "," << p.y;
}

TEST_F(SwayMirrorTest, FocusingATabShowsItAndHidesItsSiblings) {
    SwayWindow tab = known(11);
    tab.focused = true;
    tab.visible = false;  // as an event written before the change may say
    mirror.apply(windowEvent("focus", tab));
    EXPECT_EQ(mirror.active(), WindowId{11});
    EXPECT_EQ(mirror.clientAt(2000, 500), WindowId{11});
    EXPECT_EQ(mirror.clientsBottomToTop().back(), WindowId{11});
    EXPECT_FALSE(mirror.window(10)->visible);
    EXPECT_FALSE(mirror.window(10)->focused);
    // The tab's frame stays its container's: the event's rect has no strip.
    EXPECT_EQ(mirror.frame(11), (Box{1280, 23, 1920, 1057}));
    EXPECT_FALSE(mirror.needsRefresh());
}

// A workspace event carries the workspace's subtree: switching HEADLESS-2 to
// workspace 3 shows its window and hides workspace 2's.
TEST_F(SwayMirrorTest, AWorkspaceFocusShowsItsWindowsAndHidesTheOldOnes) {
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(fixture("get_tree.json"))).object();
    const QJsonObject output = root.value(QLatin1StringView("nodes")).toArray()[2].toObject();
    QJsonObject event;
    event.insert("change", "focus");
    event.insert("old", output.value(QLatin1StringView("nodes")).toArray()[0]);
    event.insert("current", output.value(QLatin1StringView("nodes")).toArray()[1]);
    std::string error;
    std::optional<SwayWorkspaceEvent> parsed =
        parseSwayWorkspaceEvent(QJsonDocument(event).toJson().toStdString(), &error);
    ASSERT_TRUE(parsed) << error;
    mirror.apply(*parsed);
    EXPECT_EQ(mirror.focusedWorkspace(), WindowId{13});
    EXPECT_TRUE(mirror.window(14)->visible);
    EXPECT_FALSE(mirror.window(10)->visible);
    EXPECT_EQ(mirror.clientAt(2000, 500), WindowId{14});
    // HEADLESS-1 still shows workspace 1.
    EXPECT_EQ(mirror.clientAt(100, 200), WindowId{7});
    EXPECT_FALSE(mirror.needsRefresh());
}

// The window events sway 1.7 sent for a window made, renamed, floated, made
// fullscreen and back, moved to another workspace, marked and closed.
TEST_F(SwayMirrorTest, FollowsARealSequenceOfEvents) {
    std::vector<std::string> lines = fixtureLines("window_events.jsonl");
    ASSERT_EQ(lines.size(), 16u);  // a tick, then 15 events
    std::uint32_t generation = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        const std::string change = json.value(QLatin1StringView("change")).toString().toStdString();
        if (json.contains(QLatin1StringView("current"))) {
            std::optional<SwayWorkspaceEvent> event = parseSwayWorkspaceEvent(line);
            ASSERT_TRUE(event) << i;
            mirror.apply(*event);
        } else if (json.contains(QLatin1StringView("container"))) {
            std::optional<SwayWindowEvent> event = parseSwayWindowEvent(line);
            ASSERT_TRUE(event) << i;
            mirror.apply(*event);
        } else {
            continue;  // the tick that came with the subscription
        }
        SCOPED_TRACE("event " + std::to_string(i) + " " + change);
        if (i == 1) {
            EXPECT_EQ(mirror.focusedWorkspace(), WindowId{4});
        }
        if (change == "new") {
            ASSERT_TRUE(mirror.window(16));
            EXPECT_EQ(mirror.window(16)->workspace, "1");  // the focused workspace
            EXPECT_TRUE(mirror.needsRefresh());
            generation = mirror.generation(16);
            EXPECT_TRUE(mirror.alive(16, generation));
        }
        if (i == 5) {  // focus
            EXPECT_EQ(mirror.active(), WindowId{16});
        }
        if (i == 6) {  // the title, with the new-one's real place
            EXPECT_EQ(mirror.title(16), "new-one");
            EXPECT_EQ(mirror.frame(16), (Box{854, 56, 426, 664}));
        }
        if (change == "floating") {
            EXPECT_TRUE(mirror.window(16)->floating);
            EXPECT_EQ(mirror.clientAt(600, 300), WindowId{16});
            EXPECT_EQ(mirror.clientsBottomToTop().back(), WindowId{16});
        }
        if (i == 8) {  // fullscreen: it covers the output
            EXPECT_EQ(mirror.window(16)->fullscreenMode, 1);
            EXPECT_FALSE(mirror.window(8)->visible);
            EXPECT_EQ(mirror.clientAt(600, 300), WindowId{16});
        }
        if (change == "move") {
            EXPECT_FALSE(mirror.window(16)->visible);
        }
        if (i == 14) {
            EXPECT_EQ(mirror.active(), WindowId{8});
        }
        if (change == "close") {
            EXPECT_FALSE(mirror.window(16));
            EXPECT_FALSE(mirror.alive(16, generation));
            EXPECT_NE(mirror.generation(16), generation);
            EXPECT_EQ(mirror.active(), WindowId{8});
        }
    }
    // A tree read before the close (on another socket, say) does not bring
    // the closed window back.
    SwayTree stale = tree("get_tree.json");
    SwayWindow ghost = stale.windows.back();
    ghost.id = 16;
    stale.windows.push_back(ghost);
    mirror.refresh(stale);
    EXPECT_FALSE(mirror.window(16));
    EXPECT_FALSE(mirror.needsRefresh());
}

TEST_F(SwayMirrorTest, EachLifeHasItsGeneration) {
    const std::uint32_t before = mirror.generation(8);
    EXPECT_TRUE(mirror.alive(8, before));
    EXPECT_FALSE(mirror.alive(8, before + 1));

    // A refresh keeps the generations of the windows still there and ends
    // those that are gone.
    SwayTree fewer = tree("get_tree.json");
    std::erase_if(fewer.windows, [](const SwayWindow& w) { return w.id == 9; });
    const std::uint32_t nine = mirror.generation(9);
    mirror.refresh(fewer);
    EXPECT_TRUE(mirror.alive(8, before));
    EXPECT_FALSE(mirror.alive(9, nine));
    EXPECT_EQ(mirror.clientAt(700, 300), std::nullopt);

    // sway restarts and counts again: the old handles die, the new windows
    // with the same IDs live with the next generation.
    mirror.restart();
    EXPECT_FALSE(mirror.alive(8, before));
    EXPECT_TRUE(mirror.clients().empty());
    EXPECT_FALSE(mirror.active());
    mirror.refresh(tree("get_tree.json"));
    EXPECT_FALSE(mirror.alive(8, before));
    EXPECT_TRUE(mirror.alive(8, mirror.generation(8)));
    EXPECT_TRUE(mirror.window(9));  // a restart forgets what was closed
}

TEST_F(SwayMirrorTest, EventsForWindowsItNeverSawAreAdoptedAsAGuess) {
    SwayWindow stranger = known(8);
    stranger.id = 40;
    stranger.title = "stranger";
    stranger.workspaceId = kNoWindow;
    mirror.apply(windowEvent("title", stranger));
    ASSERT_TRUE(mirror.window(40));
    EXPECT_EQ(mirror.window(40)->workspace, "2");
    EXPECT_TRUE(mirror.needsRefresh());
    mirror.refresh(tree("get_tree.json"));
    EXPECT_FALSE(mirror.window(40));  // not in the tree: it closed meanwhile
    EXPECT_FALSE(mirror.needsRefresh());
}

}  // namespace
}  // namespace winhop::linux_host
