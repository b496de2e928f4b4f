/*
 * Compiles an XKB keymap from rule names, looks up keys in it by keysym name, and tracks which
 * modifiers and group are in effect as keys go down and up. Lookups read the keymap alone and
 * never touch the state. Presses, releases and group changes alter the one xkb_state, so each
 * result depends on the calls before it. Callers deal in evdev codes; the offset is added or taken
 * off here.
 */
#include "tests/sway/input_keymap.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace winhop::sway_tests {
namespace {

// XKB numbers keys as the X server does: the evdev code plus 8.
constexpr std::uint32_t kEvdevOffset = 8;

}  // namespace

std::optional<InputKeymap> InputKeymap::create(const KeymapNames& names) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return std::nullopt;
    const xkb_rule_names rmlvo{names.rules.c_str(), names.model.c_str(), names.layout.c_str(),
                               names.variant.c_str(), names.options.c_str()};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap ? xkb_state_new(keymap) : nullptr;
    // A null state covers both failures, a keymap that did not compile and a state that could not
    // be made; xkb_keymap_unref accepts null.
    if (!state) {
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        return std::nullopt;
    }
    return InputKeymap(context, keymap, state);
}

InputKeymap::InputKeymap(xkb_context* context, xkb_keymap* keymap, xkb_state* state)
    : context_(context), keymap_(keymap), state_(state) {}

// Nulls the source's pointers, so its destructor drops no reference that now belongs to this
// object.
InputKeymap::InputKeymap(InputKeymap&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)),
      keymap_(std::exchange(other.keymap_, nullptr)),
      state_(std::exchange(other.state_, nullptr)) {}

InputKeymap::~InputKeymap() {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

std::string InputKeymap::text() const {
    // xkbcommon hands over a malloc'd string, which the caller must free.
    std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
    return text ? std::string(text.get()) : std::string();
}

std::uint32_t InputKeymap::layoutCount() const { return xkb_keymap_num_layouts(keymap_); }

std::optional<std::uint32_t> InputKeymap::keyFor(const std::string& keysymName) const {
    xkb_keysym_t wanted = xkb_keysym_from_name(keysymName.c_str(), XKB_KEYSYM_NO_FLAGS);
    // Only after the exact spelling fails, so "a" and "A" stay distinct while "super_l" still
    // finds Super_L.
    if (wanted == XKB_KEY_NoSymbol)
        wanted = xkb_keysym_from_name(keysymName.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (wanted == XKB_KEY_NoSymbol) return std::nullopt;
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap_);
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_);
    // Group, then level, then key: the unshifted key of the first layout wins
    // over a shifted one ("less" is the pc105 key left of Z, not Shift+comma).
    for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts(keymap_); ++layout) {
        xkb_level_index_t levels = 0;
        // Keys differ in their number of levels; the largest bounds the search below, and keys
        // with fewer are skipped there.
        for (xkb_keycode_t key = first; key <= last; ++key)
            levels = std::max(levels, xkb_keymap_num_levels_for_key(keymap_, key, layout));
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            // Starting no lower than 8 keeps the subtraction from wrapping below zero. With a us
            // layout, "A" is found at level 1 on keycode 38, giving 30.
            for (xkb_keycode_t key = std::max(first, kEvdevOffset); key <= last; ++key) {
                if (level >= xkb_keymap_num_levels_for_key(keymap_, key, layout)) continue;
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap_, key, layout, level, &syms);
                for (int i = 0; i < count; ++i)
                    if (syms[i] == wanted) return key - kEvdevOffset;
            }
        }
    }
    return std::nullopt;
}

ModifierState InputKeymap::press(std::uint32_t evdevCode) {
    xkb_state_update_key(state_, evdevCode + kEvdevOffset, XKB_KEY_DOWN);
    return state();
}

ModifierState InputKeymap::release(std::uint32_t evdevCode) {
    xkb_state_update_key(state_, evdevCode + kEvdevOffset, XKB_KEY_UP);
    return state();
}

ModifierState InputKeymap::lockGroup(std::uint32_t group) {
    const ModifierState now = state();
    // The mask call replaces the whole state, so the current modifiers are passed back in; zeros
    // here would drop a held Shift.
    xkb_state_update_mask(state_, now.depressed, now.latched, now.locked, 0, 0, group);
    return state();
}

ModifierState InputKeymap::state() const {
    return {xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE)};
}

}  // namespace winhop::sway_tests
