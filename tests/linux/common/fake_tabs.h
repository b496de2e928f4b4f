/*
 * Stands in for the desktop and for the browsers in tests that need neither a display server nor a
 * bus. Tests edit the public maps directly, and the overridden methods answer from them, so a
 * change is seen at the next call. Windows are told apart by ID and generation, tabs by name
 * through a table of held slots. Actions are not carried out but written down as lines of text,
 * which tests compare with what they expect.
 */
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/common/tab_slots.h"
#include "platform/linux/common/tab_source.h"
#include "platform/linux/common/window_table.h"

namespace winhop::test {

using linux_host::Box;
using linux_host::WindowId;

// A desktop's windows as a host's mirror would hold them: no server.
class FakeWindowTable : public linux_host::WindowTable {
public:
    struct Window {
        linux_host::WindowOwner owner;
        Box frame;
        std::string title;
        std::uint32_t generation = 0;
        bool alive = true;
    };
    std::map<WindowId, Window> windows;
    std::optional<WindowId> focused;

    // The generation is left alone, so an ID that was closed and is added again keeps the raised
    // one. After one close() it is 1, and alive(id, 0) stays false for whoever remembers the first
    // window.
    void add(WindowId id, Pid pid, Box frame, std::string title) {
        Window& w = windows[id];
        w.owner.pid = pid;
        w.frame = frame;
        w.title = std::move(title);
        w.alive = true;
    }
    // The entry stays in the map, marked as dead, because its generation must survive until the ID
    // is used again.
    void close(WindowId id) {
        windows[id].alive = false;
        ++windows[id].generation;
    }

    std::optional<WindowId> active() const override { return focused; }
    // There is no real stacking here: the order is that of the IDs, and the highest one counts as
    // the top.
    std::vector<WindowId> clientsBottomToTop() const override { return clients(); }
    std::vector<WindowId> clients() const override {
        std::vector<WindowId> out;
        for (const auto& [id, w] : windows)
            if (w.alive) out.push_back(id);
        return out;
    }
    const linux_host::WindowOwner* owner(WindowId id) const override {
        const Window* w = live(id);
        return w ? &w->owner : nullptr;
    }
    bool alive(WindowId id, std::uint32_t generation) const override {
        const Window* w = live(id);
        return w && w->generation == generation;
    }
    // Unlike the other lookups this one also answers for closed windows; an ID that was never
    // added gives 0.
    std::uint32_t generation(WindowId id) const override {
        auto it = windows.find(id);
        return it == windows.end() ? 0 : it->second.generation;
    }
    std::optional<Box> frame(WindowId id) const override {
        const Window* w = live(id);
        return w ? std::optional<Box>(w->frame) : std::nullopt;
    }
    // Where windows overlap, the lowest ID wins.
    std::optional<WindowId> clientAt(double x, double y) const override {
        for (const auto& [id, w] : windows)
            if (w.alive && w.frame.holds(x, y)) return id;
        return std::nullopt;
    }
    std::optional<std::string> title(WindowId id) const override {
        const Window* w = live(id);
        return w ? std::optional<std::string>(w->title) : std::nullopt;
    }

private:
    // The common gate of the lookups: unknown and closed windows both come out as nullptr, which
    // the callers turn into their own empty answer.
    const Window* live(WindowId id) const {
        auto it = windows.find(id);
        return it != windows.end() && it->second.alive ? &it->second : nullptr;
    }
};

class FakeWindowActions : public linux_host::WindowActions {
public:
    std::vector<std::string> done;
    bool canActivate() override { return true; }
    void raise(WindowId window) override { done.push_back("raise " + std::to_string(window)); }
    void activate(WindowId window) override { done.push_back("activate " + std::to_string(window)); }
    WindowId lastActivated() const override { return linux_host::kNoWindow; }
};

// Browsers' tabs by name: each process has a selected tab per window; a
// tab lives until it is closed.
class FakeTabSource : public linux_host::TabSource {
public:
    struct Tab {
        std::string name;
        Pid pid = 0;
        WindowId window = linux_host::kNoWindow;
        // Only the name counts, so a tab that turns up in another window still compares equal to
        // the held one.
        friend bool operator==(const Tab& a, const Tab& b) { return a.name == b.name; }
    };
    std::map<WindowId, std::string> selected;  // the window's selected tab
    // Erasing a name here is how a test closes a tab. Its slot may still be held, but alive()
    // turns false and tabExtents() empty at once.
    std::map<std::string, Box> boxes;          // the tabs that live, and their boxes
    std::vector<Pid> browsers;
    std::vector<std::string> told;             // select and windowMoved, in order

    bool hasTabStrip(Pid pid) const override {
        return std::find(browsers.begin(), browsers.end(), pid) != browsers.end();
    }
    std::optional<linux_host::HeldTab> selectedTab(Pid pid,
                                                   const linux_host::TabWindow& window) override {
        auto it = selected.find(window.window);
        // Three things are needed: the process is listed as a browser, the window has a selected
        // tab, and that tab still has a box. Only then is a slot taken.
        if (!hasTabStrip(pid) || it == selected.end() || !boxes.count(it->second)) return std::nullopt;
        return kept.hold({it->second, pid, window.window});
    }
    std::optional<Box> tabExtents(linux_host::TabSlot slot) const override {
        const Tab* tab = kept.find(slot);
        if (!tab || !boxes.count(tab->name)) return std::nullopt;
        return boxes.at(tab->name);
    }
    bool alive(linux_host::TabSlot slot) const override {
        const Tab* tab = kept.find(slot);
        return tab && boxes.count(tab->name);
    }
    // Answers from the slot alone, so a held tab keeps its pid and window even after it was
    // closed.
    std::optional<Pid> pid(linux_host::TabSlot slot) const override {
        const Tab* tab = kept.find(slot);
        return tab ? std::optional<Pid>(tab->pid) : std::nullopt;
    }
    WindowId window(linux_host::TabSlot slot) const override {
        const Tab* tab = kept.find(slot);
        return tab ? tab->window : linux_host::kNoWindow;
    }
    void select(linux_host::TabSlot slot) override {
        // A slot that is no longer held leaves no line, so a test can tell that nothing was
        // selected.
        if (const Tab* tab = kept.find(slot)) told.push_back("select " + tab->name);
    }
    void windowMoved(Pid pid, const linux_host::TabWindow& window) override {
        // A window without a frame is written with -1 as its x. For pid 100, window 1 at x = 10
        // the line reads "moved 100 1 10 Browser".
        told.push_back("moved " + std::to_string(pid) + " " + std::to_string(window.window) + " " +
                       std::to_string(window.frame ? window.frame->x : -1) + " " + window.title);
    }

    linux_host::TabSlots<Tab> kept;  // (not "slots": Qt takes that word)
};

}  // namespace winhop::test
