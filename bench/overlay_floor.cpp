// The least a program can do to show an overlay: one override-redirect
// window, mapped while a key is held and unmapped when it is let go, for the
// benchmark of the overlay on a crowded desktop. A synchronous passive grab
// of KEYCODE (no modifier) freezes the keyboard at its press and at its
// release; each is answered (AllowEvents) in the same flush as the map or
// unmap, so a key typed after it waits behind the server's work on the
// window, as it waits behind a program's overlay.
//
//   overlay_floor [--move] KEYCODE LIKE_WINDOW
//
// With --move the window stays mapped and is moved on to the screen at the
// press and off it at the release, for setting beside the map.
//
// The window takes the place and size that LIKE_WINDOW (winhop's overlay)
// last had on the screen, as its ConfigureNotify events and a GetGeometry
// at start tell (winhop moves its overlay off the screen when hidden); no
// question is asked at a press. Says "ready WINDOW" (its own window) once the
// grab is held; exits 1 when it is refused.
#include <string>

#include "bench/bench_x.h"

int main(int argc, char** argv) {
    const bool move = argc == 4 && std::string(argv[1]) == "--move";
    if (argc != 3 + move) {
        std::fprintf(stderr, "usage: overlay_floor [--move] KEYCODE LIKE_WINDOW\n");
        return 2;
    }
    const auto code = static_cast<std::uint8_t>(std::stoi(argv[1 + move]));
    const auto like = static_cast<xcb_window_t>(std::stoul(argv[2 + move], nullptr, 0));
    bench::X x;
    auto cookie = xcb_grab_key_checked(x.c, 0, x.root, 0, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
    if (auto* error = xcb_request_check(x.c, cookie)) {
        std::free(error);
        std::fprintf(stderr, "overlay_floor: key %u is held by another client\n", code);
        return 1;
    }
    // Where LIKE_WINDOW was last seen on the screen.
    std::uint32_t box[4] = {0, 0, 1, 1};
    auto seen = [&box](std::int16_t wx, std::int16_t wy, std::uint16_t width, std::uint16_t height) {
        if (wx + width <= 0 || wy + height <= 0) return;  // off the screen
        box[0] = static_cast<std::uint32_t>(wx), box[1] = static_cast<std::uint32_t>(wy), box[2] = width,
        box[3] = height;
    };
    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c, like, XCB_CW_EVENT_MASK, &structure);
    if (bench::Ptr<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, like), nullptr)})
        seen(g->x, g->y, g->width, g->height);
    const xcb_window_t w = xcb_generate_id(x.c);
    const std::uint32_t values[] = {x.screen->black_pixel, 1};
    // Off the screen, where a mapped window covers nothing.
    const std::int16_t away = -30000;
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, w, x.root, away, away, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      x.screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    if (move) xcb_map_window(x.c, w);
    x.sync();  // the window exists before anyone is told of it
    std::printf("ready 0x%x\n", w);
    std::fflush(stdout);

    while (auto* e = xcb_wait_for_event(x.c)) {
        const auto type = e->response_type & 0x7f;
        if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            if (c->window == like) seen(c->x, c->y, c->width, c->height);
        } else if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
            if (type == XCB_KEY_PRESS) {
                xcb_configure_window(x.c, w,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                         XCB_CONFIG_WINDOW_HEIGHT,
                                     box);
                if (!move) xcb_map_window(x.c, w);
                xcb_allow_events(x.c, XCB_ALLOW_SYNC_KEYBOARD, k->time);
            } else {
                if (move) {
                    const std::uint32_t offScreen[] = {static_cast<std::uint32_t>(away), static_cast<std::uint32_t>(away)};
                    xcb_configure_window(x.c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, offScreen);
                } else {
                    xcb_unmap_window(x.c, w);
                }
                xcb_allow_events(x.c, XCB_ALLOW_ASYNC_KEYBOARD, k->time);
            }
            xcb_flush(x.c);
        }
        std::free(e);
    }
    return 0;
}
