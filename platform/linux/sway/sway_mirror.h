#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/linux/common/window_table.h"
#include "platform/linux/sway/sway_tree.h"
#include "platform/linux/sway/sway_window_events.h"

namespace winhop::linux_host {

// The host's picture of sway's windows: loaded from a GET_TREE reply, kept
// current by window and workspace events in the order sway sent them, and
// read without asking sway anything.
//
// Events say less than the tree: a new window's workspace, where a moved one
// went, the place of a window that stops floating; and a floating window
// moved or resized sends none. The mirror guesses what it can, says so in
// needsRefresh(), and a later tree replaces everything it knew (the host asks
// for one when it needs exact geometry, as when a set modifier goes down).
//
// sway gives each container an ID it never gives again while it runs, so a
// closed window's ID stays dead: a tree read before the close must not bring
// it back. Each life still has a generation, as on X, so that a handle held
// across a restart of sway (which counts from 1 again) dies with it.
class SwayMirror : public WindowTable {
public:
    void refresh(const SwayTree& tree);
    void apply(const SwayWindowEvent& event);
    void apply(const SwayWorkspaceEvent& event);
    // sway restarted: every window known ends its life, IDs may come again.
    void restart();

    // An event left a guess that only a new tree can settle.
    bool needsRefresh() const { return needsRefresh_; }
    const SwayWindow* window(WindowId window) const;
    // The workspace with the focus, kNoWindow before one is known.
    WindowId focusedWorkspace() const { return focusedWorkspace_; }

    // --- WindowTable
    std::optional<WindowId> active() const override;
    std::vector<WindowId> clientsBottomToTop() const override;
    std::vector<WindowId> clients() const override;
    const WindowOwner* owner(WindowId window) const override;
    bool alive(WindowId window, std::uint32_t generation) const override;
    std::uint32_t generation(WindowId window) const override;
    std::optional<Box> frame(WindowId window) const override;
    std::optional<WindowId> clientAt(double x, double y) const override;
    std::optional<std::string> title(WindowId window) const override;

private:
    struct Entry {
        SwayWindow window;
        WindowOwner owner;
        std::uint32_t generation = 0;
        std::uint64_t rank = 0;  // higher is above, within its layer
    };
    struct Workspace {
        SwayWorkspace workspace;
        std::uint64_t rank = 0;
    };

    Entry* entry(WindowId window);
    // A window that events name but the mirror has not seen: put on the
    // focused workspace, as sway does with most new windows.
    Entry& adopt(const SwayWindow& window);
    void store(Entry& entry, SwayWindow window);
    void endLife(WindowId window);
    void raise(Entry& entry) { entry.rank = ++nextRank_; }
    void show(WindowId workspace);
    void placeOnWorkspace(SwayWindow& window, WindowId workspace) const;
    void focused(Entry& entry);
    std::tuple<int, std::uint64_t, int, std::uint64_t> stackKey(const Entry& entry) const;
    const std::vector<WindowId>& order() const;

    std::unordered_map<WindowId, Entry> windows_;
    std::unordered_map<WindowId, std::uint32_t> generations_;  // survives closes
    std::unordered_set<WindowId> closed_;
    std::unordered_map<WindowId, Workspace> workspaces_;
    WindowId active_ = kNoWindow;
    WindowId focusedWorkspace_ = kNoWindow;
    std::uint64_t nextRank_ = 0;
    bool needsRefresh_ = false;
    mutable std::vector<WindowId> order_;  // bottom to top, rebuilt when stale
    mutable bool orderStale_ = true;
};

}  // namespace winhop::linux_host
