// How long an injected key sequence takes to reach a client: the tool maps a
// window of its own, has the window manager activate it, then per sample
// injects the sequence through XTest and times the arrival of one key-down at
// that window. A key frozen by somebody's synchronous grab holds every key
// after it, so the figure shows how long the keyboard was held.
//
//   key_arrival [--samples N] [--settle-ms MS] [--timeout-ms MS]
//               [--measure NAME] [--go-file PATH] [--grab] [--variant NAME [--display D]] TOKEN...
//               [--variant NAME [--display D] TOKEN...]...
//
// With --grab it maps no window: it grabs each awaited key (without
// modifiers) on the root window, so that the focus stays where it is (on a
// browser, say) and the key still comes to the tool wherever it is focused.
// With --go-file it says "client ready" once its window has the focus and
// starts only when PATH exists, so that something can be set going first.
// TOKENs, in order: +CODE presses a keycode, -CODE releases it, "t" starts
// the clock there (after the keys before it have been handled and settled;
// by default it starts before the first token), =CODE waits until the window
// receives the press of CODE, ^WINDOW until the X window WINDOW is on the
// screen (mapped, and placed where a screen is: an overlay shown), as the
// server tells a connection of ours. Tokens after the first wait are sent
// untimed.
// Several variants, each a --variant and its tokens, take turns sample by
// sample (A, B, A, B, ...), so that a busy machine weighs on all alike; N
// samples each. A variant with --display runs on that desktop, with a
// window of its own there (default $DISPLAY), so that two builds, each on a
// desktop of its own, are measured side by side.
// Prints one "sample" line per arrival (milliseconds). Measures only.
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_x.h"

namespace {

struct Token {
    enum Kind { Press, Release, Start, Await, Shown } kind;
    std::uint8_t code = 0;
    xcb_window_t window = 0;
};

bool parse(const std::string& text, Token& t) {
    if (text == "t") {
        t.kind = Token::Start;
        return true;
    }
    if (text.size() < 2) return false;
    switch (text[0]) {
    case '+': t.kind = Token::Press; break;
    case '-': t.kind = Token::Release; break;
    case '=': t.kind = Token::Await; break;
    case '^':
        t.kind = Token::Shown;
        t.window = static_cast<xcb_window_t>(std::stoul(text.substr(1), nullptr, 0));
        return true;
    default: return false;
    }
    t.code = static_cast<std::uint8_t>(std::stoi(text.substr(1)));
    return true;
}

// Our window, focused by the window manager, seeing keys.
xcb_window_t openClient(const bench::X& client, const bench::X& input, const char* display) {
    const xcb_window_t w = xcb_generate_id(client.c);
    const std::uint32_t values[] = {client.screen->black_pixel,
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(client.c, XCB_COPY_FROM_PARENT, w, client.root, 200, 200, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, client.screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "bench key client";
    xcb_change_property(client.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    xcb_map_window(client.c, w);
    client.sync();
    // On a crowded desktop the window manager may take seconds to get to it.
    const auto start = bench::Clock::now();
    bench::ActiveWatch watch(display);
    bench::Clock::time_point unused;
    while (bench::msSince(start) < 120000) {
        input.requestActive(w);
        xcb_flush(input.c);
        watch.waitFor(w, 200, unused);
        bench::Ptr<xcb_get_input_focus_reply_t> f(
            xcb_get_input_focus_reply(client.c, xcb_get_input_focus(client.c), nullptr));
        if (f && f->focus == w) {
            if (bench::msSince(start) > 1000)
                std::fprintf(stderr, "key_arrival: our window got the focus after %.1f s\n", bench::msSince(start) / 1000);
            return w;
        }
    }
    std::fprintf(stderr, "key_arrival: our window never got the focus\n");
    std::exit(1);
}

// The awaited keys, with no modifier held, come to us whatever has the focus.
void grabAwaited(const bench::X& client, const std::vector<Token>& tokens) {
    for (const auto& t : tokens) {
        if (t.kind != Token::Await) continue;
        const auto cookie = xcb_grab_key_checked(client.c, 1, client.root, 0, t.code, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC);
        if (bench::Ptr<xcb_generic_error_t> error{xcb_request_check(client.c, cookie)}) {
            std::fprintf(stderr, "key_arrival: keycode %u is grabbed by another program\n", t.code);
            std::exit(1);
        }
    }
}

bool awaitPress(const bench::X& client, std::uint8_t code, int timeoutMs, bench::Clock::time_point& when) {
    const auto deadline = bench::Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (auto e = client.nextEvent(deadline)) {
        if ((e->response_type & 0x7f) != XCB_KEY_PRESS) continue;
        if (reinterpret_cast<xcb_key_press_event_t*>(e.get())->detail != code) continue;
        when = bench::Clock::now();
        return true;
    }
    return false;
}

// Whether windows are on the screen, from their structure events on a
// connection of their own.
class WindowWatch {
public:
    explicit WindowWatch(const char* display) : x_(display) {}
    void follow(xcb_window_t w) {
        if (state_.count(w)) return;
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_.c, w, XCB_CW_EVENT_MASK, &mask);
        State& s = state_[w];
        bench::Ptr<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(x_.c, xcb_get_window_attributes(x_.c, w), nullptr));
        bench::Ptr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x_.c, xcb_get_geometry(x_.c, w), nullptr));
        s.mapped = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
        if (g) s.x = g->x, s.y = g->y;
    }
    // Takes in what has arrived.
    void catchUp() {
        x_.sync();
        while (auto* e = xcb_poll_for_event(x_.c)) {
            seen(e);
            std::free(e);
        }
    }
    bool awaitShown(xcb_window_t w, int timeoutMs, bench::Clock::time_point& when) {
        const auto deadline = bench::Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (auto e = x_.nextEvent(deadline)) {
            seen(e.get());
            if (shown(w)) {
                when = bench::Clock::now();
                return true;
            }
        }
        return false;
    }

private:
    struct State {
        bool mapped = false;
        int x = 0, y = 0;
    };
    bool shown(xcb_window_t w) const {
        auto it = state_.find(w);
        return it != state_.end() && it->second.mapped && it->second.x > -10000 && it->second.y > -10000;
    }
    void seen(const xcb_generic_event_t* e) {
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            auto it = state_.find(reinterpret_cast<const xcb_map_notify_event_t*>(e)->window);
            if (it != state_.end()) it->second.mapped = true;
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            auto it = state_.find(reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window);
            if (it != state_.end()) it->second.mapped = false;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            auto it = state_.find(c->window);
            if (it != state_.end()) it->second.x = c->x, it->second.y = c->y;
            break;
        }
        default: break;
        }
    }
    bench::X x_;
    std::map<xcb_window_t, State> state_;
};

}  // namespace

int main(int argc, char** argv) {
    int samples = 300, settleMs = 20, timeoutMs = 3000;
    std::string measure = "key arrival";
    std::string goFile;
    bool grab = false;
    struct Variant {
        std::string name = "-";
        std::string display;  // empty: $DISPLAY
        std::vector<Token> tokens;
        int timeouts = 0;
    };
    std::vector<Variant> variants(1);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--samples" && i + 1 < argc) samples = std::atoi(argv[++i]);
        else if (a == "--settle-ms" && i + 1 < argc) settleMs = std::atoi(argv[++i]);
        else if (a == "--timeout-ms" && i + 1 < argc) timeoutMs = std::atoi(argv[++i]);
        else if (a == "--measure" && i + 1 < argc) measure = argv[++i];
        else if (a == "--variant" && i + 1 < argc) {
            if (!variants.back().tokens.empty()) variants.emplace_back();
            variants.back().name = argv[++i];
        } else if (a == "--display" && i + 1 < argc) {
            variants.back().display = argv[++i];
        }
        else if (a == "--go-file" && i + 1 < argc) goFile = argv[++i];
        else if (a == "--grab") grab = true;
        else {
            Token t{};
            if (!parse(a, t)) {
                std::fprintf(stderr, "key_arrival: bad token %s\n", a.c_str());
                return 2;
            }
            variants.back().tokens.push_back(t);
        }
    }
    bool awaits = true;
    for (const Variant& v : variants) {
        bool any = false;
        for (const auto& t : v.tokens) any = any || t.kind == Token::Await || t.kind == Token::Shown;
        awaits = awaits && any;
    }
    if (!awaits) {
        std::fprintf(stderr, "usage: key_arrival [options] TOKEN... (+CODE -CODE t =CODE ^WINDOW)\n");
        return 2;
    }

    // Per desktop: the window that receives keys (or, with --grab, the
    // grabs that bring them), and a connection that injects them.
    struct Desktop {
        std::unique_ptr<bench::X> client, input;
        std::unique_ptr<WindowWatch> windows;
    };
    std::map<std::string, Desktop> desktops;
    for (const Variant& v : variants) {
        Desktop& d = desktops[v.display];
        if (d.client) continue;
        const char* display = v.display.empty() ? nullptr : v.display.c_str();
        d.client = std::make_unique<bench::X>(display);
        d.input = std::make_unique<bench::X>(display);
        if (!grab) openClient(*d.client, *d.input, display);
    }
    if (grab) {
        for (const Variant& v : variants) grabAwaited(*desktops[v.display].client, v.tokens);
    }
    for (const Variant& v : variants)
        for (const auto& t : v.tokens)
            if (t.kind == Token::Shown) {
                Desktop& d = desktops[v.display];
                if (!d.windows) d.windows = std::make_unique<WindowWatch>(v.display.empty() ? nullptr : v.display.c_str());
                d.windows->follow(t.window);
            }
    if (!goFile.empty()) {
        std::fprintf(stderr, "client ready\n");
        while (access(goFile.c_str(), F_OK) != 0) bench::sleepMs(1);
    }

    for (int s = 0; s < samples * static_cast<int>(variants.size()); ++s) {
        Variant& v = variants[static_cast<std::size_t>(s) % variants.size()];
        bench::X& client = *desktops[v.display].client;
        bench::X& input = *desktops[v.display].input;
        WindowWatch* windows = desktops[v.display].windows.get();
        client.drain();
        if (windows) windows->catchUp();
        auto start = bench::Clock::now();
        bench::Clock::time_point arrived;
        bool timed = true, ok = false;
        for (const auto& t : v.tokens) {
            switch (t.kind) {
            case Token::Press: input.key(t.code, true); break;
            case Token::Release: input.key(t.code, false); break;
            case Token::Start:
                input.sync();
                bench::sleepMs(settleMs);
                client.drain();
                if (windows) windows->catchUp();
                start = bench::Clock::now();
                break;
            case Token::Await:
                xcb_flush(input.c);
                if (timed) ok = awaitPress(client, t.code, timeoutMs, arrived);
                timed = false;
                break;
            case Token::Shown:
                xcb_flush(input.c);
                if (timed) ok = windows->awaitShown(t.window, timeoutMs, arrived);
                timed = false;
                break;
            }
        }
        input.sync();
        if (ok) bench::printSample(measure, v.name, bench::msSince(start, arrived));
        else ++v.timeouts;
        bench::sleepMs(settleMs);
    }
    bool allTimedOut = false;
    for (const Variant& v : variants) {
        if (v.timeouts)
            std::fprintf(stderr, "key_arrival: %s: %d of %d samples timed out\n", v.name.c_str(), v.timeouts, samples);
        allTimedOut = allTimedOut || v.timeouts == samples;
    }
    return allTimedOut ? 1 : 0;
}
