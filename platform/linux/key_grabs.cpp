/*
 * Keeps the passive key grabs on the root window in step with the server's keyboard mapping.
 * readKeyboard takes a snapshot of the modifier and keysym tables; KeyGrabs::grab turns that
 * snapshot and a type modifier into wanted pairs of keycode and state, lets go of held pairs no
 * longer wanted and asks for the missing ones. held_ lists the pairs the server granted, so a
 * refused pair is asked for again at the next call.
 */
#include "platform/linux/key_grabs.h"

#include <algorithm>

#include "platform/linux/keycode_map.h"

namespace winhop::linux_host {

std::optional<XKeyboard> readKeyboard(XConnection& x) {
    xcb_connection_t* c = x.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    XKeyboard keyboard;
    keyboard.minKeycode = setup->min_keycode;
    keyboard.maxKeycode = setup->max_keycode;
    // Both ends count: 8 to 255 gives 248. X keycodes start at 8, so the count fits the request's
    // one byte.
    const int count = keyboard.maxKeycode - keyboard.minKeycode + 1;

    auto modifierCookie = xcb_get_modifier_mapping(c);
    auto keysymCookie = xcb_get_keyboard_mapping(c, keyboard.minKeycode, static_cast<std::uint8_t>(count));
    XPtr<xcb_get_modifier_mapping_reply_t> modifiers(xcb_get_modifier_mapping_reply(c, modifierCookie, nullptr));
    XPtr<xcb_get_keyboard_mapping_reply_t> keysyms(xcb_get_keyboard_mapping_reply(c, keysymCookie, nullptr));
    if (!modifiers || !keysyms) return std::nullopt;

    ModifierKeycodes mapping;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    for (int m = 0; m < 8; ++m) {
        for (int k = 0; k < perModifier; ++k) {
            // The reply is one flat table of eight rows: with 4 keycodes per modifier, row 2 is
            // codes[8] to codes[11]. Zero fills unused places.
            const xcb_keycode_t code = codes[m * perModifier + k];
            if (code == 0) continue;
            mapping[static_cast<std::size_t>(m)].push_back(code);
            keyboard.modifierKeycodes.push_back(code);
        }
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keysyms.get());
    const int perKeycode = keysyms->keysyms_per_keycode;
    const int symCount = xcb_get_keyboard_mapping_keysyms_length(keysyms.get());
    const std::uint8_t first = keyboard.minKeycode;
    keyboard.modifiers = modifiersFromMapping(mapping, [&](std::uint8_t keycode) {
        std::vector<std::uint32_t> out;
        // With first 8 and 7 keysyms per keycode, keycode 38 starts at 210. A keycode below first
        // gives a negative start and so an empty list.
        const int start = (keycode - first) * perKeycode;
        for (int i = start; i >= 0 && i < start + perKeycode && i < symCount; ++i)
            if (syms[i]) out.push_back(syms[i]);
        return out;
    });
    return keyboard;
}

KeyGrabs::Result KeyGrabs::grab(std::uint16_t typeModifier, const XKeyboard& keyboard) {
    std::set<Grab> wanted;
    const std::vector<std::uint16_t> states = grabStates(typeModifier, keyboard.modifiers);
    const auto& modifierKeys = keyboard.modifierKeycodes;
    // Counts in int because a uint8_t would wrap from 255 to 0 and never pass maxKeycode. With no
    // states, wanted stays empty and the loop below lets every held grab go.
    for (int code = keyboard.minKeycode; code <= keyboard.maxKeycode && !states.empty(); ++code) {
        const auto keycode = static_cast<std::uint8_t>(code);
        if (!virtualKeyForXKeycode(keycode)) continue;
        if (std::find(modifierKeys.begin(), modifierKeys.end(), keycode) != modifierKeys.end()) continue;
        for (std::uint16_t state : states) wanted.insert({keycode, state});
    }
    for (auto it = held_.begin(); it != held_.end();) {
        if (wanted.count(*it)) {
            ++it;
            continue;
        }
        xcb_ungrab_key(x_.get(), it->first, x_.root(), it->second);
        it = held_.erase(it);
    }
    std::vector<std::pair<Grab, xcb_void_cookie_t>> asked;
    for (const Grab& g : wanted) {
        if (held_.count(g)) continue;
        // The pair holds the keycode first, the request takes the modifiers first. The pointer
        // runs on while the keyboard freezes at a grabbed key.
        asked.push_back({g, xcb_grab_key_checked(x_.get(), 0, x_.root(), g.second, g.first,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC)});
    }
    // All requests go out before the first answer is awaited: one round trip.
    Result result;
    for (const auto& [g, cookie] : asked) {
        if (x_.failed(cookie))
            ++result.refused;  // someone else holds it: theirs
        else
            held_.insert(g);
    }
    // Counts every grab now held, those of earlier calls included, while refused counts this
    // call's requests alone.
    result.made = held_.size();
    xcb_flush(x_.get());
    return result;
}

void KeyGrabs::release() {
    held_.clear();
    xcb_ungrab_key(x_.get(), XCB_GRAB_ANY, x_.root(), XCB_MOD_MASK_ANY);
    xcb_flush(x_.get());
}

}  // namespace winhop::linux_host
