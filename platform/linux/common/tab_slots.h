#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/linux/common/element_keys.h"
#include "platform/linux/common/tab_source.h"

namespace winhop::linux_host {

// The slots a tab source keeps its tabs in: one slot per tab while any hold
// on it lives (the same tab, by T's ==, is always found in its slot), let go
// when the last hold goes, and given to the next tab with a new generation.
// The table dies with its owner; holds that outlive it let go of nothing.
template <typename T>
class TabSlots {
public:
    // The slot of a tab equal to `tab`, else a free one that takes it.
    HeldTab hold(const T& tab) {
        std::vector<Entry>& entries = *entries_;
        std::optional<std::uint32_t> free;
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (auto held = e.hold.lock()) {
                if (*e.tab == tab) return {{i, e.generation}, std::move(held)};
            } else if (!free) {
                free = i;
            }
        }
        const std::uint32_t index = free.value_or(static_cast<std::uint32_t>(entries.size()));
        if (!free) entries.emplace_back();
        Entry& e = entries[index];
        e.generation = (e.generation + 1) & kGenerationMask;
        e.tab = tab;
        std::weak_ptr<std::vector<Entry>> table = entries_;
        // Let go at once: the tab may carry what keeps its source busy.
        std::shared_ptr<const void> held(new int(0), [table, index](const int* p) {
            delete p;
            if (auto t = table.lock(); t && index < t->size()) (*t)[index].tab.reset();
        });
        e.hold = held;
        return {{index, e.generation}, std::move(held)};
    }

    // The tab in the slot while it has that generation and is held.
    const T* find(TabSlot slot) const {
        const std::vector<Entry>& entries = *entries_;
        if (slot.index >= entries.size()) return nullptr;
        const Entry& e = entries[slot.index];
        if (e.generation != slot.generation || !e.tab || e.hold.expired()) return nullptr;
        return &*e.tab;
    }
    T* find(TabSlot slot) {
        return const_cast<T*>(static_cast<const TabSlots&>(*this).find(slot));
    }

    // Slots holding a tab now.
    std::size_t held() const {
        std::size_t n = 0;
        for (const Entry& e : *entries_) n += e.hold.expired() ? 0 : 1;
        return n;
    }

private:
    struct Entry {
        std::optional<T> tab;
        std::uint32_t generation = 0;
        std::weak_ptr<const void> hold;
    };
    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
};

}  // namespace winhop::linux_host
