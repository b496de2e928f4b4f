#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/common/window_table.h"

namespace winhop::linux_host {

// What the host knows of a browser's window, for the tab source to find the
// window among the browser's own: the window, its frame and its title.
struct TabWindow {
    WindowId window = kNoWindow;
    std::optional<Box> frame;
    std::string title;  // UTF-8
};

// Where a tab source keeps a tab: a slot, in one of its lives. A slot given
// to another tab later has another generation, so that a handle on a tab
// long gone never names the tab in its slot now. Generations keep 24 bits
// (kGenerationMask), as element keys do.
struct TabSlot {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(const TabSlot&, const TabSlot&) = default;
};

// A tab in its slot, kept there as long as any copy of `hold` lives.
struct HeldTab {
    TabSlot slot;
    std::shared_ptr<const void> hold;
};

// The browsers' tabs as a Linux host's accessibility emulation asks for them
// (the AT-SPI tab cache on the desktop, a fake in tests). Every answer comes
// from what the source already knows and select() only sends: nothing here
// waits, so all of it may be used while a key is held.
class TabSource {
public:
    virtual ~TabSource() = default;

    // Whether the process has a window with a browser tab strip.
    virtual bool hasTabStrip(Pid pid) const = 0;
    // The selected tab of the process's window; while it is held, the same
    // tab is always in the same slot.
    virtual std::optional<HeldTab> selectedTab(Pid pid, const TabWindow& window) = 0;

    // About the tab in a slot: none, false or nothing once the slot has
    // another generation.
    // The tab's box in screen pixels.
    virtual std::optional<Box> tabExtents(TabSlot slot) const = 0;
    // Still a tab of its browser: not closed, detached or quit.
    virtual bool alive(TabSlot slot) const = 0;
    // The browser's process, and the window the tab was found in.
    virtual std::optional<Pid> pid(TabSlot slot) const = 0;
    virtual WindowId window(TabSlot slot) const = 0;
    // Asks the browser to select the tab; returns at once.
    virtual void select(TabSlot slot) = 0;

    // The host saw the browser's window move or change size.
    virtual void windowMoved(Pid pid, const TabWindow& window) = 0;
};

}  // namespace winhop::linux_host
