/*
 * Parses sway tree JSON and checks the flat window list that comes out: its bottom-to-top order,
 * frames, visibility, workspaces and outputs. Recorded fixtures supply the real trees, and inline
 * JSON the damaged, deep and huge ones. Whole trees that should parse go through parsed(), and
 * single windows are then looked up by ID with find(). The expected IDs and pixels belong to the
 * fixture files, so a fixture recorded anew needs its numbers changed here as well.
 */
#include "platform/linux/sway/sway_tree.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "tests/linux/sway/sway_fixtures.h"

namespace winhop::linux_host {
namespace {

using testing::fixture;

// Keeps the tree's order, so comparing the result checks the stacking as well as which windows are
// there.
std::vector<WindowId> ids(const SwayTree& tree) {
    std::vector<WindowId> out;
    for (const SwayWindow& w : tree.windows) out.push_back(w.id);
    return out;
}

// The reference points into the tree, so the tree must outlive it; the tests keep theirs in a
// named local. A missing ID fails the test without stopping it, and the checks after it then read
// an empty window.
const SwayWindow& find(const SwayTree& tree, WindowId id) {
    for (const SwayWindow& w : tree.windows)
        if (w.id == id) return w;
    // Static because a reference to it is returned; an ordinary local would be gone before the
    // caller reads it.
    static const SwayWindow none;
    ADD_FAILURE() << "no window " << id;
    return none;
}

SwayTree parsed(const std::string& json) {
    std::string error;
    std::optional<SwayTree> tree = parseSwayTree(json, &error);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a tree cannot do. On a refusal the parser's error is printed and the caller goes on with an
    // empty tree.
    EXPECT_TRUE(tree) << error;
    return tree.value_or(SwayTree{});
}

// The fixture's tree (sway 1.7, two headless outputs):
//   HEADLESS-1, workspace 1 (shown): term-a 8, term-b 9 tiled; xeyes 7
//     floating, an Xwayland client
//   HEADLESS-2, workspace 2 (shown, focused output): tabbed container 12
//     with tab-1 10 (focused, shown) and tab-2 11; workspace 3 (hidden):
//     hidden-ws3 14
//   the scratchpad: scratchy 15
TEST(SwayTree, FlattensARealTreeBottomToTopAsThePersonSeesIt) {
    const SwayTree tree = parsed(fixture("get_tree.json"));
    // Scratchpad, hidden workspace, then HEADLESS-1 (focused less recently)
    // with its floating window above its tiles, then HEADLESS-2 with the
    // shown tab on top.
    EXPECT_EQ(ids(tree), (std::vector<WindowId>{15, 14, 9, 8, 7, 11, 10}));
    EXPECT_EQ(tree.focused, WindowId{10});
    EXPECT_TRUE(tree.problems.empty());

    const SwayWindow& termA = find(tree, 8);
    EXPECT_EQ(termA.appId, "foot");
    EXPECT_EQ(termA.title, "term-a");
    EXPECT_TRUE(termA.pid.has_value());
    // rect starts below the 25-pixel title bar; the frame includes it.
    EXPECT_EQ(termA.frame, (Box{0, 23, 640, 697}));
    EXPECT_EQ(termA.workspace, "1");
    EXPECT_EQ(termA.workspaceId, WindowId{4});
    EXPECT_EQ(termA.output, "HEADLESS-1");
    EXPECT_TRUE(termA.visible);
    EXPECT_FALSE(termA.floating);

    const SwayWindow& xeyes = find(tree, 7);
    EXPECT_TRUE(xeyes.xwayland);
    // An X client has a window class but no app_id, so wmClass() has to answer with the class
    // here.
    EXPECT_EQ(xeyes.appId, "");
    EXPECT_EQ(xeyes.xClass, "XEyes");
    EXPECT_EQ(xeyes.wmClass(), "XEyes");
    EXPECT_TRUE(xeyes.floating);
    EXPECT_EQ(xeyes.frame, (Box{27, 107, 300, 200}));  // `resize set 300 200`

    // Both tabs have the container's frame, its tab strip included; only
    // the focused one shows.
    for (WindowId tab : {WindowId{10}, WindowId{11}}) {
        EXPECT_EQ(find(tree, tab).frame, (Box{1280, 23, 1920, 1057}));
        EXPECT_EQ(find(tree, tab).tabsParent, WindowId{12});
    }
    EXPECT_TRUE(find(tree, 10).visible);
    EXPECT_TRUE(find(tree, 10).focused);
    EXPECT_FALSE(find(tree, 11).visible);

    EXPECT_FALSE(find(tree, 14).visible);
    EXPECT_EQ(find(tree, 14).workspace, "3");
    EXPECT_TRUE(find(tree, 15).scratchpad);
    EXPECT_FALSE(find(tree, 15).visible);

    // Counted before the names go into the map, because two workspaces of one name would fall
    // together there. The map also makes the comparison independent of the order of the
    // workspaces.
    ASSERT_EQ(tree.workspaces.size(), 3u);
    std::map<std::string, bool> shown;
    for (const SwayWorkspace& ws : tree.workspaces) shown[ws.name] = ws.visible;
    EXPECT_EQ(shown, (std::map<std::string, bool>{{"1", true}, {"2", true}, {"3", false}}));
    // Fatal, since the lines below index the list.
    ASSERT_EQ(tree.outputs.size(), 2u);
    EXPECT_EQ(tree.outputs[0].name, "HEADLESS-1");
    // The tiles end at this output's bottom edge: term-a's frame starts at 23 and is 697 high,
    // which makes 720.
    EXPECT_EQ(tree.outputs[0].rect, (Box{0, 0, 1280, 720}));
}

// Against the first fixture only window 9 changes place: from below 8 and 7 it moves above both,
// floating xeyes included. It stays below 11 and 10, because those are on the other output, which
// was focused more recently.
TEST(SwayTree, AFullscreenWindowCoversItsWorkspace) {
    const SwayTree tree = parsed(fixture("get_tree_fullscreen.json"));
    EXPECT_EQ(ids(tree), (std::vector<WindowId>{15, 14, 8, 7, 9, 11, 10}));
    const SwayWindow& termB = find(tree, 9);
    EXPECT_EQ(termB.fullscreenMode, 1);
    // The whole output from y 0, with no title bar's height set aside.
    EXPECT_EQ(termB.frame, (Box{0, 0, 1280, 720}));
    EXPECT_TRUE(termB.visible);
    EXPECT_FALSE(find(tree, 8).visible);
    EXPECT_FALSE(find(tree, 7).visible);  // floating, but under the fullscreen one
}

// Rebuilds the value without any "visible" key, at every depth, by calling itself on array items
// and object members; plain values come back as they are. One key left behind would let the parser
// read an answer that the test wants it to work out.
QJsonValue withoutVisible(const QJsonValue& value) {
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray()) out.append(withoutVisible(item));
        return out;
    }
    if (!value.isObject()) return value;
    QJsonObject out;
    const QJsonObject in = value.toObject();
    for (auto it = in.begin(); it != in.end(); ++it)
        if (it.key() != QLatin1StringView("visible")) out.insert(it.key(), withoutVisible(*it));
    return out;
}

// Events carry no trustworthy "visible", so the parse must work it out the
// way sway does: checked against sway's own answers.
TEST(SwayTree, WorksOutVisibilityAsSwayDoes) {
    for (const char* name : {"get_tree.json", "get_tree_fullscreen.json"}) {
        const std::string json = fixture(name);
        const SwayTree sway = parsed(json);
        const QJsonDocument stripped(
            withoutVisible(QJsonDocument::fromJson(QByteArray::fromStdString(json)).object())
                .toObject());
        const SwayTree ours = parsed(stripped.toJson().toStdString());
        // Fatal, because the loop below pairs the two lists by index; with different orders it
        // would compare different windows.
        ASSERT_EQ(ids(ours), ids(sway)) << name;
        for (std::size_t i = 0; i < sway.windows.size(); ++i)
            EXPECT_EQ(ours.windows[i].visible, sway.windows[i].visible)
                << name << " window " << sway.windows[i].id;
    }
}

TEST(SwayTree, RefusesWhatIsNoTree) {
    // The last two are valid JSON objects: one has no "nodes" at all, the other has a number
    // there. Each refusal must also leave a message in error.
    for (const char* json : {"", "not json", "[1,2]", "{\"id\": 1}", "{\"nodes\": 3}"}) {
        std::string error;
        EXPECT_FALSE(parseSwayTree(json, &error)) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
}

// Fields of the wrong type read as absent; a node without a usable id is
// left out and named.
TEST(SwayTree, SurvivesMissingAndWrongFields) {
    const SwayTree tree = parsed(R"({"nodes": [
        7, "x", null,
        {"type": "output", "name": "OUT", "nodes": [
          {"type": "workspace", "name": "w", "id": 2, "nodes": [
            {"type": "con", "id": 10, "pid": -4, "app_id": 5, "name": ["t"],
             "rect": {"x": "0", "y": 0, "width": 10, "height": 10}, "focused": "yes"},
            {"type": "con", "id": "11", "pid": 3, "app_id": "lost"},
            {"type": "con", "id": 12.5, "pid": 3},
            {"type": "con", "id": 13, "pid": 1e300, "fullscreen_mode": 9,
             "rect": {"x": 1, "y": 2, "width": 3, "height": 4},
             "deco_rect": {"x": 0, "y": 0, "width": 3, "height": 1},
             "window_properties": {"class": "K"}},
            {"type": "con", "id": 14, "nodes": "none", "focus": {"a": 1}}
          ], "floating_nodes": {"oops": true}, "focus": "x"}
        ]}
      ], "focus": [null]})");
    // Con 14 has a usable id but no pid, and is neither listed as a window nor named as a problem.
    // A pid that is present but unusable, as in 10 and 13, still leaves the window in the list.
    EXPECT_EQ(ids(tree), (std::vector<WindowId>{10, 13}));
    const SwayWindow& first = find(tree, 10);
    EXPECT_FALSE(first.pid);
    EXPECT_EQ(first.appId, "");
    EXPECT_FALSE(first.title);
    // One bad member voids the whole box: x is a string, so the good y, width and height are not
    // used either.
    EXPECT_EQ(first.frame, Box{});
    EXPECT_FALSE(first.focused);
    EXPECT_TRUE(first.visible);  // its workspace is the only one its output has
    const SwayWindow& last = find(tree, 13);
    // 1e300 is a number but fits no process ID, so it reads as absent, like the -4 above.
    EXPECT_FALSE(last.pid);
    // 9 is no fullscreen mode, so the window counts as not fullscreen.
    EXPECT_EQ(last.fullscreenMode, 0);
    EXPECT_EQ(last.xClass, "K");
    // The title bar's height of 1 is added on top of rect: y is 2 - 1 = 1 and the height 4 + 1 =
    // 5.
    EXPECT_EQ(last.frame, (Box{1, 1, 3, 5}));
    // The string id "11" and the fractional 12.5. The stray 7, "x" and null among the root's nodes
    // are passed over without being named.
    EXPECT_EQ(tree.problems.size(), 2u);
    EXPECT_FALSE(tree.focused);
}

// Wraps one window, con 99, in depth containers numbered from 100 on the outside inwards.
// nested(2) gives 100 holding 101 holding 99. Only 99 has a pid, so it is the one window to be
// found.
std::string nested(int depth) {
    std::string json = R"({"nodes": [{"type": "output", "name": "O", "nodes": [)"
                       R"({"type": "workspace", "name": "w", "id": 2, "nodes": [)";
    for (int i = 0; i < depth; ++i)
        json += R"({"type": "con", "layout": "splith", "id": )" + std::to_string(100 + i) +
                R"(, "nodes": [)";
    json += R"({"type": "con", "id": 99, "pid": 1})";
    for (int i = 0; i < depth; ++i) json += "]}";
    return json + "]}]}]}";
}

TEST(SwayTree, StopsAtAnAbsurdDepth) {
    EXPECT_EQ(ids(parsed(nested(20))), (std::vector<WindowId>{99}));
    const SwayTree deep = parsed(nested(400));
    EXPECT_TRUE(deep.windows.empty());
    // One problem for the whole branch, not one for each level beyond the limit.
    ASSERT_EQ(deep.problems.size(), 1u);
    EXPECT_NE(deep.problems[0].find("deeper"), std::string::npos);
}

TEST(SwayTree, ReadsAHugeTree) {
    constexpr int kWindows = 5000;
    std::string json = R"({"nodes": [{"type": "output", "name": "O", "nodes": [)"
                       R"({"type": "workspace", "name": "w", "id": 2, "nodes": [)";
    for (int i = 0; i < kWindows; ++i) {
        if (i) json += ",";
        json += R"({"type": "con", "id": )" + std::to_string(10 + i) +
                R"(, "pid": 7, "app_id": "a", "name": "window )" + std::to_string(i) +
                R"(", "rect": {"x": 0, "y": 0, "width": 5, "height": 5}})";
    }
    // Focused from the first to the last: the first is on top.
    json += R"(], "focus": [)";
    // Lists the IDs in the same order as the nodes, 10 first.
    for (int i = 0; i < kWindows; ++i) json += (i ? "," : "") + std::to_string(10 + i);
    json += "]}]}]}";
    const SwayTree tree = parsed(json);
    ASSERT_EQ(tree.windows.size(), static_cast<std::size_t>(kWindows));
    EXPECT_EQ(tree.windows.back().id, WindowId{10});
    // 10 + 5000 - 1 = 5009, the last in the focus list and so at the bottom.
    EXPECT_EQ(tree.windows.front().id, WindowId{10 + kWindows - 1});
}

// An event's container is parsed on its own, with no workspace or output around it, so the
// floating state, visibility and frame must come from the node itself.
TEST(SwayTree, ReadsAWindowEventsContainer) {
    const std::vector<std::string> events = testing::fixtureLines("window_events.jsonl");
    // The floating event of "new-one" (con 16).
    bool seen = false;
    for (const std::string& line : events) {
        const QJsonObject event = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (event.value(QLatin1StringView("change")).toString() != QLatin1StringView("floating"))
            continue;
        std::optional<SwayWindow> window =
            parseSwayWindowNode(event.value(QLatin1StringView("container")).toObject());
        ASSERT_TRUE(window);
        EXPECT_EQ(window->id, WindowId{16});
        EXPECT_TRUE(window->floating);
        EXPECT_TRUE(window->visible);
        EXPECT_EQ(window->frame, (Box{288, 113, 704, 527}));
        seen = true;
    }
    // Without this, a fixture that lost its floating event would pass with none of the loop's
    // checks run.
    EXPECT_TRUE(seen);
    // A usable id is not enough: a workspace node is no window.
    EXPECT_FALSE(parseSwayWindowNode(QJsonObject{{"type", "workspace"}, {"id", 3}}));
}

}  // namespace
}  // namespace winhop::linux_host
