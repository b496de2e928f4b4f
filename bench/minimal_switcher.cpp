// The least an external switcher can do: one synchronous passive grab per
// key, and on its key-down one _NET_ACTIVE_WINDOW request and the AllowEvents,
// flushed together, with no round trip. It is the floor that a program outside
// the window manager can reach, for the switch benchmark. With
// --second-connection the request goes out on a connection of its own,
// before the AllowEvents on the grabbing one.
//
//   minimal_switcher [--second-connection] MODIFIER_MASK KEYCODE=WINDOW...
//
// Says "ready" once every grab is held; exits 1 when one is refused.
#include <string>
#include <vector>

#include "bench/bench_x.h"

int main(int argc, char** argv) {
    int first = 1;
    const bool secondConnection = argc > 1 && std::string(argv[1]) == "--second-connection";
    if (secondConnection) ++first;
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: minimal_switcher [--second-connection] MODIFIER_MASK KEYCODE=WINDOW...\n");
        return 2;
    }
    const auto modifiers = static_cast<std::uint16_t>(std::stoul(argv[first], nullptr, 0));
    xcb_window_t target[256] = {};
    bench::X x;
    std::unique_ptr<bench::X> requests;
    if (secondConnection) requests = std::make_unique<bench::X>();
    xcb_connection_t* const sender = requests ? requests->c : x.c;
    for (int i = first + 1; i < argc; ++i) {
        const std::string pair = argv[i];
        const auto eq = pair.find('=');
        if (eq == std::string::npos) return 2;
        const auto code = static_cast<std::uint8_t>(std::stoi(pair.substr(0, eq)));
        target[code] = static_cast<xcb_window_t>(std::stoul(pair.substr(eq + 1), nullptr, 0));
        auto cookie = xcb_grab_key_checked(x.c, 0, x.root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
        if (auto* error = xcb_request_check(x.c, cookie)) {
            std::free(error);
            std::fprintf(stderr, "minimal_switcher: key %u is held by another client\n", code);
            return 1;
        }
    }
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.type = x.atom("_NET_ACTIVE_WINDOW");
    m.data.data32[0] = 2;
    std::printf("ready\n");
    std::fflush(stdout);

    while (auto* e = xcb_wait_for_event(x.c)) {
        if ((e->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
            if (target[k->detail]) {
                m.window = target[k->detail];
                m.data.data32[1] = k->time;
                xcb_send_event(sender, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                               reinterpret_cast<const char*>(&m));
                if (requests) xcb_flush(sender);
            }
            xcb_allow_events(x.c, XCB_ALLOW_ASYNC_KEYBOARD, k->time);
            xcb_flush(x.c);
        }
        std::free(e);
    }
    return 0;
}
