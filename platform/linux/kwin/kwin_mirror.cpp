/*
 * Keeps a local copy of KWin's windows and gives each a numeric id that stays with it. apply()
 * adds or updates a window, remove() and clear() move its id to retired_, and a window that
 * returns gets the same id back. A KWin id is therefore in byKWinId_ or in retired_, never in
 * both, and windows_ has an entry for exactly the ids in byKWinId_. Queries about unknown windows
 * answer with an empty value, a null pointer or false.
 */
#include "platform/linux/kwin/kwin_mirror.h"

#include <algorithm>

namespace winhop::linux_host {

void KWinMirror::apply(const KWinWindowReport& report) {
    // A known window that stops being switchable leaves the mirror here, just as if it had been
    // closed.
    if (!isSwitchable(report)) {
        remove(report.id);
        return;
    }
    auto known = byKWinId_.find(report.id);
    if (known == byKWinId_.end()) {
        WindowId id = next_;
        if (const auto old = retired_.find(report.id); old != retired_.end()) {
            // KWin never reuses an internalId; a window told again after a
            // removal (a script loaded anew) is the same window.
            id = old->second;
            retired_.erase(old);
        } else {
            ++next_;
        }
        known = byKWinId_.emplace(report.id, id).first;
    }
    // Creates the entry on the first report and overwrites it on later ones, so report and owner
    // are always from the same message.
    Entry& entry = windows_[known->second];
    entry.report = report;
    entry.owner = WindowOwner{report.pid, kNoWindow, report.resourceClass};
}

void KWinMirror::remove(const std::string& kwinId) {
    const auto known = byKWinId_.find(kwinId);
    if (known == byKWinId_.end()) return;
    // The id is read through the iterator twice, so byKWinId_ is erased last. activeId_ is left
    // alone: active() finds nothing until the window returns or another is activated.
    windows_.erase(known->second);
    retired_.emplace(kwinId, known->second);
    byKWinId_.erase(known);
}

// Stored without checking, since the activation may arrive before the window's report; active()
// looks it up at each call.
void KWinMirror::activate(const std::string& kwinId) { activeId_ = kwinId; }

void KWinMirror::clear() {
    // next_ is not reset, so a new window cannot be given an id that a retired one still owns.
    for (const auto& [kwinId, id] : byKWinId_) retired_.emplace(kwinId, id);
    byKWinId_.clear();
    windows_.clear();
    activeId_.clear();
}

std::optional<WindowId> KWinMirror::idOf(const std::string& kwinId) const {
    const auto known = byKWinId_.find(kwinId);
    if (known == byKWinId_.end()) return std::nullopt;
    return known->second;
}

std::string KWinMirror::kwinIdOf(WindowId window) const {
    const auto entry = windows_.find(window);
    return entry == windows_.end() ? std::string() : entry->second.report.id;
}

std::optional<WindowId> KWinMirror::active() const { return idOf(activeId_); }

std::vector<WindowId> KWinMirror::clientsBottomToTop() const {
    std::vector<WindowId> order = clients();
    // Lower stacking comes first: windows with stacking 3, 1 and 2 come out as 1, 2, 3.
    std::stable_sort(order.begin(), order.end(), [this](WindowId a, WindowId b) {
        return windows_.at(a).report.stacking < windows_.at(b).report.stacking;
    });
    return order;
}

std::vector<WindowId> KWinMirror::clients() const {
    std::vector<WindowId> all;
    all.reserve(windows_.size());
    for (const auto& [id, entry] : windows_) all.push_back(id);
    return all;
}

const WindowOwner* KWinMirror::owner(WindowId window) const {
    const auto entry = windows_.find(window);
    return entry == windows_.end() ? nullptr : &entry->second.owner;
}

// An id is never given to a different window, so one generation is enough: it is always 1, and any
// other number is reported dead.
bool KWinMirror::alive(WindowId window, std::uint32_t generation) const {
    return generation == 1 && windows_.count(window) != 0;
}

std::uint32_t KWinMirror::generation(WindowId) const { return 1; }

std::optional<Box> KWinMirror::frame(WindowId window) const {
    const auto entry = windows_.find(window);
    if (entry == windows_.end()) return std::nullopt;
    return entry->second.report.frame;
}

std::optional<WindowId> KWinMirror::clientAt(double x, double y) const {
    const std::vector<WindowId> order = clientsBottomToTop();
    // Walks from the top down: where windows with stacking 1 and 2 both hold the point, the one
    // with 2 is returned. A minimized window is passed over, so the one beneath it can be found.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const KWinWindowReport& report = windows_.at(*it).report;
        if (!report.minimized && report.frame.holds(x, y)) return *it;
    }
    return std::nullopt;
}

std::optional<std::string> KWinMirror::title(WindowId window) const {
    const auto entry = windows_.find(window);
    // A window with an empty caption gives the same answer as an unknown one.
    if (entry == windows_.end() || entry->second.report.caption.empty()) return std::nullopt;
    return entry->second.report.caption;
}

}  // namespace winhop::linux_host
