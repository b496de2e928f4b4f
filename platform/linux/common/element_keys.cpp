/*
 * Packs an element reference into 64 bits and back: the kind in the top 8, the generation in the
 * next 24 and the id in the low 32.
 */
#include "platform/linux/common/element_keys.h"

namespace winhop::linux_host {

std::uint64_t elementKey(const ElementRef& ref) {
    const bool lives = ref.kind == ElementKind::Window || ref.kind == ElementKind::TabStrip ||
                       ref.kind == ElementKind::Tab;
    // Zero for the kinds without lives, or a stray generation would give one application two keys.
    const std::uint32_t generation = lives ? ref.generation : 0;
    // A Window (2) of generation 1 with id 5 gives 0x0200000100000005.
    return (std::uint64_t{static_cast<std::uint8_t>(ref.kind)} << 56) |
           (std::uint64_t{generation & kGenerationMask} << 32) | ref.id;
}

std::optional<ElementRef> elementFromKey(std::uint64_t key) {
    const auto kind = static_cast<std::uint8_t>(key >> 56);
    // Kinds begin at 1, so a key of 0 is refused.
    if (kind < static_cast<std::uint8_t>(ElementKind::SystemWide) ||
        kind > static_cast<std::uint8_t>(ElementKind::Tab))
        return std::nullopt;
    ElementRef ref;
    ref.kind = static_cast<ElementKind>(kind);
    ref.generation = static_cast<std::uint32_t>(key >> 32) & kGenerationMask;
    ref.id = static_cast<std::uint32_t>(key);
    return ref;
}

}  // namespace winhop::linux_host
