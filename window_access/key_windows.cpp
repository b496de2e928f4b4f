/*
 * Keeps two maps in step: key string to element, and element key back to the strings bound to it.
 * Changes go through store and remove, which update both, so lookups work in either direction
 * without walking every binding. A store begins with a remove, so a rebound key leaves no stale
 * entry under its former element.
 */
#include "window_access/key_windows.h"

#include <algorithm>

namespace winhop {

const Element* KeyWindows::find(std::u16string_view key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &it->second;
}

std::optional<std::u16string> KeyWindows::keyFor(const Element& element) const {
    if (!element) return std::nullopt;
    auto it = keyOfElement_.find(element.key());
    if (it == keyOfElement_.end() || it->second.empty()) return std::nullopt;
    // Several keys can only share an element between a store and the pruning
    // that follows it; the first in key order answers, as a walk would.
    return *std::min_element(it->second.begin(), it->second.end());
}

bool KeyWindows::anyKeyBeginsWith(std::u16string_view text) const {
    if (text.empty()) return false;
    auto it = byKey_.lower_bound(text);
    // The first key not less than the text is enough: with "ab" and "b" bound, "a" lands on "ab"
    // and matches, while "aa" also lands there and fails.
    return it != byKey_.end() && std::u16string_view(it->first).substr(0, text.size()) == text;
}

void KeyWindows::store(std::u16string_view key, Element element) {
    // Runs before the none check, so storing a none element leaves the key unbound.
    remove(key);
    if (!element) return;
    // Must precede the move below, which gives the element away.
    keyOfElement_[element.key()].emplace_back(key);
    byKey_.emplace(std::u16string(key), std::move(element));
}

void KeyWindows::remove(std::u16string_view key) {
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return;
    auto index = keyOfElement_.find(it->second.key());
    if (index != keyOfElement_.end()) {
        auto& keys = index->second;
        keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
        if (keys.empty()) keyOfElement_.erase(index);
    }
    // Comes last because the index lookup above reads the element through this entry.
    byKey_.erase(it);
}

std::vector<std::u16string> KeyWindows::keys() const {
    std::vector<std::u16string> snapshot;
    snapshot.reserve(byKey_.size());
    for (const auto& [key, element] : byKey_) snapshot.push_back(key);
    return snapshot;
}

}  // namespace winhop
