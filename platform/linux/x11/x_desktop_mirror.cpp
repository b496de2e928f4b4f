/*
 * Keeps the root's children, the parent links and the facts about listed clients in memory, and
 * answers stacking, frame, hit-test and title questions from them alone. The bottom-to-top vector
 * of top levels and its index map change together, and the index is rebuilt from the point of each
 * insertion or removal. Geometry and stacking questions climb the parent links to a top level,
 * then combine its box, place and mapped state with what the client entry holds. Facts are
 * accepted only for windows already in the client table, so a window has to be listed before its
 * properties can be stored.
 */
#include "platform/linux/x11/x_desktop_mirror.h"

#include <algorithm>
#include <unordered_set>

#include "platform/linux/common/element_keys.h"

namespace winhop::linux_host {
namespace {

// Deeper than any window manager nests its frames; a loop in stale parent
// links ends here too.
constexpr int kMaxDepth = 16;

}  // namespace

// --- the tree

void XDesktopMirror::reindexFrom(std::size_t from) {
    // Entries below the changed position keep their index; those from it on have shifted by one. A
    // window taken out must also be erased from the map by the caller, since this only writes the
    // windows still present.
    for (std::size_t i = from; i < tops_.size(); ++i) topAt_[tops_[i].window] = i;
}

void XDesktopMirror::insertTopLevel(std::size_t at, const TopLevel& level) {
    tops_.insert(tops_.begin() + static_cast<std::ptrdiff_t>(at), level);
    reindexFrom(at);
}

void XDesktopMirror::loadTopLevels(const std::vector<TopLevel>& bottomToTop) {
    tops_ = bottomToTop;
    topAt_.clear();
    reindexFrom(0);
    for (const TopLevel& level : tops_) parent_[level.window] = root_;
}

void XDesktopMirror::topLevelAdded(WindowId window, Box box, bool mapped) {
    // The ID exists again, so a client list may name it once more.
    destroyed_.erase(window);
    // A window already known is taken out first, so that it never stands twice in the order. This
    // also drops its parent link, which is why the link is set afterwards.
    topLevelRemoved(window);
    parent_[window] = root_;
    insertTopLevel(tops_.size(), {window, box, mapped});
}

void XDesktopMirror::topLevelConfigured(WindowId window, Box box, WindowId above) {
    auto it = topAt_.find(window);
    if (it == topAt_.end()) return;
    TopLevel level = tops_[it->second];
    level.box = box;
    const std::size_t from = it->second;
    tops_.erase(tops_.begin() + static_cast<std::ptrdiff_t>(from));
    topAt_.erase(window);
    // The index is corrected before the sibling is looked up, so its position already allows for
    // the gap. With A, B, C and A moved above C: the erase leaves B, C, C is found at 1, and A
    // goes in at 2. A sibling that is kNoWindow or not a top level puts the window at the bottom.
    reindexFrom(from);
    auto sibling = topAt_.find(above);
    insertTopLevel(sibling == topAt_.end() ? 0 : sibling->second + 1, level);
}

void XDesktopMirror::topLevelPlaced(WindowId window, Box box) {
    auto it = topAt_.find(window);
    if (it != topAt_.end()) tops_[it->second].box = box;
}

void XDesktopMirror::topLevelCirculated(WindowId window, bool toTop) {
    auto it = topAt_.find(window);
    if (it == topAt_.end()) return;
    const TopLevel level = tops_[it->second];
    topLevelRemoved(window);
    // The removal just above forgot the link to the root.
    parent_[window] = root_;
    insertTopLevel(toTop ? tops_.size() : 0, level);
}

void XDesktopMirror::topLevelMapped(WindowId window, bool mapped) {
    auto it = topAt_.find(window);
    if (it != topAt_.end()) tops_[it->second].mapped = mapped;
}

void XDesktopMirror::topLevelRemoved(WindowId window) {
    auto it = topAt_.find(window);
    if (it == topAt_.end()) return;
    const std::size_t from = it->second;
    tops_.erase(tops_.begin() + static_cast<std::ptrdiff_t>(from));
    topAt_.erase(it);
    reindexFrom(from);
    parent_.erase(window);
}

void XDesktopMirror::parentIs(WindowId window, WindowId parent) {
    if (parent == root_) return;  // the root's children come as top levels
    if (topAt_.count(window)) topLevelRemoved(window);
    // A new parent may mean another top level, and the stored place was measured from the old
    // one's corner, so it is dropped until the client is placed again. A window that was a top
    // level a moment ago has no link left here and is reset too.
    const auto was = parent_.find(window);
    if (was == parent_.end() || was->second != parent)
        if (auto it = clients_.find(window); it != clients_.end()) it->second.inTopLevel.reset();
    parent_[window] = parent;
}

// Climbs link by link and returns the first window without one, which is the next whose parent
// must be asked for. A chain that runs past the depth limit also gives kNoWindow, so a loop does
// not keep asking forever.
WindowId XDesktopMirror::unknownAncestor(WindowId window) const {
    for (int depth = 0; depth < kMaxDepth && window != root_; ++depth) {
        auto it = parent_.find(window);
        if (it == parent_.end()) return window;
        window = it->second;
    }
    return kNoWindow;
}

// Unlike unknownAncestor, this needs the chain to end in a window held in the top-level order; a
// link straight to the root without such an entry gives kNoWindow.
WindowId XDesktopMirror::topLevelOf(WindowId window) const {
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (topAt_.count(window)) return window;
        auto it = parent_.find(window);
        if (it == parent_.end() || it->second == root_) return kNoWindow;
        window = it->second;
    }
    return kNoWindow;
}

// A window whose top level is unknown ranks 0, level with the bottom one.
std::size_t XDesktopMirror::topIndex(WindowId window) const {
    auto it = topAt_.find(topLevelOf(window));
    return it == topAt_.end() ? 0 : it->second;
}

// --- the window manager's lists

void XDesktopMirror::endLife(WindowId window) {
    std::uint32_t& generation = generations_[window];
    // The count wraps to 0 after the mask's largest value, and alive() masks the handle's number
    // the same way.
    generation = (generation + 1) & kGenerationMask;
}

void XDesktopMirror::setClientList(const std::vector<WindowId>& clients) {
    std::vector<WindowId> listed;
    listed.reserve(clients.size());
    for (WindowId w : clients)
        if (w != kNoWindow && !destroyed_.count(w)) listed.push_back(w);
    // Only newcomers get an entry. One that was listed before keeps its facts and generation, and
    // one missing from this list keeps its entry too, so it stays alive though no longer stacked.
    for (WindowId w : listed)
        if (!clients_.count(w)) clients_[w].generation = generation(w);
    clientList_ = std::move(listed);
}

void XDesktopMirror::setStackingList(std::optional<std::vector<WindowId>> bottomToTop) {
    stacking_ = std::move(bottomToTop);
}

// --- one client

void XDesktopMirror::clientMapped(WindowId window, bool mapped) {
    auto it = clients_.find(window);
    if (it == clients_.end()) return;
    it->second.mapped = mapped;
}

void XDesktopMirror::clientDestroyed(WindowId window) {
    parent_.erase(window);
    auto it = clients_.find(window);
    if (it == clients_.end()) return;
    // The generation moves on before the entry goes, so handles to this life stay dead even if the
    // ID is listed again.
    endLife(window);
    clients_.erase(it);
    destroyed_.insert(window);
    clientList_.erase(std::remove(clientList_.begin(), clientList_.end(), window), clientList_.end());
    if (active_ == window) active_ = kNoWindow;
}

void XDesktopMirror::setExtents(WindowId window, Extents extents) {
    auto it = clients_.find(window);
    if (it != clients_.end()) it->second.extents = extents;
}

void XDesktopMirror::setShadow(WindowId window, Extents shadow) {
    auto it = clients_.find(window);
    if (it != clients_.end()) it->second.shadow = shadow;
}

// The place is a difference of two root positions: a frame at (100, 50) and a client at (104, 74)
// give (4, 24). It is right only if the stored top-level box is as current as the answer. A client
// that is its own top level needs no place.
void XDesktopMirror::clientPlaced(WindowId window, Box inRoot) {
    auto it = clients_.find(window);
    if (it == clients_.end()) return;
    const WindowId top = topLevelOf(window);
    const auto at = topAt_.find(top);
    if (top == window || at == topAt_.end()) return;
    const Box& outer = tops_[at->second].box;
    it->second.inTopLevel = Box{inRoot.x - outer.x, inRoot.y - outer.y, inRoot.width, inRoot.height};
}

void XDesktopMirror::setOwner(WindowId window, WindowOwner owner) {
    auto it = clients_.find(window);
    if (it != clients_.end()) it->second.owner = std::move(owner);
}

void XDesktopMirror::setNetName(WindowId window, std::optional<std::string> name) {
    auto it = clients_.find(window);
    if (it != clients_.end()) it->second.netName = std::move(name);
}

void XDesktopMirror::setWmName(WindowId window, std::optional<std::string> name) {
    auto it = clients_.find(window);
    if (it != clients_.end()) it->second.wmName = std::move(name);
}

// --- reading

const XDesktopMirror::Client* XDesktopMirror::client(WindowId window) const {
    auto it = clients_.find(window);
    return it == clients_.end() ? nullptr : &it->second;
}

const WindowOwner* XDesktopMirror::owner(WindowId window) const {
    const Client* c = client(window);
    return c && c->owner ? &*c->owner : nullptr;
}

bool XDesktopMirror::alive(WindowId window, std::uint32_t generation) const {
    const Client* c = client(window);
    return c && c->generation == (generation & kGenerationMask);
}

std::uint32_t XDesktopMirror::generation(WindowId window) const {
    auto it = generations_.find(window);
    return it == generations_.end() ? 0 : it->second;
}

std::optional<WindowId> XDesktopMirror::active() const {
    if (active_ == kNoWindow || active_ == root_ || !client(active_)) return std::nullopt;
    return active_;
}

std::vector<WindowId> XDesktopMirror::clientsBottomToTop() const {
    std::vector<WindowId> out;
    if (stacking_) {
        // The stacking list is stored as it came and may name windows that are gone or unlisted;
        // they are filtered out at each reading.
        const std::unordered_set<WindowId> listed(clientList_.begin(), clientList_.end());
        out.reserve(stacking_->size());
        for (WindowId w : *stacking_)
            if (listed.count(w) && client(w)) out.push_back(w);
        return out;
    }
    out = clientList_;
    std::vector<std::pair<std::size_t, WindowId>> ranked;
    ranked.reserve(out.size());
    for (WindowId w : out) ranked.emplace_back(topIndex(w), w);
    // Stable, so clients of equal rank, such as two in one top level, keep their order in the
    // client list.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < ranked.size(); ++i) out[i] = ranked[i].second;
    return out;
}

std::optional<Box> XDesktopMirror::frame(WindowId window) const {
    const Client* c = client(window);
    if (!c) return std::nullopt;
    const WindowId top = topLevelOf(window);
    auto it = topAt_.find(top);
    if (it == topAt_.end()) return std::nullopt;
    Box box = tops_[it->second].box;
    if (!c->extents && !c->shadow) return box;
    if (top != window) {
        // Extents are measured from the client's own box, so until that is known the whole top
        // level stands in.
        if (!c->inTopLevel) return box;
        box = {box.x + c->inTopLevel->x, box.y + c->inTopLevel->y, c->inTopLevel->width,
               c->inTopLevel->height};
    }
    // The manager draws around the client, and says how much; the client
    // itself may leave a margin of shadow inside its box, and says how much.
    const Extents around = c->extents.value_or(Extents{});
    const Extents inside = c->shadow.value_or(Extents{});
    // With a box of 800 by 600 at (104, 74) and extents of 4 left, 4 right, 24 top and 4 bottom,
    // the frame is 808 by 628 at (100, 50). A shadow works the other way: 26 on every side of 852
    // by 652 at (100, 100) leaves 800 by 600 at (126, 126).
    const int grownLeft = around.left - inside.left;
    const int grownTop = around.top - inside.top;
    const int width = box.width + grownLeft + around.right - inside.right;
    const int height = box.height + grownTop + around.bottom - inside.bottom;
    // A shadow wider than the window is a client's mistake: keep its box.
    if (width <= 0 || height <= 0) return box;
    return Box{box.x - grownLeft, box.y - grownTop, width, height};
}

// Both the client and the top level holding it must be mapped, since either one can be unmapped
// while the other is not.
bool XDesktopMirror::viewable(WindowId window) const {
    const Client* c = client(window);
    if (!c || !c->mapped) return false;
    auto it = topAt_.find(topLevelOf(window));
    return it != topAt_.end() && tops_[it->second].mapped;
}

std::optional<WindowId> XDesktopMirror::clientAt(double x, double y) const {
    const std::vector<WindowId> order = clientsBottomToTop();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (!viewable(*it)) continue;
        const auto box = frame(*it);
        if (box && box->holds(x, y)) return *it;
    }
    return std::nullopt;
}

std::optional<std::string> XDesktopMirror::title(WindowId window) const {
    const Client* c = client(window);
    if (!c) return std::nullopt;
    // A name that was read as empty still counts as set and hides WM_NAME.
    if (c->netName) return c->netName;
    return c->wmName;
}

}  // namespace winhop::linux_host
