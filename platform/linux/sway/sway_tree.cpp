/*
 * Flattens sway's JSON tree into a list of windows ordered bottom to top, with each window's
 * workspace, frame and visibility worked out on the way. parseSwayTree() goes through outputs and
 * their workspaces and gives each workspace its own WorkspaceWalk, which descends through the
 * containers, sorts the views it finds into layers and hands them back; the groups are then joined
 * in stacking order. A workspace event's node takes the same walk without sway's own visible
 * fields, while a window event's node is read alone, with nothing inherited from containers around
 * it.
 */
#include "platform/linux/sway/sway_tree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <limits>
#include <unordered_map>

#include "platform/linux/sway/sway_json.h"

namespace winhop::linux_host {
namespace {

using namespace sway_json;

// sway nests a container per split; no real tree comes near this, and a
// hostile one stops here instead of exhausting the stack.
constexpr int kMaxDepth = 128;
// The upper bound for IDs read from JSON, so that the cast to WindowId in idOf() cannot cut one
// short.
constexpr std::int64_t kMaxId = std::numeric_limits<WindowId>::max();
const char* const kScratchOutput = "__i3";

std::optional<WindowId> idOf(const QJsonObject& node) {
    std::optional<std::int64_t> id = integer(node, "id", 1, kMaxId);
    if (!id) return std::nullopt;
    return static_cast<WindowId>(*id);
}

// sway describes a view with these; a container that holds others has none.
bool isView(const QJsonObject& node) {
    const std::string type = string(node, "type").value_or("");
    if (type != "con" && type != "floating_con") return false;
    return node.contains(QLatin1StringView("pid")) || node.contains(QLatin1StringView("app_id")) ||
           node.contains(QLatin1StringView("shell")) ||
           node.contains(QLatin1StringView("window_properties"));
}

// What the person sees of a container: its rect and the title bar above it.
Box frameOf(const QJsonObject& node) {
    Box rect = box(node, "rect").value_or(Box{});
    const int title = box(node, "deco_rect").value_or(Box{}).height;
    return {rect.x, rect.y - title, rect.width, rect.height + title};
}

// Reads what the node says of itself. The workspace, the tab container and visibility are left for
// the caller, and place() overrides the frame, floating and fullscreen mode where a container
// decides them.
SwayWindow viewFields(const QJsonObject& node, WindowId id) {
    SwayWindow window;
    window.id = id;
    if (auto pid = integer(node, "pid", 1, std::numeric_limits<Pid>::max()))
        window.pid = static_cast<Pid>(*pid);
    window.appId = string(node, "app_id").value_or("");
    window.xClass = string(object(node, "window_properties"), "class").value_or("");
    window.xwayland = string(node, "shell").value_or("") == "xwayland";
    window.title = string(node, "name");
    window.frame = frameOf(node);
    window.focused = boolean(node, "focused").value_or(false);
    window.floating = string(node, "type").value_or("") == "floating_con";
    window.fullscreenMode = static_cast<int>(integer(node, "fullscreen_mode", 0, 2).value_or(0));
    window.urgent = boolean(node, "urgent").value_or(false);
    return window;
}

// A container's children bottom to top: sway's focus list names them most
// recently focused first, so the focused one goes last; any it does not
// name go first, in the tree's order.
std::vector<QJsonObject> bottomToTop(const QJsonArray& children, const QJsonArray& focus) {
    // Maps a container ID to its position in the focus list. emplace() ignores an ID that comes
    // twice, so its first, most recent position stands.
    std::unordered_map<std::int64_t, std::ptrdiff_t> recency;  // 0 is the most recent
    for (const QJsonValue& id : focus)
        if (id.isDouble())
            recency.emplace(static_cast<std::int64_t>(id.toDouble()),
                            static_cast<std::ptrdiff_t>(recency.size()));
    std::vector<std::pair<std::ptrdiff_t, QJsonObject>> ranked;
    for (const QJsonValue& child : children) {
        if (!child.isObject()) continue;
        const QJsonObject node = child.toObject();
        auto at = recency.find(integer(node, "id", 0, kMaxId).value_or(-1));
        // Unnamed: below every named one.
        ranked.emplace_back(at == recency.end() ? std::numeric_limits<std::ptrdiff_t>::max()
                                                : at->second,
                            node);
    }
    // Larger ranks go first, and the stable sort keeps unnamed children in tree order. Children 5,
    // 6, 7 with focus list 7, 5 get the ranks 1, max, 0 and come out as 6, 5, 7.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<QJsonObject> nodes;
    nodes.reserve(ranked.size());
    for (auto& [rank, node] : ranked) nodes.push_back(std::move(node));
    return nodes;
}

// What a walk copies into each window it finds, plus whether the workspace is shown, which the
// visibility guess needs.
struct WorkspacePlace {
    WindowId id = kNoWindow;
    std::string name;
    std::string output;
    bool shown = false;
    bool scratchpad = false;
};

// One workspace's windows, in three layers.
class WorkspaceWalk {
public:
    // Both pointers may be null, which drops the reports; otherwise what they point to must
    // outlive the walk. With trustVisible a node's own "visible" field wins over the guess made
    // from layout.
    WorkspaceWalk(WorkspacePlace place, bool trustVisible, std::vector<std::string>* problems,
                  std::optional<WindowId>* focused)
        : place_(std::move(place)),
          trustVisible_(trustVisible),
          problems_(problems),
          focused_(focused) {}

    void walk(const QJsonObject& workspace) {
        for (const QJsonObject& child :
             bottomToTop(array(workspace, "nodes"), array(workspace, "focus")))
            visit(child, 1, Branch{});
        Branch floating;
        floating.floating = true;
        // Floating windows are drawn in this order; sway moves a raised one
        // to the end.
        for (const QJsonValue& child : array(workspace, "floating_nodes"))
            if (child.isObject()) visit(child.toObject(), 1, floating);
    }

    // Tiled, floating, fullscreen: bottom to top. Global fullscreen windows
    // are kept apart, for the caller to put above every output.
    std::vector<SwayWindow> windows() {
        // Read before the loop, as one fullscreen window covers the tiled and floating layers
        // alike. The windows are moved out below, so this can be called only once per walk.
        const bool covered = !fullscreen_.empty();
        std::vector<SwayWindow> all;
        for (auto* layer : {&tiled_, &floating_, &fullscreen_})
            for (Placed& placed : *layer) {
                // This changes only the guess: where sway's own answer was taken, finish() still
                // prefers it.
                if (covered && layer != &fullscreen_) placed.shownIfNothingCovers = false;
                all.push_back(finish(placed));
            }
        return all;
    }
    std::vector<SwayWindow> globalFullscreen() {
        std::vector<SwayWindow> all;
        for (Placed& placed : global_) all.push_back(finish(placed));
        return all;
    }

private:
    // What a node inherits from the containers above it. It is passed by value, so one child's
    // changes never reach its siblings.
    struct Branch {
        bool floating = false;
        bool onShownTab = true;
        int fullscreen = 0;
        WindowId tabsParent = kNoWindow;
        Box tabsFrame;
    };
    struct Placed {
        SwayWindow window;
        bool shownIfNothingCovers = false;
        std::optional<bool> swaySaysVisible;
    };

    SwayWindow finish(Placed& placed) {
        SwayWindow window = std::move(placed.window);
        window.visible = placed.swaySaysVisible.value_or(placed.shownIfNothingCovers);
        return window;
    }

    void visit(const QJsonObject& node, int depth, Branch branch) {
        // The node is dropped with everything below it, while its siblings are still visited.
        if (depth > kMaxDepth) {
            if (problems_)
                problems_->push_back("a container nested deeper than " + std::to_string(kMaxDepth) +
                                     " levels on workspace " + place_.name);
            return;
        }
        std::optional<WindowId> id = idOf(node);
        // Without an ID the node could be neither stored nor named as a tab parent, so its whole
        // subtree is left out.
        if (!id) {
            if (problems_) problems_->push_back("a container without a valid id");
            return;
        }
        // The larger mode wins on the way down: a view with mode 0 inside a container with mode 1
        // counts as 1, and one with mode 2 there counts as 2.
        branch.fullscreen =
            std::max(branch.fullscreen,
                     static_cast<int>(integer(node, "fullscreen_mode", 0, 2).value_or(0)));
        if (isView(node)) {
            place(node, *id, branch);
            return;
        }
        const std::string layout = string(node, "layout").value_or("");
        const bool tabs = layout == "tabbed" || layout == "stacked";
        const std::vector<QJsonObject> children =
            bottomToTop(array(node, "nodes"), array(node, "focus"));
        // Bound by reference on purpose: the shown tab is found by comparing this address with
        // that of the last child, and a copy would never match.
        for (const QJsonObject& child : children) {
            Branch inner = branch;
            // A nested tabbed container replaces the outer one as parent and frame, but its shown
            // tab is visible only if the outer tab is shown too. Split containers pass on what
            // they inherited.
            if (tabs) {
                inner.tabsParent = *id;
                inner.tabsFrame = frameOf(node);
                // The tab on top is the one it shows.
                inner.onShownTab = branch.onShownTab && &child == &children.back();
            }
            visit(child, depth + 1, inner);
        }
    }

    void place(const QJsonObject& node, WindowId id, const Branch& branch) {
        Placed placed;
        placed.window = viewFields(node, id);
        SwayWindow& window = placed.window;
        // A view inside a floating container may be a plain "con" itself, so the branch has to say
        // that it floats.
        window.floating = window.floating || branch.floating;
        window.fullscreenMode = branch.fullscreen;
        window.scratchpad = place_.scratchpad;
        window.workspaceId = place_.id;
        window.workspace = place_.name;
        window.output = place_.output;
        window.tabsParent = branch.tabsParent;
        if (branch.tabsParent != kNoWindow) window.frame = branch.tabsFrame;
        placed.shownIfNothingCovers = place_.shown && !place_.scratchpad && branch.onShownTab;
        // Stays empty when the node has no such field, and finish() then falls back on the guess.
        if (trustVisible_) placed.swaySaysVisible = boolean(node, "visible");
        if (window.focused && focused_) *focused_ = id;
        // Fullscreen is tested before floating, so a floating window made fullscreen joins the
        // upper layer and not the one it would cover.
        if (branch.fullscreen == 2)
            global_.push_back(std::move(placed));
        else if (branch.fullscreen == 1)
            fullscreen_.push_back(std::move(placed));
        else if (window.floating)
            floating_.push_back(std::move(placed));
        else
            tiled_.push_back(std::move(placed));
    }

    WorkspacePlace place_;
    bool trustVisible_;
    std::vector<std::string>* problems_;
    std::optional<WindowId>* focused_;
    std::vector<Placed> tiled_, floating_, fullscreen_, global_;
};

WorkspacePlace placeOf(const QJsonObject& workspace, std::string output, bool shown,
                       bool scratchpad) {
    return {idOf(workspace).value_or(kNoWindow), string(workspace, "name").value_or(""),
            std::move(output), shown, scratchpad};
}

// The workspace its output shows: the one it names, else the one it
// focused last.
bool isShown(const QJsonObject& workspace, const QJsonObject& output, bool firstOfOutput) {
    // A workspace without a name matches no named current workspace, as an empty optional never
    // equals a filled one.
    if (std::optional<std::string> current = string(output, "current_workspace"))
        return string(workspace, "name") == current;
    const QJsonArray focus = array(output, "focus");
    if (!focus.isEmpty() && focus.first().isDouble())
        return integer(workspace, "id", 0, kMaxId) ==
               static_cast<std::int64_t>(focus.first().toDouble());
    // With neither a name nor a focus list to go by, the output's first workspace is taken as
    // shown.
    return firstOfOutput;
}

}  // namespace

std::optional<SwayTree> parseSwayTree(std::string_view json, std::string* error) {
    std::optional<QJsonObject> root = parseObject(json, error);
    if (!root) return std::nullopt;
    if (!root->value(QLatin1StringView("nodes")).isArray()) {
        if (error) *error = "the tree has no outputs (\"nodes\" is not an array)";
        return std::nullopt;
    }
    SwayTree tree;
    // One list per stacking group, because an output's shown and hidden workspaces come mixed and
    // must end up apart.
    std::vector<SwayWindow> scratchpad, hidden, shown, global;
    auto take = [](std::vector<SwayWindow>& into, std::vector<SwayWindow>&& from) {
        for (SwayWindow& window : from) into.push_back(std::move(window));
    };
    // The focused output comes last, so its shown windows end up above those of other outputs.
    for (const QJsonObject& output : bottomToTop(array(*root, "nodes"), array(*root, "focus"))) {
        const std::string outputName = string(output, "name").value_or("");
        const bool scratch = outputName == kScratchOutput;
        if (!scratch)
            tree.outputs.push_back({outputName, box(output, "rect").value_or(Box{}),
                                    string(output, "current_workspace").value_or("")});
        bool first = true;
        for (const QJsonValue& value : array(output, "nodes")) {
            if (!value.isObject()) continue;
            const QJsonObject workspace = value.toObject();
            // Skipped before `first` is cleared, so another kind of node does not use up the first
            // workspace's place.
            if (string(workspace, "type") != "workspace") continue;
            const bool visible = !scratch && isShown(workspace, output, first);
            first = false;
            WorkspacePlace place = placeOf(workspace, outputName, visible, scratch);
            if (!scratch) tree.workspaces.push_back({place.id, place.name, outputName, visible});
            if (boolean(workspace, "focused").value_or(false)) tree.focusedWorkspace = place.id;
            // place is moved away here, so the lines that read its ID and name have to come before
            // this one.
            WorkspaceWalk walk(std::move(place), true, &tree.problems, &tree.focused);
            walk.walk(workspace);
            take(scratch ? scratchpad : visible ? shown : hidden, walk.windows());
            take(global, walk.globalFullscreen());
        }
    }
    // A window fullscreen on every output hides all others, even those sway's own field called
    // visible.
    if (!global.empty())
        for (auto* covered : {&scratchpad, &hidden, &shown})
            for (SwayWindow& window : *covered) window.visible = false;
    for (auto* group : {&scratchpad, &hidden, &shown, &global})
        take(tree.windows, std::move(*group));
    // The focused window's workspace overrides the one flagged as focused above. With no focused
    // window the empty optional matches nothing and the flagged one stays.
    for (const SwayWindow& window : tree.windows)
        if (tree.focused == window.id) tree.focusedWorkspace = window.workspaceId;
    return tree;
}

std::vector<SwayWindow> parseSwayWorkspaceWindows(const QJsonObject& workspace, bool shown,
                                                  std::vector<std::string>* problems) {
    // The event node names its output itself, as there is no output node around it. No focus is
    // collected here; each window still carries its own focused mark.
    WorkspaceWalk walk(placeOf(workspace, string(workspace, "output").value_or(""), shown,
                               string(workspace, "name") == "__i3_scratch"),
                       false, problems, nullptr);
    walk.walk(workspace);
    std::vector<SwayWindow> windows = walk.windows();
    for (SwayWindow& window : walk.globalFullscreen()) windows.push_back(std::move(window));
    return windows;
}

std::optional<SwayWindow> parseSwayWindowNode(const QJsonObject& node) {
    std::optional<WindowId> id = idOf(node);
    if (!id || !isView(node)) return std::nullopt;
    // A tab gets its own frame here and not its container's, and the fullscreen mode is the node's
    // own, since no parent is at hand.
    SwayWindow window = viewFields(node, *id);
    window.visible = boolean(node, "visible").value_or(false);
    return window;
}

}  // namespace winhop::linux_host
