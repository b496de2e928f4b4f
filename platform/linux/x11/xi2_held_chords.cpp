/*
 * Two passes over the keycodes find the chords that other clients hold. The first sends one grab
 * request per key; the second takes the replies in the same order, sorts each key's states into
 * refused and obtained, and gives the obtained ones back. cookies[i] belongs to keycodes[i], which
 * is what ties the passes together.
 */
#include "platform/linux/x11/xi2_held_chords.h"

#include <xcb/xinput.h>

namespace winhop::linux_host {

std::set<Chord> xi2HeldChords(XConnection& x, xcb_window_t window,
                              const std::vector<std::uint8_t>& keycodes,
                              const std::vector<std::uint16_t>& states) {
    std::set<Chord> held;
    const xcb_query_extension_reply_t* extension = x.extension(xcb_input_id);
    if (!extension || !extension->present || keycodes.empty() || states.empty()) return held;
    xcb_connection_t* c = x.get();
    // XInput 2 carries modifier sets as 32-bit values, so the 16-bit states are widened once and
    // the same array serves each request.
    const std::vector<std::uint32_t> modifiers(states.begin(), states.end());
    const std::uint32_t mask =
        XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    // One request per key, every state in it: the reply lists the states
    // that could not be grabbed. All are sent before the first is awaited.
    std::vector<xcb_input_xi_passive_grab_device_cookie_t> cookies;
    cookies.reserve(keycodes.size());
    for (std::uint8_t keycode : keycodes)
        cookies.push_back(xcb_input_xi_passive_grab_device(
            c, XCB_CURRENT_TIME, window, XCB_NONE, keycode, XCB_INPUT_DEVICE_ALL_MASTER,
            static_cast<std::uint16_t>(modifiers.size()), 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
            XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &mask,
            modifiers.data()));
    for (std::size_t i = 0; i < keycodes.size(); ++i) {
        const auto reply = x.wait(xcb_input_xi_passive_grab_device_reply, cookies[i]);
        // A failed request grabbed nothing: nothing to let go of, nothing learnt.
        if (!reply) continue;
        std::set<std::uint32_t> refused;
        const auto* info = xcb_input_xi_passive_grab_device_modifiers(reply.get());
        for (int k = 0; k < reply->num_modifiers; ++k) refused.insert(info[k].modifiers);
        std::vector<std::uint32_t> ours;
        // With states {0, 4} and a reply listing only 4, chord (key, 4) goes into held and 0 into
        // ours, so only state 0 is ungrabbed below.
        for (std::uint32_t state : modifiers) {
            if (refused.count(state))
                held.insert({keycodes[i], static_cast<std::uint16_t>(state)});
            else
                ours.push_back(state);
        }
        if (!ours.empty())
            xcb_input_xi_passive_ungrab_device(c, window, keycodes[i], XCB_INPUT_DEVICE_ALL_MASTER,
                                               static_cast<std::uint16_t>(ours.size()),
                                               XCB_INPUT_GRAB_TYPE_KEYCODE, ours.data());
    }
    // No reply is awaited for the ungrabs, so without a flush they could stay in xcb's buffer
    // while our grabs keep taking keys.
    xcb_flush(c);
    return held;
}

}  // namespace winhop::linux_host
