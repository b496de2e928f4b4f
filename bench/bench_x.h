#pragma once
// Small pieces that the live-desktop measurement tools share: a connection,
// atoms, injected keys, the window manager's activation request, and a watch
// on _NET_ACTIVE_WINDOW from a connection of its own.
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}
inline void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Ptr = std::unique_ptr<T, Free>;

struct X {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_screen_t* screen = nullptr;

    // The display named, $DISPLAY when none is.
    explicit X(const char* display = nullptr) {
        c = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "cannot reach the X display %s\n", display ? display : "");
            std::exit(1);
        }
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = screen->root;
    }
    ~X() { xcb_disconnect(c); }
    X(const X&) = delete;
    X& operator=(const X&) = delete;

    xcb_atom_t atom(const char* name) const {
        Ptr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    // One round trip: everything sent before it has been handled by the server.
    void sync() const { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    void key(std::uint8_t code, bool down) const {
        xcb_test_fake_input(c, static_cast<std::uint8_t>(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE), code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void motion(int dx, int dy) const {
        // Relative XTest motion, as a mouse makes it (a warp makes no raw motion).
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, static_cast<std::int16_t>(dx),
                            static_cast<std::int16_t>(dy), 0);
    }

    // _NET_ACTIVE_WINDOW as a pager sends it.
    void requestActive(xcb_window_t w, xcb_timestamp_t time = XCB_CURRENT_TIME) const {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = w;
        m.type = atom("_NET_ACTIVE_WINDOW");
        m.data.data32[0] = 2;
        m.data.data32[1] = time;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&m));
    }

    xcb_window_t windowProperty(xcb_atom_t property) const {
        Ptr<xcb_get_property_reply_t> r(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!r || xcb_get_property_value_length(r.get()) < 4) return 0;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(r.get()));
    }

    // The next event, or none once `deadline` has passed.
    Ptr<xcb_generic_event_t> nextEvent(Clock::time_point deadline) const {
        for (;;) {
            if (auto* e = xcb_poll_for_event(c)) return Ptr<xcb_generic_event_t>(e);
            if (xcb_connection_has_error(c)) return nullptr;
            const double left = msSince(Clock::now(), deadline);
            if (left <= 0) return nullptr;
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, static_cast<int>(left) + 1);
        }
    }
    // Throws away what has arrived so far (after a round trip, all of it).
    void drain() const {
        sync();
        while (auto* e = xcb_poll_for_event(c)) std::free(e);
    }
};

// _NET_ACTIVE_WINDOW seen from a client connection of its own: the time at
// which the server told us it names a window.
class ActiveWatch {
public:
    explicit ActiveWatch(const char* display = nullptr) : x_(display), active_(x_.atom("_NET_ACTIVE_WINDOW")) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x_.c, x_.root, XCB_CW_EVENT_MASK, &mask);
        x_.sync();
    }
    xcb_window_t now() const { return x_.windowProperty(active_); }
    void drain() const { x_.drain(); }
    // When the property became `target`, from the notices that came after the
    // last drain(); none after `timeoutMs`. The clock is read as the notice
    // arrives, before the value is fetched.
    bool waitFor(xcb_window_t target, int timeoutMs, Clock::time_point& when) const {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (auto e = x_.nextEvent(deadline)) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e.get());
            if (p->atom != active_) continue;
            const auto at = Clock::now();
            if (now() == target) {
                when = at;
                return true;
            }
        }
        return false;
    }

private:
    X x_;
    xcb_atom_t active_;
};

// One measured value, in the form run_switch_bench.sh gathers.
inline void printSample(const std::string& measure, const std::string& variant, double value) {
    std::printf("sample\t%s\t%s\t%.4f\n", measure.c_str(), variant.c_str(), value);
    std::fflush(stdout);
}

}  // namespace bench
