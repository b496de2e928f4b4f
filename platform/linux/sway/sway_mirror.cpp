/*
 * Keeps a local picture of sway's windows and workspaces, so that stacking, focus and frames can
 * be read without asking sway. refresh replaces the picture from a whole tree, the two apply
 * overloads adjust it from events, and restart empties it. Where an event does not tell enough,
 * needsRefresh_ is set, and the next refresh clears it. Ranks drawn from one rising counter order
 * the workspaces, and the stacking list is rebuilt from the ranks when it is next read. Closed ids
 * are remembered so that late trees and events cannot bring a window back.
 */
#include "platform/linux/sway/sway_mirror.h"

#include <algorithm>

#include "platform/linux/common/element_keys.h"

namespace winhop::linux_host {
namespace {

WindowOwner ownerOf(const SwayWindow& window) { return {window.pid, kNoWindow, window.wmClass()}; }

// What an event's view says about itself; where it sits in the tree (its
// workspace, its tabs) only a tree or a workspace event says.
void merge(SwayWindow& known, const SwayWindow& told, bool takeFrame) {
    // A missing pid or title means the event did not say, so the known value stays. The workspace,
    // tabsParent and scratchpad fields are left alone for the same reason.
    if (told.pid) known.pid = told.pid;
    known.appId = told.appId;
    known.xClass = told.xClass;
    known.xwayland = told.xwayland;
    if (told.title) known.title = told.title;
    known.focused = told.focused;
    known.urgent = told.urgent;
    known.floating = told.floating;
    known.fullscreenMode = told.fullscreenMode;
    known.visible = told.visible;
    if (takeFrame) known.frame = told.frame;
}

}  // namespace

// --- feeding

void SwayMirror::refresh(const SwayTree& tree) {
    orderStale_ = true;
    std::unordered_set<WindowId> present;
    for (const SwayWindow& window : tree.windows) present.insert(window.id);
    // A window missing from the tree is treated like a close event: its generation ends and its id
    // is barred until restart.
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        endLife(it->first);
        closed_.insert(it->first);
        it = windows_.erase(it);
    }
    // Workspaces are rebuilt rather than merged, and their new ranks follow the tree's order.
    workspaces_.clear();
    for (const SwayWorkspace& workspace : tree.workspaces)
        workspaces_[workspace.id] = {workspace, ++nextRank_};
    for (const SwayWindow& window : tree.windows) {
        if (closed_.count(window.id)) continue;  // a tree older than the close
        auto [it, added] = windows_.try_emplace(window.id);
        // The generation is read when an entry is created and not on updates, so a window keeps
        // its number for as long as it is known.
        if (added) it->second.generation = generation(window.id);
        store(it->second, window);
        raise(it->second);
    }
    // The tree's focus may be something other than a known window, in which case no window is
    // active.
    active_ = tree.focused && windows_.count(*tree.focused) ? *tree.focused : kNoWindow;
    focusedWorkspace_ = tree.focusedWorkspace;
    needsRefresh_ = false;
}

void SwayMirror::apply(const SwayWindowEvent& event) {
    orderStale_ = true;
    const SwayWindow& told = event.container;
    const WindowId id = told.id;
    // The count test keeps a repeated close from advancing the generation twice. The id is
    // recorded even if the window was unknown, so that a tree or event still on its way does not
    // add it.
    if (event.change == "close") {
        if (windows_.count(id)) endLife(id);
        windows_.erase(id);
        closed_.insert(id);
        if (active_ == id) active_ = kNoWindow;
        return;
    }
    if (closed_.count(id)) return;
    // An unknown window is adopted first and then handled like a known one, so its first event may
    // be of any kind.
    Entry* known = entry(id);
    if (!known) {
        known = &adopt(told);
        // Where sway put it, and what it covers, only the tree says.
        needsRefresh_ = true;
    }
    // Changes are made to a copy and stored back, so that the owner is derived again from the
    // merged result.
    SwayWindow window = known->window;
    // On the focus, new, title, urgent and mark events below, a window in tabs keeps the frame it
    // already has.
    const bool tab = window.tabsParent != kNoWindow;
    if (event.change == "focus") {
        merge(window, told, !tab);
        // Set after the merge, which copies the event's own visibility. The store must come before
        // focused(), which reads the entry.
        window.visible = true;
        store(*known, std::move(window));
        focused(*known);
    } else if (event.change == "new" || event.change == "title" || event.change == "urgent" ||
               event.change == "mark") {
        merge(window, told, !tab);
        store(*known, std::move(window));
    } else if (event.change == "fullscreen_mode") {
        merge(window, told, true);
        const bool covers = window.fullscreenMode != 0;
        store(*known, std::move(window));
        // A window going fullscreen covers its workspace, so the others there are marked hidden at
        // once. Leaving fullscreen cannot be undone here, as their earlier visibility was not
        // kept.
        if (covers) {
            raise(*known);
            for (auto& [other, entry] : windows_)
                if (other != id && entry.window.workspaceId == known->window.workspaceId)
                    entry.window.visible = false;
        } else {
            // What it uncovers, and the frame it goes back to.
            needsRefresh_ = true;
        }
    } else if (event.change == "floating") {
        merge(window, told, true);
        // A floating window has left its tabs; with the old parent kept, focusing a former sibling
        // would hide it.
        if (window.floating) window.tabsParent = kNoWindow;
        store(*known, std::move(window));
        raise(*known);
        // Reads the entry because `window` has been moved from by now.
        if (!known->window.floating) needsRefresh_ = true;  // tiled again, somewhere
    } else if (event.change == "move") {
        merge(window, told, true);
        // The old workspace stays on the entry until the refresh, so its place in the stack is
        // provisional.
        store(*known, std::move(window));
        needsRefresh_ = true;  // to a workspace the event does not name
    }
}

void SwayMirror::apply(const SwayWorkspaceEvent& event) {
    orderStale_ = true;
    if (event.change == "reload") {
        needsRefresh_ = true;
        return;
    }
    if (!event.current) return;
    const SwayWorkspace& current = *event.current;
    auto it = workspaces_.find(current.id);
    // Windows still recorded on a workspace that sway calls empty show that the picture is out of
    // date.
    if (event.change == "empty") {
        workspaces_.erase(current.id);
        for (const auto& [id, entry] : windows_)
            if (entry.window.workspaceId == current.id) needsRefresh_ = true;
        return;
    }
    // A workspace first heard of here starts hidden; a focus event goes on to show it below.
    if (it == workspaces_.end()) {
        it = workspaces_.emplace(current.id, Workspace{current, ++nextRank_}).first;
        it->second.workspace.visible = false;
    }
    Workspace& workspace = it->second;
    if (event.change == "rename" || event.change == "move") {
        workspace.workspace.name = current.name;
        const bool moved = !current.output.empty() && current.output != workspace.workspace.output;
        if (moved) {
            workspace.workspace.output = current.output;
            needsRefresh_ = true;  // both outputs now show other workspaces
        }
        // Windows carry copies of the workspace's name and output, so these are rewritten after
        // the workspace itself has been updated.
        for (auto& [id, entry] : windows_)
            if (entry.window.workspaceId == current.id) placeOnWorkspace(entry.window, current.id);
        return;
    }
    if (event.change != "focus") return;
    workspace.workspace.name = current.name;
    // The output must be current before show(), which hides the other workspaces on that same
    // output. An empty output in the event leaves the known one.
    if (!current.output.empty()) workspace.workspace.output = current.output;
    workspace.rank = ++nextRank_;
    show(current.id);
    focusedWorkspace_ = current.id;
    // The event carries the workspace's whole subtree: its windows as it
    // shows them now.
    std::unordered_set<WindowId> listed;
    for (const SwayWindow& told : event.currentWindows) {
        if (closed_.count(told.id)) continue;
        listed.insert(told.id);
        auto [at, added] = windows_.try_emplace(told.id);
        if (added) at->second.generation = generation(told.id);
        SwayWindow window = told;
        // The event's view replaces the entry whole, so a title it lacks is carried over first.
        if (!window.title && at->second.window.title) window.title = at->second.window.title;
        store(at->second, std::move(window));
        raise(at->second);
    }
    // A window recorded here but not listed has gone elsewhere, and the event does not say where.
    for (const auto& [id, entry] : windows_)
        if (entry.window.workspaceId == current.id && !listed.count(id)) needsRefresh_ = true;
}

// Generations are kept on purpose, while closed_ is cleared so that the same ids can return. If
// window 7 had generation 0, it comes back with 1, and alive(7, 0) is then false.
void SwayMirror::restart() {
    orderStale_ = true;
    for (const auto& [id, entry] : windows_) endLife(id);
    windows_.clear();
    closed_.clear();
    workspaces_.clear();
    active_ = kNoWindow;
    focusedWorkspace_ = kNoWindow;
    needsRefresh_ = true;
}

// --- helpers

SwayMirror::Entry* SwayMirror::entry(WindowId window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

// Guesses the focused workspace as the window's place. If that one is unknown, whatever the event
// said about its place stays.
SwayMirror::Entry& SwayMirror::adopt(const SwayWindow& window) {
    Entry& entry = windows_[window.id];
    entry.generation = generation(window.id);
    SwayWindow placed = window;
    placeOnWorkspace(placed, focusedWorkspace_);
    store(entry, std::move(placed));
    raise(entry);
    return entry;
}

// Replacing a window through here keeps `owner`, derived from its pid and class, in step with it.
void SwayMirror::store(Entry& entry, SwayWindow window) {
    entry.window = std::move(window);
    entry.owner = ownerOf(entry.window);
}

// Advances the number a later entry of this id will get, wrapping at the mask. Call it before the
// entry goes, once per life.
void SwayMirror::endLife(WindowId window) {
    std::uint32_t& generation = generations_[window];
    generation = (generation + 1) & kGenerationMask;
}

void SwayMirror::placeOnWorkspace(SwayWindow& window, WindowId workspace) const {
    auto it = workspaces_.find(workspace);
    if (it == workspaces_.end()) return;
    window.workspaceId = workspace;
    window.workspace = it->second.workspace.name;
    window.output = it->second.workspace.output;
}

// The workspace becomes the one its output shows; the output's others, and
// their windows, are hidden.
void SwayMirror::show(WindowId shown) {
    auto target = workspaces_.find(shown);
    if (target == workspaces_.end()) return;
    const std::string output = target->second.workspace.output;
    for (auto& [id, workspace] : workspaces_)
        if (workspace.workspace.output == output) workspace.workspace.visible = id == shown;
    for (auto& [id, entry] : windows_) {
        auto ws = workspaces_.find(entry.window.workspaceId);
        if (ws != workspaces_.end() && !ws->second.workspace.visible) entry.window.visible = false;
    }
}

// A focused window is on top of its layer, shown, and the only tab its
// tabs show.
void SwayMirror::focused(Entry& entry) {
    // Expects the entry to be stored already, since its id, tabs and workspace are read from it.
    raise(entry);
    active_ = entry.window.id;
    for (auto& [id, other] : windows_) {
        if (id == entry.window.id) continue;
        other.window.focused = false;
        if (entry.window.tabsParent != kNoWindow &&
            other.window.tabsParent == entry.window.tabsParent)
            other.window.visible = false;
    }
    auto workspace = workspaces_.find(entry.window.workspaceId);
    // With an unknown workspace the window still becomes active, but the focused workspace and the
    // ranks of workspaces stay.
    if (workspace != workspaces_.end()) {
        focusedWorkspace_ = entry.window.workspaceId;
        workspace->second.rank = ++nextRank_;  // its output is now the focused one
        show(entry.window.workspaceId);
    }
}

// Scratchpad, hidden workspaces, shown ones, then a window fullscreen on
// every output; within a workspace tiled, floating, fullscreen.
std::tuple<int, std::uint64_t, int, std::uint64_t> SwayMirror::stackKey(const Entry& entry) const {
    const SwayWindow& window = entry.window;
    auto ws = workspaces_.find(window.workspaceId);
    // The workspace decides when it is known; otherwise the window's own flag does, with workspace
    // rank 0.
    const bool shown = ws != workspaces_.end() ? ws->second.workspace.visible : window.visible;
    const int group = window.fullscreenMode == 2 ? 3 : window.scratchpad ? 0 : shown ? 2 : 1;
    const int layer = window.fullscreenMode ? 2 : window.floating ? 1 : 0;
    // Compared left to right, so layer outweighs rank: on a shown workspace of rank 7, a tiled
    // window of rank 12 gives {2, 7, 0, 12} and sorts below a floating one of rank 9, {2, 7, 1,
    // 9}.
    return {group, ws != workspaces_.end() ? ws->second.rank : 0, layer, entry.rank};
}

// --- reading

const SwayWindow* SwayMirror::window(WindowId window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second.window;
}

std::optional<WindowId> SwayMirror::active() const {
    if (active_ == kNoWindow || !windows_.count(active_)) return std::nullopt;
    return active_;
}

std::vector<WindowId> SwayMirror::clientsBottomToTop() const { return order(); }

// Sorts again only after a change. Code that alters a rank, layer, workspace or visibility must
// set orderStale_, as the feeding methods do on entry, before their early returns. Equal keys fall
// back to the id, which keeps the order stable between rebuilds.
const std::vector<WindowId>& SwayMirror::order() const {
    if (orderStale_) {
        std::vector<std::pair<std::tuple<int, std::uint64_t, int, std::uint64_t>, WindowId>> keyed;
        keyed.reserve(windows_.size());
        for (const auto& [id, entry] : windows_) keyed.emplace_back(stackKey(entry), id);
        std::sort(keyed.begin(), keyed.end());
        order_.clear();
        for (const auto& [key, id] : keyed) order_.push_back(id);
        orderStale_ = false;
    }
    return order_;
}

std::vector<WindowId> SwayMirror::clients() const {
    std::vector<WindowId> all;
    all.reserve(windows_.size());
    for (const auto& [id, entry] : windows_) all.push_back(id);
    return all;
}

// The pointer leads into the mirror's own entry, so copy whatever must outlast the next event,
// refresh or restart.
const WindowOwner* SwayMirror::owner(WindowId window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second.owner;
}

// Tells whether an id held from earlier still means the same window. The argument is masked as
// stored numbers are, so higher bits do not matter.
bool SwayMirror::alive(WindowId window, std::uint32_t generation) const {
    auto it = windows_.find(window);
    return it != windows_.end() && it->second.generation == (generation & kGenerationMask);
}

std::uint32_t SwayMirror::generation(WindowId window) const {
    auto it = generations_.find(window);
    return it == generations_.end() ? 0 : it->second;
}

std::optional<Box> SwayMirror::frame(WindowId window) const {
    auto it = windows_.find(window);
    if (it == windows_.end()) return std::nullopt;
    return it->second.window.frame;
}

// Walks from the top down, and the first visible window holding the point wins. Hidden windows are
// in the stack too and have to be skipped.
std::optional<WindowId> SwayMirror::clientAt(double x, double y) const {
    const std::vector<WindowId>& stacked = order();
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it) {
        const SwayWindow& window = windows_.at(*it).window;
        if (window.visible && window.frame.holds(x, y)) return *it;
    }
    return std::nullopt;
}

// None means either an unknown window or one whose title has not been told.
std::optional<std::string> SwayMirror::title(WindowId window) const {
    auto it = windows_.find(window);
    if (it == windows_.end()) return std::nullopt;
    return it->second.window.title;
}

}  // namespace winhop::linux_host
