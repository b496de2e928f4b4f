#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "window_access/element.h"

namespace winhop {

// The dictionary from key string to window element. Keys are kept in order so
// that "does any key begin with this text" is answered without walking them
// all, and each element's key is indexed so that finding an element's key
// string does not walk them either. Every key owns its own copy of the text.
class KeyWindows {
public:
    explicit KeyWindows(std::size_t capacity = 44) { keyOfElement_.reserve(capacity); }

    const Element* find(std::u16string_view key) const;
    // The key string bound to an element equal to `element`, if any.
    std::optional<std::u16string> keyFor(const Element& element) const;
    // True when some key begins with `text` (a key equal to it counts); an
    // empty text begins no key.
    bool anyKeyBeginsWith(std::u16string_view text) const;

    void store(std::u16string_view key, Element element);  // replaces a previous element
    void remove(std::u16string_view key);

    std::vector<std::u16string> keys() const;  // a snapshot, in key order
    const std::map<std::u16string, Element, std::less<>>& entries() const { return byKey_; }
    std::size_t size() const { return byKey_.size(); }
    bool empty() const { return byKey_.empty(); }

private:
    std::map<std::u16string, Element, std::less<>> byKey_;
    // Element key -> key strings bound to it. After every bind that is given an
    // element there is at most one; the list only matters for the rare moment
    // between a store and the next pruning.
    std::unordered_map<std::uint64_t, std::vector<std::u16string>> keyOfElement_;
};

}  // namespace winhop
