/*
 * Answers the host's questions about a tab by its slot. selectedTab() puts what the cache finds
 * into a slot, and the later calls look the slot up and use the TabRef kept there. When the lookup
 * finds nothing the answer is empty, false or kNoWindow, and select() does nothing.
 */
#include "platform/linux/common/atspi/atspi_tab_source.h"

namespace winhop::linux_host::atspi {
namespace {

FrameHint hintFor(const TabWindow& window) { return {window.window, window.frame, window.title}; }

}  // namespace

std::optional<HeldTab> AtspiTabSource::selectedTab(Pid pid, const TabWindow& window) {
    auto ref = cache_.selectedTab(pid, hintFor(window));
    if (!ref) return std::nullopt;
    // The pid is stored beside the ref, so pid() answers from the slot without the cache.
    return slots_.hold(Tab{std::move(*ref), pid});
}

std::optional<Box> AtspiTabSource::tabExtents(TabSlot slot) const {
    const Tab* tab = slots_.find(slot);
    return tab ? cache_.tabExtents(tab->ref) : std::nullopt;
}

bool AtspiTabSource::alive(TabSlot slot) const {
    const Tab* tab = slots_.find(slot);
    return tab && cache_.alive(tab->ref);
}

std::optional<Pid> AtspiTabSource::pid(TabSlot slot) const {
    const Tab* tab = slots_.find(slot);
    if (!tab) return std::nullopt;
    return tab->pid;
}

WindowId AtspiTabSource::window(TabSlot slot) const {
    const Tab* tab = slots_.find(slot);
    return tab ? tab->ref.window : kNoWindow;
}

void AtspiTabSource::select(TabSlot slot) {
    if (const Tab* tab = slots_.find(slot)) cache_.select(tab->ref);
}

void AtspiTabSource::windowMoved(Pid pid, const TabWindow& window) {
    cache_.frameMoved(pid, hintFor(window));
}

}  // namespace winhop::linux_host::atspi
