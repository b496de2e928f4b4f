/*
 * Keeps a local copy of the shell's windows, their stacking and the focus, so that queries are
 * answered from memory. update() starts a life for an unknown window and endLife() ends one; the
 * stacking and the focus accept only windows known at that moment, so windows must be told first.
 * Generations are counted apart from the windows and outlive them, which lets alive() tell a
 * reused number from the window a handle was made for.
 */
#include "platform/linux/gnome/gnome_mirror.h"

#include <algorithm>

namespace winhop::linux_host {

void GnomeMirror::load(const std::vector<GnomeWindow>& windows,
                       const std::vector<WindowId>& stacking, WindowId focus) {
    // The same shell serving us again (its extension turned off and on)
    // keeps its numbers: a window of the same owner under the same number
    // is the same window, and its handles stay alive. Any other ends.
    std::unordered_map<WindowId, const GnomeWindow*> now;
    for (const GnomeWindow& w : windows) now.emplace(w.id, &w);
    // clients() returns a copy of the ids, so endLife() may erase from windows_ during the loop.
    for (const WindowId id : clients()) {
        const auto again = now.find(id);
        const GnomeWindow& was = windows_.at(id).window;
        // If window 7 had pid 100 and now has pid 200, its first life ends here, and update()
        // below starts generation 2 under the same number.
        if (again == now.end() || again->second->pid != was.pid || again->second->wmClass != was.wmClass)
            endLife(id);
    }
    // Windows come before stacking and focus, because both of those drop ids that are not in
    // windows_ yet.
    for (const GnomeWindow& w : windows) update(w);
    setStacking(stacking);
    setFocus(focus);
}

void GnomeMirror::update(const GnomeWindow& window) {
    if (window.id == kNoWindow) return;
    auto [it, added] = windows_.try_emplace(window.id);
    Entry& entry = it->second;
    entry.window = window;
    // A pid of 0 means the shell does not know it, so the owner carries no pid rather than process
    // 0.
    entry.owner = WindowOwner{window.pid ? std::optional<Pid>(Pid(window.pid)) : std::nullopt,
                              kNoWindow, window.wmClass};
    if (added) {
        // Only a new life counts up; an update to a known window keeps its generation and its
        // place in the stacking.
        entry.generation = ++generations_[window.id];
        // A new window goes on top until the shell says where it is.
        stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), window.id), stacking_.end());
        stacking_.push_back(window.id);
    }
}

void GnomeMirror::remove(WindowId window) { endLife(window); }

void GnomeMirror::endLife(WindowId window) {
    windows_.erase(window);
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), window), stacking_.end());
    if (focus_ == window) focus_ = kNoWindow;
}

// An unknown window counts as no focus, and stays so until the next call, even if the window is
// added in between.
void GnomeMirror::setFocus(WindowId window) { focus_ = windows_.count(window) ? window : kNoWindow; }

void GnomeMirror::setStacking(const std::vector<WindowId>& bottomToTop) {
    std::vector<WindowId> order;
    // With [1, 2, 3] here and [3, 1] told, 2 is kept first and the result is [2, 3, 1].
    for (WindowId id : stacking_)
        if (std::find(bottomToTop.begin(), bottomToTop.end(), id) == bottomToTop.end())
            order.push_back(id);
    for (WindowId id : bottomToTop)
        if (windows_.count(id)) order.push_back(id);
    stacking_ = std::move(order);
}

// generations_ is left alone, so a number that comes back later gets a higher generation and old
// handles stay dead.
void GnomeMirror::clear() {
    windows_.clear();
    stacking_.clear();
    focus_ = kNoWindow;
}

const GnomeWindow* GnomeMirror::window(WindowId window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second.window;
}

std::optional<WindowId> GnomeMirror::active() const {
    if (focus_ == kNoWindow) return std::nullopt;
    return focus_;
}

std::vector<WindowId> GnomeMirror::clientsBottomToTop() const { return stacking_; }

std::vector<WindowId> GnomeMirror::clients() const {
    std::vector<WindowId> ids;
    for (const auto& [id, entry] : windows_) ids.push_back(id);
    return ids;
}

const WindowOwner* GnomeMirror::owner(WindowId window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second.owner;
}

bool GnomeMirror::alive(WindowId window, std::uint32_t generation) const {
    const auto it = windows_.find(window);
    return it != windows_.end() && it->second.generation == generation;
}

std::uint32_t GnomeMirror::generation(WindowId window) const {
    const auto it = windows_.find(window);
    if (it != windows_.end()) return it->second.generation;
    const auto next = generations_.find(window);
    // For a window not present, this is the generation its next life will get: 1 if never seen, 3
    // after two ended lives.
    return (next == generations_.end() ? 0 : next->second) + 1;
}

std::optional<Box> GnomeMirror::frame(WindowId window) const {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return std::nullopt;
    return it->second.window.frame;
}

std::optional<WindowId> GnomeMirror::clientAt(double x, double y) const {
    // Walks from the top down, so the first shown window holding the point is the one that covers
    // the others there.
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        const GnomeWindow* w = window(*it);
        if (w && w->shown && w->frame.holds(x, y)) return *it;
    }
    return std::nullopt;
}

std::optional<std::string> GnomeMirror::title(WindowId window) const {
    const GnomeWindow* w = this->window(window);
    if (!w || w->title.empty()) return std::nullopt;
    return w->title;
}

}  // namespace winhop::linux_host
