#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/linux/common/window_table.h"

namespace winhop::linux_host {

// What the window manager adds around a client that it did not reparent.
struct Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The host's picture of the desktop, fed with facts decoded from the X
// server's replies and events, in the order the server sent them, and read
// without asking the server anything.
//
// Top levels are the root's children (the window managers' frames, or the
// clients themselves under a manager that does not reparent), bottom to top
// as the tree orders them. Clients are the windows the manager lists in
// _NET_CLIENT_LIST; their stacking order is _NET_CLIENT_LIST_STACKING when
// the manager keeps one, else the order of their top levels in the tree.
//
// A client lives from the moment it is listed until it is destroyed. Unmapped
// (iconic, on another workspace, withdrawn) it is under no point and on top
// of nothing; dropped from the list (withdrawn, or let go by a window manager
// that leaves) it is stacked nowhere until a manager lists it again, as the
// same window. Each life of a window ID
// has its own generation, so that a handle on a closed window never names the
// window the server later gives the same ID.
class XDesktopMirror : public WindowTable {
public:
    struct Client {
        std::uint32_t generation = 0;
        bool mapped = false;
        std::optional<Extents> extents;      // _NET_FRAME_EXTENTS, once read
        // _GTK_FRAME_EXTENTS, once read: the invisible shadow that a window
        // drawing its own decorations keeps inside its own box.
        std::optional<Extents> shadow;
        // Its own box inside its top level, from the top level's corner, once
        // read (reparented clients only).
        std::optional<Box> inTopLevel;
        std::optional<WindowOwner> owner;    // once read
        std::optional<std::string> netName;  // _NET_WM_NAME, UTF-8
        std::optional<std::string> wmName;   // WM_NAME, as UTF-8
    };

    explicit XDesktopMirror(WindowId root = kNoWindow) : root_(root) {}

    // --- the tree: root's children and the parents of the windows we know
    struct TopLevel {
        WindowId window = kNoWindow;
        Box box;
        bool mapped = false;
    };
    void loadTopLevels(const std::vector<TopLevel>& bottomToTop);
    // Created on, or reparented to, the root: on top of its siblings.
    void topLevelAdded(WindowId window, Box box, bool mapped);
    // `above` is the sibling it now sits on, kNoWindow for the bottom.
    void topLevelConfigured(WindowId window, Box box, WindowId above);
    // Its box as a reply gave it, without restacking.
    void topLevelPlaced(WindowId window, Box box);
    void topLevelCirculated(WindowId window, bool toTop);
    void topLevelMapped(WindowId window, bool mapped);
    // Destroyed, or reparented away from the root.
    void topLevelRemoved(WindowId window);
    void parentIs(WindowId window, WindowId parent);
    // A window whose parent we have not learnt yet, on the way from `window`
    // up to the root (kNoWindow when the chain is complete).
    WindowId unknownAncestor(WindowId window) const;

    // --- the window manager's lists
    void setClientList(const std::vector<WindowId>& clients);
    void setStackingList(std::optional<std::vector<WindowId>> bottomToTop);
    void setActive(WindowId window) { active_ = window; }
    // The name on the window manager's check window; empty when none says it.
    void setWindowManagerName(std::string name) { windowManagerName_ = std::move(name); }

    // --- facts about one client (ignored for windows that are not clients)
    void clientMapped(WindowId window, bool mapped);
    void clientDestroyed(WindowId window);
    void setExtents(WindowId window, Extents extents);
    void setShadow(WindowId window, Extents shadow);
    // Where the client's own box is now, in root coordinates (the border
    // included), as the server answered; kept as its place in its top level,
    // which moves with the top level.
    void clientPlaced(WindowId window, Box inRoot);
    void setOwner(WindowId window, WindowOwner owner);
    void setNetName(WindowId window, std::optional<std::string> name);
    void setWmName(WindowId window, std::optional<std::string> name);

    // --- reading
    const Client* client(WindowId window) const;
    bool isTopLevel(WindowId window) const { return topAt_.count(window) != 0; }
    bool alive(WindowId window, std::uint32_t generation) const override;
    std::uint32_t generation(WindowId window) const override;
    std::optional<WindowId> active() const override;
    std::vector<WindowId> clientsBottomToTop() const override;
    // Listed in _NET_CLIENT_LIST, in its order.
    std::vector<WindowId> clients() const override { return clientList_; }
    const WindowOwner* owner(WindowId window) const override;
    // The frame with the manager's decorations: the client's own box widened
    // by its frame extents and narrowed by its own shadow, where the box and
    // either of them are known; else the top level that holds the client. (A
    // frame window may hold more than the decorations it shows: metacity's
    // and marco's hold invisible resize borders; a GTK window that draws its
    // own decorations holds its shadow, tens of pixels wide.)
    std::optional<Box> frame(WindowId window) const override;
    bool viewable(WindowId window) const;
    // The topmost viewable client whose frame holds the point.
    std::optional<WindowId> clientAt(double x, double y) const override;
    // _NET_WM_NAME, else WM_NAME; none before either is read or when neither is set.
    std::optional<std::string> title(WindowId window) const override;
    const std::vector<WindowId>& clientList() const { return clientList_; }
    bool hasStackingList() const { return stacking_.has_value(); }
    const std::string& windowManagerName() const { return windowManagerName_; }
    // The root's child that holds the window (its frame under a reparenting
    // window manager, else itself); kNoWindow while the way up is unknown.
    WindowId topLevelOf(WindowId window) const;

private:
    std::size_t topIndex(WindowId window) const;
    void insertTopLevel(std::size_t at, const TopLevel& level);
    void reindexFrom(std::size_t from);
    void endLife(WindowId window);

    WindowId root_;
    std::vector<TopLevel> tops_;                       // bottom to top
    std::unordered_map<WindowId, std::size_t> topAt_;  // index into tops_
    std::unordered_map<WindowId, WindowId> parent_;
    std::unordered_map<WindowId, Client> clients_;
    std::unordered_map<WindowId, std::uint32_t> generations_;  // survives deaths
    std::vector<WindowId> clientList_;
    std::optional<std::vector<WindowId>> stacking_;
    WindowId active_ = kNoWindow;
    std::string windowManagerName_;
    // Clients destroyed and not created again: a list read before the manager
    // heard of the destruction must not bring them back.
    std::unordered_set<WindowId> destroyed_;
};

}  // namespace winhop::linux_host
