#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/linux/common/atspi/tab_ref.h"
#include "platform/linux/common/window_table.h"

namespace winhop::linux_host::atspi {

// What the host knows of the window it asks about, to find its frame.
struct FrameHint {
    WindowId window = kNoWindow;
    std::optional<Box> box;  // in screen pixels, the client area or the whole frame
    std::string title;       // UTF-8
};

// Bounds that keep the cache small whatever an application claims to have.
inline constexpr std::size_t kMaxApplications = 512;
inline constexpr std::size_t kMaxFramesPerApplication = 64;
inline constexpr std::size_t kMaxTabsPerStrip = 20000;

struct TabStrip {
    std::string path;
    std::optional<Box> box;
    std::vector<std::string> tabs;  // page tabs in tree order
    std::unordered_set<std::string> tabSet;
    std::string selected;
    bool listed = false;  // tabs read at least once
};

// What the cache reads of a tab beyond its path: only for the selected tab
// and those a TabRef holds.
struct TabFacts {
    std::optional<Box> box;
    std::string panel;
};

struct Frame {
    std::string path;
    std::string name;
    std::optional<Box> box;
    std::optional<TabStrip> strip;
    std::unordered_map<std::string, TabFacts> facts;
};

struct Application {
    std::string bus;
    std::optional<Pid> pid;
    std::vector<Frame> frames;
    // The tab action that selects a tab ("switch" in Firefox, "doDefault" in
    // Chromium), once learnt; -1 learnt that there is none.
    std::optional<int> tabAction;
};

// A tab some TabRef holds, and the object it is now.
struct FollowedTab {
    std::string bus;
    std::string frame;
    std::string bound;    // its path when it was bound
    std::string current;  // its path now
    std::string panel;
    bool following = false;  // its panel is being asked where it went
    std::weak_ptr<const void> lease;
};

// The tab cache's picture of the browsers, written from replies and events,
// read by the host's questions without a call. Plain data: no bus here.
class TabModel {
public:
    // Writing.
    Application* application(const std::string& bus);
    Application* addApplication(const std::string& bus);  // nullptr when full
    void dropApplication(const std::string& bus);
    void clear();
    Frame* frame(const std::string& bus, const std::string& path);
    Frame* frameWithStrip(const std::string& bus, const std::string& stripPath);
    Frame* frameWithTab(const std::string& bus, const std::string& tabPath);
    // Keeps the frames listed, in order, with what was known of each.
    void setFrames(const std::string& bus, const std::vector<std::string>& paths);
    // The strip's tabs now; the followed tabs that are no longer among them
    // (and have a panel to ask) are returned and marked as being followed.
    std::vector<FollowedTab> setTabs(const std::string& bus, const std::string& frame,
                                     std::vector<std::string> tabs);
    void setPanel(const std::string& bus, const std::string& frame, const std::string& tab,
                  const std::string& panel);
    // Where a followed tab went: `to` empty when its panel says it is gone.
    void followed(const std::string& bus, const std::string& bound, const std::string& to);
    std::vector<const FollowedTab*> followedIn(const std::string& bus,
                                               const std::string& frame) const;
    const std::unordered_map<std::string, Application>& applications() const { return apps_; }

    // Reading: what the host asks.
    bool hasTabStrip(Pid pid) const;
    bool hasApplication(Pid pid) const;
    const Frame* findFrame(Pid pid, const FrameHint& hint, const Application** owner) const;
    // Mutable only for the lease it registers.
    std::optional<TabRef> selectedTab(Pid pid, const FrameHint& hint);
    std::optional<Box> tabExtents(const TabRef& tab) const;
    bool alive(const TabRef& tab) const;
    // The tab's object path now, when it still lives.
    std::optional<std::string> currentPath(const TabRef& tab) const;
    std::size_t followedCount() const { return followed_.size(); }

private:
    const FollowedTab* followedFor(const TabRef& tab) const;
    void pruneFollowed();

    std::unordered_map<std::string, Application> apps_;
    std::vector<FollowedTab> followed_;
};

// The box clipped to the strip; the strip's box when the tab lies outside it
// (scrolled out of view), the frame's when the strip has none.
std::optional<Box> clippedTabBox(const std::optional<Box>& tab, const std::optional<Box>& strip,
                                 const std::optional<Box>& frame);

}  // namespace winhop::linux_host::atspi
