#pragma once

#include "platform/linux/common/atspi/tab_cache.h"
#include "platform/linux/common/tab_slots.h"
#include "platform/linux/common/tab_source.h"

namespace winhop::linux_host::atspi {

// The AT-SPI tab cache as the tab source of a Linux host: each tab handed
// out waits in a slot, with the TabRef that has the cache follow it, until
// the host lets go of it. Asks the bus nothing but select()'s action.
class AtspiTabSource : public TabSource {
public:
    explicit AtspiTabSource(TabCache& cache) : cache_(cache) {}

    bool hasTabStrip(Pid pid) const override { return cache_.hasTabStrip(pid); }
    std::optional<HeldTab> selectedTab(Pid pid, const TabWindow& window) override;
    std::optional<Box> tabExtents(TabSlot slot) const override;
    bool alive(TabSlot slot) const override;
    std::optional<Pid> pid(TabSlot slot) const override;
    WindowId window(TabSlot slot) const override;
    void select(TabSlot slot) override;
    void windowMoved(Pid pid, const TabWindow& window) override;

    // Tabs in a slot now (a test sees that let-go handles free theirs).
    std::size_t heldTabs() const { return slots_.held(); }

private:
    struct Tab {
        TabRef ref;
        Pid pid = 0;
        friend bool operator==(const Tab& a, const Tab& b) { return a.ref == b.ref; }
    };

    TabCache& cache_;
    TabSlots<Tab> slots_;
};

}  // namespace winhop::linux_host::atspi
