// Whether another client holds a key chord: a passive grab of it on the root
// window is refused (BadAccess) exactly when someone else grabbed it first.
//
//   key_held [xi2] KEYCODE MODIFIERS   exit 0 when held, 1 when free, 2 on a bad call
//
// KEYCODE is an X keycode (11 for "2" on a pc105 keyboard), MODIFIERS an X
// modifier mask (0x40 for Mod4, where Super is). With xi2 the grab tried is
// an XInput 2 one on the master keyboards, as mutter holds its keys: a core
// grab is never refused by those. What it grabs it lets go of at once, and it
// holds the server meanwhile: a client grabbing the same chord at that moment
// would be refused and, like most programs, never ask again.
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool coreHeld(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t code, std::uint16_t modifiers) {
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 0, root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool held = error && error->error_code == XCB_ACCESS;
    if (!error) xcb_ungrab_key(c, code, root, modifiers);
    std::free(error);
    return held;
}

bool xi2Held(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t code, std::uint32_t modifiers) {
    std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr));
    const std::uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    auto* reply = xcb_input_xi_passive_grab_device_reply(
        c,
        xcb_input_xi_passive_grab_device(c, XCB_CURRENT_TIME, root, XCB_NONE, code,
                                         XCB_INPUT_DEVICE_ALL_MASTER, 1, 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                         XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0,
                                         &mask, &modifiers),
        nullptr);
    // The reply lists the modifier states it could not grab.
    const bool held = reply && reply->num_modifiers != 0;
    if (reply && !held)
        xcb_input_xi_passive_ungrab_device(c, root, code, XCB_INPUT_DEVICE_ALL_MASTER, 1,
                                           XCB_INPUT_GRAB_TYPE_KEYCODE, &modifiers);
    std::free(reply);
    return held;
}

}  // namespace

int main(int argc, char** argv) {
    const bool xi2 = argc == 4 && std::strcmp(argv[1], "xi2") == 0;
    if (argc != 3 && !xi2) return 2;
    const auto code = static_cast<xcb_keycode_t>(std::strtoul(argv[argc - 2], nullptr, 0));
    const auto modifiers = static_cast<std::uint16_t>(std::strtoul(argv[argc - 1], nullptr, 0));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_grab_server(c);
    const bool held = xi2 ? xi2Held(c, root, code, modifiers) : coreHeld(c, root, code, modifiers);
    xcb_ungrab_server(c);
    xcb_flush(c);
    xcb_disconnect(c);
    return held ? 0 : 1;
}
