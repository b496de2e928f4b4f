// A program that holds keys the way other programs on a desktop do, for the
// tests of what winhop leaves alone. It prints "grabbed" or "refused" once
// the server has answered, then one line "key KEYCODE" per key press it gets.
//
//   key_holder chord KEYCODE MODS   a core passive grab of the key with those
//                                   modifiers, in every lock state (as hotkey
//                                   tools and window managers make)
//   key_holder xi2 KEYCODE          an XInput 2 passive grab of the key pressed
//                                   with no modifier (as GNOME's mutter grabs
//                                   its overlay key)
//   key_holder keyboard             an active grab of the whole keyboard (as a
//                                   screen locker holds it)
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Caps Lock and Num Lock (Mod2) in all four states.
constexpr std::uint16_t kLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

bool grabChord(xcb_connection_t* c, xcb_window_t root, std::uint8_t keycode, std::uint16_t mods) {
    bool ok = true;
    for (std::uint16_t locks : kLocks) {
        auto* error = xcb_request_check(c, xcb_grab_key_checked(c, 1, root, mods | locks, keycode,
                                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) ok = false;
        std::free(error);
    }
    return ok;
}

bool grabXi2(xcb_connection_t* c, xcb_window_t root, std::uint8_t keycode) {
    auto* version = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    if (!version) return false;
    std::free(version);
    const std::uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    std::uint32_t modifiers[4];
    for (int i = 0; i < 4; ++i) modifiers[i] = kLocks[i];
    auto* reply = xcb_input_xi_passive_grab_device_reply(
        c,
        xcb_input_xi_passive_grab_device(c, XCB_CURRENT_TIME, root, XCB_NONE, keycode, 3 /* core keyboard */, 4, 1,
                                         XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                         XCB_INPUT_GRAB_MODE_22_ASYNC, 1, &mask, modifiers),
        nullptr);
    if (!reply) return false;
    const bool ok = reply->num_modifiers == 0;  // the modifier states that failed
    std::free(reply);
    return ok;
}

bool grabKeyboard(xcb_connection_t* c, xcb_window_t root) {
    auto* reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "chord" && argc == 4) || (mode == "xi2" && argc == 3) || (mode == "keyboard" && argc == 2))) {
        std::fprintf(stderr, "usage: key_holder chord KEYCODE MODS | xi2 KEYCODE | keyboard\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool ok = false;
    if (mode == "chord")
        ok = grabChord(c, root, static_cast<std::uint8_t>(std::atoi(argv[2])),
                       static_cast<std::uint16_t>(std::strtoul(argv[3], nullptr, 0)));
    else if (mode == "xi2")
        ok = grabXi2(c, root, static_cast<std::uint8_t>(std::atoi(argv[2])));
    else
        ok = grabKeyboard(c, root);
    std::printf("%s\n", ok ? "grabbed" : "refused");
    std::fflush(stdout);

    const std::uint8_t xinput = xcb_get_extension_data(c, &xcb_input_id)->major_opcode;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            std::printf("key %u\n", reinterpret_cast<xcb_key_press_event_t*>(event)->detail);
        } else if (type == XCB_GE_GENERIC) {
            auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (generic->extension == xinput && generic->event_type == XCB_INPUT_KEY_PRESS)
                std::printf("key %u\n", reinterpret_cast<xcb_input_key_press_event_t*>(event)->detail);
        }
        std::fflush(stdout);
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
