// Small questions to the X server that the usual tools cannot ask.
//
//   x_probe owner SELECTION    the window owning a selection, 0x0 for none
//   x_probe windows N          maps N small windows, prints "ready" once the
//                              window manager lists them all, and keeps them
//                              until it is stopped
//   x_probe bare X Y           maps one 200x150 window at X,Y that sets no
//                              property at all (no name, class, hints or
//                              pid), prints "ready 0x..." once the window
//                              manager lists it, and keeps it until stopped
//   x_probe manages MS         maps a small window and exits 0 once the window
//                              manager has taken it (set WM_STATE on it), 1
//                              if it has not within MS milliseconds; the
//                              window goes either way. A window manager that
//                              says it runs may still drop a window mapped
//                              while it starts up
//   x_probe held [--down] MOD... KEY
//                              presses the modifier keys (unless --down: they
//                              are held already) and KEY (X keycodes) through
//                              XTest, releases them all, and prints how long,
//                              in milliseconds, the keyboard was held before
//                              the releases took effect: a grabber that has
//                              not answered KEY holds them
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include "platform/linux/x11/xcb_xkb.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
}

int owner(xcb_connection_t* c, const char* selection) {
    const xcb_atom_t a = atom(c, selection);
    if (!a) return 1;
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
    std::printf("0x%x\n", reply ? reply->owner : 0u);
    std::free(reply);
    return 0;
}

std::size_t listed(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list) {
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 1u << 20), nullptr);
    const std::size_t n = reply ? static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4 : 0;
    std::free(reply);
    return n;
}

int windows(xcb_connection_t* c, xcb_screen_t* screen, int count) {
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t userTime = atom(c, "_NET_WM_USER_TIME");
    const std::size_t before = listed(c, screen->root, list);
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t values[] = {screen->black_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(i % 600),
                          static_cast<std::int16_t>(i % 400), 40, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL, values);
        // Placed by us (USPosition) and never to be focused (a user time of
        // 0): the window manager has nothing to work out for each one.
        std::uint32_t hints[18] = {1u /* USPosition */, 0, 0, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        const std::uint32_t never = 0;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, userTime, XCB_ATOM_CARDINAL, 32, 1, &never);
        xcb_map_window(c, w);
    }
    xcb_flush(c);
    while (listed(c, screen->root, list) < before + static_cast<std::size_t>(count)) usleep(20000);
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
    return 0;
}

bool isListed(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list, xcb_window_t w) {
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 1u << 20), nullptr);
    bool found = false;
    if (reply) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n && !found; ++i) found = ids[i] == w;
    }
    std::free(reply);
    return found;
}

int bare(xcb_connection_t* c, xcb_screen_t* screen, int x, int y) {
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(c, w);
    xcb_flush(c);
    while (!isListed(c, screen->root, list, w)) usleep(20000);
    std::printf("ready 0x%x\n", w);
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
    return 0;
}

int manages(xcb_connection_t* c, xcb_screen_t* screen, int ms) {
    const xcb_atom_t state = atom(c, "WM_STATE");
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 40, 30, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c, w);
    bool taken = false;
    const auto start = std::chrono::steady_clock::now();
    while (!taken && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) {
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, state, state, 0, 2), nullptr);
        taken = reply && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
        if (!taken) usleep(10000);
    }
    xcb_destroy_window(c, w);
    xcb_flush(c);
    return taken ? 0 : 1;
}

std::uint8_t heldMods(xcb_connection_t* c) {
    auto* state = xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    const std::uint8_t mods = state ? state->mods : 0;
    std::free(state);
    return mods;
}

int held(xcb_connection_t* c, xcb_window_t root, const std::vector<std::uint8_t>& keys, bool down) {
    auto* use = xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr);
    if (!use || !use->supported) return 1;
    std::free(use);
    auto fake = [&](std::uint8_t type, std::uint8_t key) {
        xcb_test_fake_input(c, type, key, XCB_CURRENT_TIME, root, 0, 0, 0);
    };
    const std::vector<std::uint8_t> mods(keys.begin(), keys.end() - 1);
    if (!down)
        for (std::uint8_t k : mods) fake(XCB_KEY_PRESS, k);
    // The modifiers are down before the key comes.
    while (heldMods(c) == 0) {}
    const auto start = std::chrono::steady_clock::now();
    fake(XCB_KEY_PRESS, keys.back());
    fake(XCB_KEY_RELEASE, keys.back());
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) fake(XCB_KEY_RELEASE, *it);
    xcb_flush(c);
    // The releases wait behind a frozen key; once it is answered they land.
    while (heldMods(c) != 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) return 1;
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.2f\n", took.count());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: x_probe owner SELECTION | windows N | bare X Y | manages MS | held MOD... KEY\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    int status = 2;
    if (!std::strcmp(argv[1], "owner")) {
        status = owner(c, argv[2]);
    } else if (!std::strcmp(argv[1], "windows")) {
        status = windows(c, screen, std::atoi(argv[2]));
    } else if (!std::strcmp(argv[1], "bare") && argc >= 4) {
        status = bare(c, screen, std::atoi(argv[2]), std::atoi(argv[3]));
    } else if (!std::strcmp(argv[1], "manages")) {
        status = manages(c, screen, std::atoi(argv[2]));
    } else if (!std::strcmp(argv[1], "held")) {
        const bool down = !std::strcmp(argv[2], "--down");
        std::vector<std::uint8_t> keys;
        for (int i = down ? 3 : 2; i < argc; ++i)
            keys.push_back(static_cast<std::uint8_t>(std::atoi(argv[i])));
        if (keys.size() >= 2) status = held(c, screen->root, keys, down);
    }
    xcb_disconnect(c);
    return status;
}
