#pragma once

#include <cstdint>
#include <optional>

namespace winhop::linux_host {

// What an element handle of a Linux host names. A window is a window of the
// host's window table in one life: an ID handed out again later names a new
// element, told apart by its generation. An application is known by its
// process ID, else by its group leader window, else by its class (an index
// into the host's table of class names). A browser window's tab strip is
// named by its window, in that window's life; a tab by the slot its tab
// source keeps it in, in that slot's life (TabSlot).
enum class ElementKind : std::uint8_t {
    SystemWide = 1,
    Window = 2,
    AppByPid = 3,
    AppByLeader = 4,
    AppByClass = 5,
    TabStrip = 6,
    Tab = 7,
};

struct ElementRef {
    ElementKind kind = ElementKind::SystemWide;
    std::uint32_t id = 0;
    std::uint32_t generation = 0;  // windows, strips and tabs only; 24 bits kept
    friend bool operator==(const ElementRef&, const ElementRef&) = default;
};

// The key of a handle: equal exactly for the same element.
std::uint64_t elementKey(const ElementRef& ref);
std::optional<ElementRef> elementFromKey(std::uint64_t key);

inline constexpr std::uint32_t kGenerationMask = 0xFFFFFF;

}  // namespace winhop::linux_host
