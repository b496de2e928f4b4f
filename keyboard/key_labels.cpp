/*
 * Gives each key code a short label for key strings and the overlay. A fixed table is searched
 * first; other keys go to the English layout, whose character is cut to Latin-1 and capitalised,
 * or replaced by the no-character label.
 */
#include "keyboard/key_labels.h"

#include <array>
#include <utility>

#include "keyboard/key_codes.h"

namespace winhop {
namespace {

struct SpecialKey {
    std::int64_t code;
    std::u16string_view label;
};

// Keep the count equal to the entries: a missing one would leave a zeroed entry, giving key code 0
// an empty label.
constexpr std::array<SpecialKey, 27> kSpecialKeys{{
    {vk::LeftArrow, u"\u2190"},  {vk::Home, u"\u2190"},
    {vk::RightArrow, u"\u2192"}, {vk::End, u"\u2192"},
    {vk::DownArrow, u"\u2193"},  {vk::PageDown, u"\u2193"},
    {vk::UpArrow, u"\u2191"},    {vk::PageUp, u"\u2191"},
    {vk::Return, u"\u21A9"},     {vk::KeypadEnter, u"\u21A9"},
    {vk::Tab, u"\u21E5"},        {vk::Space, u"_"},
    {vk::Delete, kDeleteLabel},  {vk::ForwardDelete, kDeleteLabel},
    {vk::Escape, kEscapeLabel},  {vk::F1, u"F1"},
    {vk::F2, u"F2"},             {vk::F3, u"F3"},
    {vk::F4, u"F4"},             {vk::F5, u"F5"},
    {vk::F6, u"F6"},             {vk::F7, u"F7"},
    {vk::F8, u"F8"},             {vk::F9, u"F9"},
    {vk::F10, u"F10"},           {vk::F11, u"F11"},
    {vk::F12, u"F12"},
}};

// The label keeps the low eight bits of the character, read as Latin-1, and a
// lower-case letter becomes its capital.
char16_t capitalised(char16_t unit) {
    const char16_t latin1 = unit & 0xFF;
    if (latin1 >= u'a' && latin1 <= u'z') return latin1 - 0x20;
    // 0xF7 is the division sign, which has no capital. 0xFF is left out because its capital lies
    // outside Latin-1; 0xE9 becomes 0xC9.
    if (latin1 >= 0xE0 && latin1 <= 0xFE && latin1 != 0xF7) return latin1 - 0x20;
    return latin1;
}

}  // namespace

std::u16string handleEventKeyCode(EnglishLayout& layout, std::int64_t keyCode) {
    for (const SpecialKey& key : kSpecialKeys)
        if (key.code == keyCode) return std::u16string(key.label);
    auto character = layout.characterForKey(static_cast<std::uint16_t>(keyCode & 0xFFFF));
    // A control character would show as nothing in the overlay.
    const char16_t low = character ? (*character & 0xFF) : 0;
    // The low byte is tested because only that byte reaches the label: U+0100 would come out as 0,
    // so it gives "?".
    if (!character || low < 0x20 || low == 0x7F) return std::u16string(kNoCharacterLabel);
    return std::u16string(1, capitalised(*character));
}

}  // namespace winhop
