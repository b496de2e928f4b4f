// Whether another client holds a key chord: a passive grab of it on the root
// window is refused (BadAccess) exactly when someone else grabbed it first.
//
//   key_held KEYCODE MODIFIERS   exit 0 when held, 1 when free, 2 on a bad call
//
// KEYCODE is an X keycode (11 for "2" on a pc105 keyboard), MODIFIERS an X
// modifier mask (0x40 for Mod4, where Super is). What it grabs it lets go of
// at once, and it holds the server meanwhile: a client grabbing the same chord
// at that moment would be refused and, like most programs, never ask again.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const auto code = static_cast<xcb_keycode_t>(std::strtoul(argv[1], nullptr, 0));
    const auto modifiers = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 0));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_grab_server(c);
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 0, root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool held = error && error->error_code == XCB_ACCESS;
    if (!error) xcb_ungrab_key(c, code, root, modifiers);
    std::free(error);
    xcb_ungrab_server(c);
    xcb_flush(c);
    xcb_disconnect(c);
    return held ? 0 : 1;
}
