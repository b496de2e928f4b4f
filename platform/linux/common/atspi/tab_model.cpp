/*
 * Holds frames, strips and tabs per bus name in apps_, and in followed_ the tabs handed out to
 * callers, so that questions are answered from memory. Writers look up an application or frame and
 * fill it in; setTabs compares each new listing with followed_ and returns the tabs that vanished,
 * and followed() later records where each one went. On the reading side, findFrame scores frames
 * against a hint, selectedTab binds the chosen frame's selected tab to a lease, and currentPath
 * turns that binding back into the object's path of the moment. An entry in followed_ lasts while
 * its lease is held and its application is known.
 */
#include "platform/linux/common/atspi/tab_model.h"

#include <algorithm>

namespace winhop::linux_host::atspi {
namespace {

// A box with no width or height counts as no box at all, so callers fall through to their next
// choice.
bool usable(const std::optional<Box>& box) { return box && box->width > 0 && box->height > 0; }

// One factor is widened before the multiplication, so the product is not computed in int.
long long area(const Box& box) { return static_cast<long long>(box.width) * box.height; }

bool contains(const Box& outer, const Box& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Boxes that only touch do not intersect: x 0 with width 100 against x 100 gives left 100 and
// right 100, hence nothing.
std::optional<Box> intersection(const Box& a, const Box& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return std::nullopt;
    return Box{left, top, right - left, bottom - top};
}

// How well a frame fits what the host knows of its window: its box exactly
// (AT-SPI gives the client area, as the window's own geometry), then a
// frame filling most of the window's decorated box, then its title. A
// frame with a strip wins a tie. Zero: no reason to think it is the one.
int fit(const Frame& frame, const FrameHint& hint) {
    int score = 0;
    if (hint.box && usable(frame.box)) {
        // A contained frame needs at least half the hint's area: in a 1000x800 hint, 1000x420
        // doubles to 840000 and passes 800000, while 1000x390 gives 780000 and fails.
        if (*frame.box == *hint.box)
            score += 8;
        else if (contains(*hint.box, *frame.box) && 2 * area(*frame.box) >= area(*hint.box))
            score += 4;
    }
    // A title adds to a box score but cannot outweigh one: the title alone gives 2, a contained
    // box 4, an exact box with the title 10.
    if (!hint.title.empty() && frame.name == hint.title) score += 2;
    return score;
}

}  // namespace

std::optional<Box> clippedTabBox(const std::optional<Box>& tab, const std::optional<Box>& strip,
                                 const std::optional<Box>& frame) {
    if (usable(tab)) {
        // With no strip box to clip against, the tab's own box is returned whole.
        if (!usable(strip)) return tab;
        if (auto inside = intersection(*tab, *strip)) return inside;
    }
    if (usable(strip)) return strip;
    if (usable(frame)) return frame;
    return std::nullopt;
}

Application* TabModel::application(const std::string& bus) {
    auto found = apps_.find(bus);
    return found == apps_.end() ? nullptr : &found->second;
}

Application* TabModel::addApplication(const std::string& bus) {
    if (Application* known = application(bus)) return known;
    // Only new names are refused when full; a known application was already returned above.
    if (apps_.size() >= kMaxApplications) return nullptr;
    Application& app = apps_[bus];
    app.bus = bus;
    return &app;
}

void TabModel::dropApplication(const std::string& bus) {
    // The application must go first: pruneFollowed drops the followed tabs whose bus is no longer
    // in apps_.
    apps_.erase(bus);
    pruneFollowed();
}

void TabModel::clear() {
    apps_.clear();
    pruneFollowed();
}

Frame* TabModel::frame(const std::string& bus, const std::string& path) {
    Application* app = application(bus);
    if (!app) return nullptr;
    for (Frame& f : app->frames)
        if (f.path == path) return &f;
    return nullptr;
}

Frame* TabModel::frameWithStrip(const std::string& bus, const std::string& stripPath) {
    Application* app = application(bus);
    if (!app) return nullptr;
    for (Frame& f : app->frames)
        if (f.strip && f.strip->path == stripPath) return &f;
    return nullptr;
}

Frame* TabModel::frameWithTab(const std::string& bus, const std::string& tabPath) {
    Application* app = application(bus);
    if (!app) return nullptr;
    for (Frame& f : app->frames)
        if (f.strip && f.strip->tabSet.count(tabPath)) return &f;
    return nullptr;
}

void TabModel::setFrames(const std::string& bus, const std::vector<std::string>& paths) {
    Application* app = application(bus);
    if (!app) return;
    std::vector<Frame> frames;
    for (const std::string& path : paths) {
        if (frames.size() >= kMaxFramesPerApplication) break;
        auto known = std::find_if(app->frames.begin(), app->frames.end(),
                                  [&](const Frame& f) { return f.path == path; });
        if (known != app->frames.end()) {
            // The whole frame is moved across, so its strip, name and facts survive a new listing;
            // a frame missing from paths is dropped with everything known of it.
            frames.push_back(std::move(*known));
        } else {
            Frame fresh;
            fresh.path = path;
            frames.push_back(std::move(fresh));
        }
    }
    // Replaces the vector, so Frame pointers obtained before this call must not be used after it.
    app->frames = std::move(frames);
}

std::vector<FollowedTab> TabModel::setTabs(const std::string& bus, const std::string& framePath,
                                           std::vector<std::string> tabs) {
    Frame* f = frame(bus, framePath);
    if (!f || !f->strip) return {};
    if (tabs.size() > kMaxTabsPerStrip) tabs.resize(kMaxTabsPerStrip);
    TabStrip& strip = *f->strip;
    strip.tabs = std::move(tabs);
    strip.tabSet = std::unordered_set<std::string>(strip.tabs.begin(), strip.tabs.end());
    strip.listed = true;
    // A selection that is no longer listed is forgotten, and selectedTab answers nothing for this
    // frame until another is recorded.
    if (!strip.tabSet.count(strip.selected)) strip.selected.clear();
    // Facts only of tabs still there.
    for (auto it = f->facts.begin(); it != f->facts.end();)
        it = strip.tabSet.count(it->first) ? std::next(it) : f->facts.erase(it);
    // Pruning before the search keeps tabs whose lease has ended from being returned as lost.
    pruneFollowed();
    std::vector<FollowedTab> lost;
    for (FollowedTab& t : followed_) {
        if (t.bus != bus || t.frame != framePath || strip.tabSet.count(t.current)) continue;
        if (t.panel.empty() || t.following) continue;
        // The mark keeps the next listing from returning the same tab again, and lets currentPath
        // treat it as alive until followed() clears it.
        t.following = true;
        lost.push_back(t);
    }
    return lost;
}

void TabModel::setPanel(const std::string& bus, const std::string& framePath,
                        const std::string& tab, const std::string& panel) {
    Frame* f = frame(bus, framePath);
    if (!f) return;
    f->facts[tab].panel = panel;
    // A tab bound before its panel was known is followed by it from now on.
    for (FollowedTab& t : followed_)
        if (t.bus == bus && t.current == tab && t.panel.empty()) t.panel = panel;
}

void TabModel::followed(const std::string& bus, const std::string& bound, const std::string& to) {
    for (FollowedTab& t : followed_) {
        if (t.bus != bus || t.bound != bound) continue;
        t.following = false;
        // With an empty path, current keeps its old value; once the strip is listed without it,
        // currentPath finds nothing and the tab counts as dead.
        if (!to.empty()) t.current = to;
    }
}

std::vector<const FollowedTab*> TabModel::followedIn(const std::string& bus,
                                                     const std::string& framePath) const {
    // The pointers lead into followed_ itself and hold only until that vector is next changed.
    std::vector<const FollowedTab*> tabs;
    for (const FollowedTab& t : followed_)
        if (t.bus == bus && t.frame == framePath && !t.lease.expired()) tabs.push_back(&t);
    return tabs;
}

bool TabModel::hasTabStrip(Pid pid) const {
    for (const auto& [bus, app] : apps_) {
        if (app.pid != pid) continue;
        for (const Frame& f : app.frames)
            if (f.strip && !f.strip->tabs.empty()) return true;
    }
    return false;
}

bool TabModel::hasApplication(Pid pid) const {
    return std::any_of(apps_.begin(), apps_.end(),
                       [&](const auto& entry) { return entry.second.pid == pid; });
}

const Frame* TabModel::findFrame(Pid pid, const FrameHint& hint, const Application** owner) const {
    const Frame* best = nullptr;
    const Application* bestApp = nullptr;
    int bestScore = 0;
    const Frame* onlyStrip = nullptr;
    const Application* onlyStripApp = nullptr;
    int strips = 0;
    for (const auto& [bus, app] : apps_) {
        if (app.pid != pid) continue;
        for (const Frame& f : app.frames) {
            const bool hasStrip = f.strip && !f.strip->tabs.empty();
            if (hasStrip) {
                // Strips are counted before the score is looked at, so frames that do not fit
                // still count towards the fallback below.
                ++strips;
                onlyStrip = &f;
                onlyStripApp = &app;
            }
            const int score = fit(f, hint);
            if (score == 0) continue;
            // Doubling leaves room for the strip to break ties only: at score 4 a strip makes 9
            // against 8, but a frame without one at score 8 still wins with 16.
            const int ranked = 2 * score + (hasStrip ? 1 : 0);
            if (ranked > bestScore) {
                bestScore = ranked;
                best = &f;
                bestApp = &app;
            }
        }
    }
    // Nothing fits, but the process has one window with tabs: that one.
    if (!best && strips == 1) {
        best = onlyStrip;
        bestApp = onlyStripApp;
    }
    if (owner) *owner = bestApp;
    return best;
}

std::optional<TabRef> TabModel::selectedTab(Pid pid, const FrameHint& hint) {
    const Application* app = nullptr;
    const Frame* f = findFrame(pid, hint, &app);
    if (!f || !f->strip || f->strip->selected.empty()) return std::nullopt;
    TabRef tab;
    tab.bus = app->bus;
    tab.tab = f->strip->selected;
    tab.frame = f->path;
    tab.window = hint.window;
    if (auto facts = f->facts.find(tab.tab); facts != f->facts.end()) tab.panel = facts->second.panel;
    pruneFollowed();
    for (FollowedTab& t : followed_) {
        if (t.bus != tab.bus || t.current != tab.tab) continue;
        if (auto lease = t.lease.lock()) {
            tab.lease = lease;
            // The caller gets the path from the first binding, even if the object has since
            // changed, so the same tab keeps one identity across calls.
            tab.tab = t.bound;
            if (tab.panel.empty()) tab.panel = t.panel;
            return tab;
        }
    }
    // The value 0 carries no meaning; only the pointer's lifetime counts. followed_ keeps it
    // weakly, so the entry expires with the last holder.
    auto lease = std::make_shared<const int>(0);
    followed_.push_back({tab.bus, tab.frame, tab.tab, tab.tab, tab.panel, false, lease});
    tab.lease = std::move(lease);
    return tab;
}

const FollowedTab* TabModel::followedFor(const TabRef& tab) const {
    for (const FollowedTab& t : followed_)
        if (t.bus == tab.bus && t.bound == tab.tab) return &t;
    return nullptr;
}

std::optional<std::string> TabModel::currentPath(const TabRef& tab) const {
    auto app = apps_.find(tab.bus);
    if (app == apps_.end()) return std::nullopt;
    const FollowedTab* followed = followedFor(tab);
    // Without a followed entry, the path in the reference itself is checked.
    const std::string& current = followed ? followed->current : tab.tab;
    for (const Frame& f : app->second.frames) {
        if (f.path != tab.frame) continue;
        // Not read yet (or being read again): nothing says it died.
        if (!f.strip || !f.strip->listed) return current;
        if (f.strip->tabSet.count(current)) return current;
        if (followed && followed->following) return current;
        return std::nullopt;
    }
    return std::nullopt;
}

bool TabModel::alive(const TabRef& tab) const { return currentPath(tab).has_value(); }

std::optional<Box> TabModel::tabExtents(const TabRef& tab) const {
    const auto current = currentPath(tab);
    if (!current) return std::nullopt;
    // currentPath gave a path, so the application is known and the iterator needs no check.
    auto app = apps_.find(tab.bus);
    for (const Frame& f : app->second.frames) {
        if (f.path != tab.frame) continue;
        std::optional<Box> box;
        if (auto facts = f.facts.find(*current); facts != f.facts.end()) box = facts->second.box;
        return clippedTabBox(box, f.strip ? f.strip->box : std::nullopt, f.box);
    }
    return std::nullopt;
}

void TabModel::pruneFollowed() {
    followed_.erase(std::remove_if(followed_.begin(), followed_.end(),
                                   [&](const FollowedTab& t) {
                                       // Both conditions matter: a lease may outlive its
                                       // application, and an application its leases.
                                       return t.lease.expired() || !apps_.count(t.bus);
                                   }),
                    followed_.end());
}

}  // namespace winhop::linux_host::atspi
