// Maps N small, cheap top-level windows for the benchmarks of a crowded
// desktop, waits until the window manager lists every one of them in
// _NET_CLIENT_LIST, then prints "ready" and their IDs, one a line. The
// windows last until the program is stopped.
//
//   window_filler N
#include <set>
#include <string>
#include <vector>

#include "bench/bench_x.h"

namespace {

std::size_t listed(const bench::X& x, xcb_atom_t clientList, const std::set<xcb_window_t>& ours) {
    bench::Ptr<xcb_get_property_reply_t> r(xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, x.root, clientList, XCB_ATOM_WINDOW, 0, 1u << 20), nullptr));
    if (!r) return 0;
    const auto* ids = static_cast<xcb_window_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    std::size_t found = 0;
    for (int i = 0; i < n; ++i) found += ours.count(ids[i]);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_filler N\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    bench::X x;
    const xcb_atom_t clientList = x.atom("_NET_CLIENT_LIST");
    const xcb_atom_t userTime = x.atom("_NET_WM_USER_TIME");
    const std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &rootMask);

    std::vector<xcb_window_t> windows;
    const char className[] = "filler\0WinhopBenchFiller";
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(x.c);
        const std::uint32_t values[] = {x.screen->white_pixel};
        xcb_create_window(x.c, XCB_COPY_FROM_PARENT, w, x.root, static_cast<std::int16_t>(40 * (i % 30)),
                          static_cast<std::int16_t>(30 * ((i / 30) % 25)), 36, 24, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          x.screen->root_visual, XCB_CW_BACK_PIXEL, values);
        const std::string title = "filler " + std::to_string(i);
        xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof className, className);
        // Placed by us and never focused on mapping: the window manager's
        // placement and focus work would make mapping thousands slow.
        std::uint32_t hints[18] = {};
        hints[0] = 1 | 2;  // USPosition, USSize
        xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            18, hints);
        const std::uint32_t noUserTime = 0;
        xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, userTime, XCB_ATOM_CARDINAL, 32, 1, &noUserTime);
        xcb_map_window(x.c, w);
        windows.push_back(w);
        if (i % 100 == 99) x.sync();  // keeps the server's queue for us short
    }
    xcb_flush(x.c);
    const std::set<xcb_window_t> ours(windows.begin(), windows.end());
    const auto deadline = bench::Clock::now() + std::chrono::seconds(120);
    while (listed(x, clientList, ours) < ours.size()) {
        if (bench::Clock::now() > deadline) {
            std::fprintf(stderr, "window_filler: the window manager lists only %zu of %d windows\n",
                         listed(x, clientList, ours), count);
            return 1;
        }
        x.nextEvent(bench::Clock::now() + std::chrono::milliseconds(200));
        while (auto* e = xcb_poll_for_event(x.c)) std::free(e);
    }
    std::printf("ready %d\n", count);
    for (auto w : windows) std::printf("0x%x\n", w);
    std::fflush(stdout);

    // Serve the connection, so that the server never waits on us.
    while (auto* e = xcb_wait_for_event(x.c)) std::free(e);
    return 0;
}
