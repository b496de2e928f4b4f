// How long an injected key sequence takes to reach a client: the tool maps a
// window of its own, has the window manager activate it, then per sample
// injects the sequence through XTest and times the arrival of one key-down at
// that window. A key frozen by somebody's synchronous grab holds every key
// after it, so the figure shows how long the keyboard was held.
//
//   key_arrival [--samples N] [--settle-ms MS] [--timeout-ms MS]
//               [--measure NAME] [--variant NAME] [--go-file PATH]
//               [--grab] TOKEN...
//
// With --grab it maps no window: it grabs each awaited key (without
// modifiers) on the root window, so that the focus stays where it is (on a
// browser, say) and the key still comes to the tool wherever it is focused.
// With --go-file it says "client ready" once its window has the focus and
// starts only when PATH exists, so that something can be set going first.
// TOKENs, in order: +CODE presses a keycode, -CODE releases it, "t" starts
// the clock there (after the keys before it have been handled and settled;
// by default it starts before the first token), =CODE waits until the window
// receives the press of CODE. Tokens after =CODE are sent untimed.
// Prints one "sample" line per arrival (milliseconds). Measures only.
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_x.h"

namespace {

struct Token {
    enum Kind { Press, Release, Start, Await } kind;
    std::uint8_t code = 0;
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
    default: return false;
    }
    t.code = static_cast<std::uint8_t>(std::stoi(text.substr(1)));
    return true;
}

// Our window, focused by the window manager, seeing keys.
xcb_window_t openClient(const bench::X& client, const bench::X& input) {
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
    bench::ActiveWatch watch;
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

}  // namespace

int main(int argc, char** argv) {
    int samples = 300, settleMs = 20, timeoutMs = 3000;
    std::string measure = "key arrival", variant = "-";
    std::string goFile;
    bool grab = false;
    std::vector<Token> tokens;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--samples" && i + 1 < argc) samples = std::atoi(argv[++i]);
        else if (a == "--settle-ms" && i + 1 < argc) settleMs = std::atoi(argv[++i]);
        else if (a == "--timeout-ms" && i + 1 < argc) timeoutMs = std::atoi(argv[++i]);
        else if (a == "--measure" && i + 1 < argc) measure = argv[++i];
        else if (a == "--variant" && i + 1 < argc) variant = argv[++i];
        else if (a == "--go-file" && i + 1 < argc) goFile = argv[++i];
        else if (a == "--grab") grab = true;
        else {
            Token t{};
            if (!parse(a, t)) {
                std::fprintf(stderr, "key_arrival: bad token %s\n", a.c_str());
                return 2;
            }
            tokens.push_back(t);
        }
    }
    bool awaits = false;
    for (const auto& t : tokens) awaits = awaits || t.kind == Token::Await;
    if (!awaits) {
        std::fprintf(stderr, "usage: key_arrival [options] TOKEN... (+CODE -CODE t =CODE)\n");
        return 2;
    }

    bench::X client;  // the window that receives keys
    bench::X input;   // injects them
    if (grab) grabAwaited(client, tokens);
    else openClient(client, input);
    if (!goFile.empty()) {
        std::fprintf(stderr, "client ready\n");
        while (access(goFile.c_str(), F_OK) != 0) bench::sleepMs(1);
    }

    int timeouts = 0;
    for (int s = 0; s < samples; ++s) {
        client.drain();
        auto start = bench::Clock::now();
        bench::Clock::time_point arrived;
        bool timed = true, ok = false;
        for (const auto& t : tokens) {
            switch (t.kind) {
            case Token::Press: input.key(t.code, true); break;
            case Token::Release: input.key(t.code, false); break;
            case Token::Start:
                input.sync();
                bench::sleepMs(settleMs);
                client.drain();
                start = bench::Clock::now();
                break;
            case Token::Await:
                xcb_flush(input.c);
                if (timed) ok = awaitPress(client, t.code, timeoutMs, arrived);
                timed = false;
                break;
            }
        }
        input.sync();
        if (ok) bench::printSample(measure, variant, bench::msSince(start, arrived));
        else ++timeouts;
        bench::sleepMs(settleMs);
    }
    if (timeouts) std::fprintf(stderr, "key_arrival: %d of %d samples timed out\n", timeouts, samples);
    return timeouts == samples ? 1 : 0;
}
