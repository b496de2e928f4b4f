// How long a switch to a browser's tab takes on a live desktop, winhop's way
// and the browser's own keys, measured round by round in one run (A, B, C,
// A, B, C, ...), so that a busy machine weighs on all of them alike. Each
// sample starts with the tab FROM selected (by the browser's own keys,
// untimed) and the window of its variant active, and runs from the key to
// the moment the browser's window is active and its title names the tab TO,
// as a separate client connection sees both.
//
//   tab_switch_latency [--rounds N] [--settle-ms MS] [--measure NAME]
//       BROWSER OTHER FROM_TITLE TO_TITLE FROM_KEYS VARIANT...
//
// BROWSER and OTHER are X windows; titles match as prefixes of _NET_WM_NAME.
// FROM_KEYS (HELD:KEY) selects FROM in the browser. VARIANT is
// NAME=START:HELD:KEY: START "browser" or "other" is the window active when
// the clock starts, HELD the keycodes held around KEY (comma-separated,
// pressed and settled before the clock starts). Prints one "sample" line per
// switch (milliseconds). Measures only.
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_x.h"

namespace {

struct Chord {
    std::vector<std::uint8_t> held;
    std::uint8_t key = 0;
};

struct Variant {
    std::string name;
    bool fromOther = false;
    Chord chord;
};

bool parseChord(const std::string& text, Chord& chord) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    std::stringstream in(text.substr(0, colon));
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) chord.held.push_back(static_cast<std::uint8_t>(std::stoi(item)));
    chord.key = static_cast<std::uint8_t>(std::stoi(text.substr(colon + 1)));
    return chord.key != 0;
}

bool parseVariant(const std::string& text, Variant& v) {
    const auto eq = text.find('=');
    const auto colon = text.find(':', eq);
    if (eq == std::string::npos || colon == std::string::npos) return false;
    v.name = text.substr(0, eq);
    const std::string start = text.substr(eq + 1, colon - eq - 1);
    if (start != "browser" && start != "other") return false;
    v.fromOther = start == "other";
    return parseChord(text.substr(colon + 1), v.chord);
}

// The active window and the browser's title, from a connection of its own.
class Watch {
public:
    explicit Watch(xcb_window_t browser)
        : browser_(browser), active_(x_.atom("_NET_ACTIVE_WINDOW")), name_(x_.atom("_NET_WM_NAME")),
          utf8_(x_.atom("UTF8_STRING")) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x_.c, x_.root, XCB_CW_EVENT_MASK, &mask);
        xcb_change_window_attributes(x_.c, browser_, XCB_CW_EVENT_MASK, &mask);
        x_.sync();
    }
    xcb_window_t active() const { return x_.windowProperty(active_); }
    std::string title() const {
        bench::Ptr<xcb_get_property_reply_t> r(xcb_get_property_reply(
            x_.c, xcb_get_property(x_.c, 0, browser_, name_, utf8_, 0, 256), nullptr));
        if (!r) return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    }
    void drain() const { x_.drain(); }
    // Whether `window` is active and the title starts with `title` (now, or
    // at a notice after the last drain() before `timeoutMs`); the clock is
    // read as the notice arrives.
    bool waitFor(xcb_window_t window, const std::string& prefix, int timeoutMs,
                 bench::Clock::time_point& when) const {
        if (holds(window, prefix)) {
            when = bench::Clock::now();
            return true;
        }
        const auto deadline = bench::Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (auto e = x_.nextEvent(deadline)) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e.get());
            if (p->atom != active_ && p->atom != name_) continue;
            const auto at = bench::Clock::now();
            if (holds(window, prefix)) {
                when = at;
                return true;
            }
        }
        return false;
    }

private:
    bool holds(xcb_window_t window, const std::string& prefix) const {
        return active() == window && title().rfind(prefix, 0) == 0;
    }

    bench::X x_;
    xcb_window_t browser_;
    xcb_atom_t active_, name_, utf8_;
};

void press(const bench::X& input, const Chord& chord) {
    for (auto code : chord.held) input.key(code, true);
    input.key(chord.key, true);
    input.key(chord.key, false);
    for (auto it = chord.held.rbegin(); it != chord.held.rend(); ++it) input.key(*it, false);
    input.sync();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 100, settleMs = 25;
    std::string measure = "tab switch";
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (a == "--settle-ms" && i + 1 < argc) settleMs = std::atoi(argv[++i]);
        else if (a == "--measure" && i + 1 < argc) measure = argv[++i];
        else rest.push_back(a);
    }
    Chord fromKeys;
    std::vector<Variant> variants;
    for (std::size_t i = 5; i < rest.size(); ++i) {
        Variant v;
        if (!parseVariant(rest[i], v)) {
            std::fprintf(stderr, "tab_switch_latency: bad variant %s\n", rest[i].c_str());
            return 2;
        }
        variants.push_back(v);
    }
    if (rest.size() < 6 || variants.empty() || !parseChord(rest[4], fromKeys)) {
        std::fprintf(stderr, "usage: tab_switch_latency [--rounds N] [--settle-ms MS] [--measure NAME] "
                             "BROWSER OTHER FROM_TITLE TO_TITLE HELD:KEY NAME=browser|other:HELD:KEY...\n");
        return 2;
    }
    const auto browser = static_cast<xcb_window_t>(std::stoul(rest[0], nullptr, 0));
    const auto other = static_cast<xcb_window_t>(std::stoul(rest[1], nullptr, 0));
    const std::string fromTitle = rest[2], toTitle = rest[3];

    bench::X input;
    Watch watch(browser);
    std::vector<int> timeouts(variants.size(), 0);
    int setupsFailed = 0;
    // Untimed: the window active and, in the browser, the tab selected.
    auto bring = [&](xcb_window_t window) {
        watch.drain();
        if (watch.active() == window) return true;
        input.requestActive(window);
        xcb_flush(input.c);
        for (int tries = 0; tries < 100 && watch.active() != window; ++tries) bench::sleepMs(5);
        return watch.active() == window;
    };
    auto setUp = [&](const Variant& v) {
        if (!bring(browser)) return false;
        watch.drain();
        if (watch.title().rfind(fromTitle, 0) != 0) {
            press(input, fromKeys);
            bench::Clock::time_point unused;
            if (!watch.waitFor(browser, fromTitle, 2000, unused)) return false;
        }
        // The browser's own work for that selection settles first.
        bench::sleepMs(settleMs * 4);
        return !v.fromOther || bring(other);
    };

    for (int round = 0; round < rounds; ++round) {
        for (std::size_t vi = 0; vi < variants.size(); ++vi) {
            const Variant& v = variants[vi];
            if (!setUp(v)) {
                ++setupsFailed;
                continue;
            }
            for (auto code : v.chord.held) input.key(code, true);
            input.sync();
            bench::sleepMs(settleMs);
            watch.drain();

            const auto start = bench::Clock::now();
            input.key(v.chord.key, true);
            xcb_flush(input.c);
            bench::Clock::time_point done;
            const bool ok = watch.waitFor(browser, toTitle, 2000, done);

            input.key(v.chord.key, false);
            for (auto it = v.chord.held.rbegin(); it != v.chord.held.rend(); ++it) input.key(*it, false);
            input.sync();
            if (ok) bench::printSample(measure, v.name, bench::msSince(start, done));
            else ++timeouts[vi];
            bench::sleepMs(settleMs);
        }
    }
    for (std::size_t vi = 0; vi < variants.size(); ++vi)
        if (timeouts[vi])
            std::fprintf(stderr, "tab_switch_latency: %s timed out %d times\n", variants[vi].name.c_str(),
                         timeouts[vi]);
    if (setupsFailed) std::fprintf(stderr, "tab_switch_latency: %d set-ups failed\n", setupsFailed);
    return 0;
}
