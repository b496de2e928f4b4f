#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace winhop {

// A handle on one interface element of another application (or the system-wide
// element). Copying shares the reference; the last copy to go gives it up. Two
// handles are equal when they name the same interface element, even when the
// host handed them out separately. An empty handle stands for "none".
class Element {
public:
    // What a host hands out for one obtained reference. The key names the
    // interface element: the host gives equal keys to handles of one element and
    // different keys to different elements. A host that counts live references
    // does it in the destructor of its own subclass.
    class Identity {
    public:
        explicit Identity(std::uint64_t key) : key_(key) {}
        virtual ~Identity() = default;
        Identity(const Identity&) = delete;
        Identity& operator=(const Identity&) = delete;
        std::uint64_t key() const { return key_; }

    private:
        std::uint64_t key_;
    };

    Element() = default;
    explicit Element(std::shared_ptr<const Identity> identity) : identity_(std::move(identity)) {}

    explicit operator bool() const { return identity_ != nullptr; }
    bool empty() const { return identity_ == nullptr; }

    // Only meaningful on a non-empty handle; hosts use it to find their element.
    std::uint64_t key() const { return identity_ ? identity_->key() : 0; }

    void reset() { identity_.reset(); }

    friend bool operator==(const Element& a, const Element& b) {
        if (!a.identity_ || !b.identity_) return a.identity_ == b.identity_;
        return a.identity_->key() == b.identity_->key();
    }

private:
    std::shared_ptr<const Identity> identity_;
};

struct ElementHash {
    std::size_t operator()(const Element& e) const { return std::hash<std::uint64_t>{}(e.key()); }
};

}  // namespace winhop
