// How long a switch takes on a live desktop, for several ways of switching
// measured round by round in one run (A, B, C, A, B, C, ...), so that a busy
// machine weighs on all of them alike. Each sample alternates between two
// windows and runs from the trigger to _NET_ACTIVE_WINDOW naming the target,
// as a separate client connection sees it.
//
//   switch_latency [--rounds N] [--settle-ms MS] [--measure NAME]
//                  WINDOW_A WINDOW_B VARIANT...
//
// VARIANT is NAME=request (our own _NET_ACTIVE_WINDOW request, the window
// manager's own part) or NAME=key:HELD:KEY_A:KEY_B (HELD: keycodes held
// around the key, comma-separated, pressed and settled before the clock
// starts; KEY_A and KEY_B switch to the first and second window).
// Prints one "sample" line per switch (milliseconds). Measures only.
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_x.h"

namespace {

struct Variant {
    std::string name;
    bool request = false;
    std::vector<std::uint8_t> held;
    std::uint8_t keys[2] = {0, 0};
};

std::vector<std::uint8_t> codes(const std::string& list) {
    std::vector<std::uint8_t> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(static_cast<std::uint8_t>(std::stoi(item)));
    return out;
}

bool parseVariant(const std::string& text, Variant& v) {
    const auto eq = text.find('=');
    if (eq == std::string::npos) return false;
    v.name = text.substr(0, eq);
    const std::string how = text.substr(eq + 1);
    if (how == "request") {
        v.request = true;
        return true;
    }
    std::vector<std::string> parts;
    std::stringstream in(how);
    for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
    if (parts.size() != 4 || parts[0] != "key") return false;
    v.held = codes(parts[1]);
    v.keys[0] = static_cast<std::uint8_t>(std::stoi(parts[2]));
    v.keys[1] = static_cast<std::uint8_t>(std::stoi(parts[3]));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 300, settleMs = 25;
    std::string measure = "switch";
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (a == "--settle-ms" && i + 1 < argc) settleMs = std::atoi(argv[++i]);
        else if (a == "--measure" && i + 1 < argc) measure = argv[++i];
        else rest.push_back(a);
    }
    std::vector<Variant> variants;
    for (std::size_t i = 2; i < rest.size(); ++i) {
        Variant v;
        if (!parseVariant(rest[i], v)) {
            std::fprintf(stderr, "switch_latency: bad variant %s\n", rest[i].c_str());
            return 2;
        }
        variants.push_back(v);
    }
    if (rest.size() < 3 || variants.empty()) {
        std::fprintf(stderr,
                     "usage: switch_latency [--rounds N] [--settle-ms MS] [--measure NAME] "
                     "WINDOW_A WINDOW_B NAME=request|NAME=key:HELD:KEY_A:KEY_B...\n");
        return 2;
    }
    const xcb_window_t windows[2] = {static_cast<xcb_window_t>(std::stoul(rest[0], nullptr, 0)),
                                     static_cast<xcb_window_t>(std::stoul(rest[1], nullptr, 0))};

    bench::X input;  // injects keys and sends requests
    bench::ActiveWatch watch;
    std::vector<int> timeouts(variants.size(), 0);

    auto switchUntimed = [&](xcb_window_t w) {
        input.requestActive(w);
        xcb_flush(input.c);
        bench::Clock::time_point unused;
        watch.waitFor(w, 2000, unused);
    };

    for (int round = 0; round < rounds; ++round) {
        for (std::size_t vi = 0; vi < variants.size(); ++vi) {
            const Variant& v = variants[vi];
            // Each variant goes both ways, in turn.
            const int target = static_cast<int>((static_cast<std::size_t>(round) + vi) % 2);
            watch.drain();
            if (watch.now() != windows[1 - target]) switchUntimed(windows[1 - target]);
            for (auto code : v.held) input.key(code, true);
            if (!v.held.empty()) {
                input.sync();
                bench::sleepMs(settleMs);
            }
            watch.drain();

            const auto start = bench::Clock::now();
            if (v.request) input.requestActive(windows[target]);
            else input.key(v.keys[target], true);
            xcb_flush(input.c);
            bench::Clock::time_point done;
            const bool ok = watch.waitFor(windows[target], 2000, done);

            if (!v.request) input.key(v.keys[target], false);
            for (auto it = v.held.rbegin(); it != v.held.rend(); ++it) input.key(*it, false);
            input.sync();
            if (ok) bench::printSample(measure, v.name, bench::msSince(start, done));
            else ++timeouts[vi];
            bench::sleepMs(settleMs);  // lets the release's own work end before the next trigger
        }
    }
    for (std::size_t vi = 0; vi < variants.size(); ++vi)
        if (timeouts[vi]) std::fprintf(stderr, "switch_latency: %s timed out %d times\n", variants[vi].name.c_str(), timeouts[vi]);
    return 0;
}
