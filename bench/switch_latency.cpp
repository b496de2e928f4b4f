// Measures how long a switch takes on a live desktop: from a key injected
// through XTest (Super held) to _NET_ACTIVE_WINDOW naming the window bound to
// it; and, in the same run, from our own _NET_ACTIVE_WINDOW request (as a
// pager sends it) to the same, which is the window manager's own part.
//
//   switch_latency COUNT WINDOW_A KEYCODE_A WINDOW_B KEYCODE_B SUPER_KEYCODE
//
// Prints one line per method: median, 10th and 90th percentile, min and max,
// in milliseconds. Measures only; it judges nothing.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Desktop {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t active = 0;
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::string(name).size()), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

xcb_window_t activeWindow(const Desktop& d) {
    auto* r = xcb_get_property_reply(d.c, xcb_get_property(d.c, 0, d.root, d.active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t w = 0;
    if (r && xcb_get_property_value_length(r) >= 4) w = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    return w;
}

// Waits for the active window to become `target`; false after two seconds.
bool waitActive(const Desktop& d, xcb_window_t target) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (activeWindow(d) != target) {
        if (Clock::now() > deadline) return false;
        xcb_generic_event_t* e = xcb_wait_for_event(d.c);  // a PropertyNotify on the root
        std::free(e);
    }
    return true;
}

void key(const Desktop& d, std::uint8_t code, bool down) {
    xcb_test_fake_input(d.c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void requestActive(const Desktop& d, xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = d.active;
    m.data.data32[0] = 2;  // a pager
    xcb_send_event(d.c, 0, d.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&m));
}

void report(const char* what, std::vector<double> ms, int failures) {
    if (ms.empty()) {
        std::printf("%-22s no sample (%d timed out)\n", what, failures);
        return;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    std::printf("%-22s n=%zu median %.3f ms  p10 %.3f  p90 %.3f  min %.3f  max %.3f  (timeouts %d)\n", what,
                ms.size(), at(0.5), at(0.1), at(0.9), ms.front(), ms.back(), failures);
}

// Alternates between the two windows `count` times with `trigger`.
std::vector<double> measure(const Desktop& d, int count, xcb_window_t windows[2],
                            const std::function<void(int)>& trigger, int& failures) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const int target = (i + 1) % 2;
        const auto start = Clock::now();
        trigger(target);
        xcb_flush(d.c);
        if (!waitActive(d, windows[target])) {
            ++failures;
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: switch_latency COUNT WINDOW_A KEYCODE_A WINDOW_B KEYCODE_B SUPER_KEYCODE\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    xcb_window_t windows[2] = {static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)),
                               static_cast<xcb_window_t>(std::strtoul(argv[4], nullptr, 0))};
    const std::uint8_t keys[2] = {static_cast<std::uint8_t>(std::atoi(argv[3])),
                                  static_cast<std::uint8_t>(std::atoi(argv[5]))};
    const auto super = static_cast<std::uint8_t>(std::atoi(argv[6]));

    Desktop d;
    d.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(d.c)) return 1;
    d.root = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data->root;
    d.active = atom(d.c, "_NET_ACTIVE_WINDOW");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(d.c, d.root, XCB_CW_EVENT_MASK, &mask);

    requestActive(d, windows[0]);
    xcb_flush(d.c);
    waitActive(d, windows[0]);

    int wmFailures = 0;
    const auto wm = measure(d, count, windows, [&](int target) { requestActive(d, windows[target]); }, wmFailures);

    requestActive(d, windows[0]);
    xcb_flush(d.c);
    waitActive(d, windows[0]);
    key(d, super, true);
    int keyFailures = 0;
    const auto viaKey = measure(d, count, windows, [&](int target) {
        key(d, keys[target], true);
        key(d, keys[target], false);
    }, keyFailures);
    key(d, super, false);
    xcb_flush(d.c);

    report("key -> active (winhop)", viaKey, keyFailures);
    report("request -> active (wm)", wm, wmFailures);
    xcb_disconnect(d.c);
    return 0;
}
