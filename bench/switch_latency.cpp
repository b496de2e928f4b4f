// How long a switch takes on a live desktop, for several ways of switching
// measured round by round in one run (A, B, C, A, B, C, ...), so that a busy
// machine weighs on all of them alike. Each sample alternates between two
// windows and runs from the trigger to _NET_ACTIVE_WINDOW naming the target,
// as a separate client connection sees it.
//
//   switch_latency [--rounds N] [--settle-ms MS] [--measure NAME] [--stamps]
//                  [--display NAME] [--hold CODES] WINDOW_A WINDOW_B VARIANT...
//                  [--display NAME [--hold CODES] WINDOW_A WINDOW_B VARIANT...]...
//
// VARIANT is NAME=request (our own _NET_ACTIVE_WINDOW request, the window
// manager's own part) or NAME=key:HELD:KEY_A:KEY_B (HELD: keycodes held
// around the key, comma-separated, pressed and settled before the clock
// starts, released after it; KEY_A and KEY_B switch to the first and second
// window). --hold presses CODES (comma-separated) once, before the first
// round, and keeps them held to the end: the steady state of a person who
// keeps the type modifier down and switches again and again.
// Each --display starts a desktop of its own (default $DISPLAY) with its two
// windows and variants; the rounds go through every desktop in turn, so that
// two builds, each on a desktop of its own, are measured side by side.
// Prints one "sample" line per switch (milliseconds). Measures only. With
// --stamps, each sample is followed by a "stamp" line with the variant and
// the trigger's and the notice's CLOCK_MONOTONIC times in nanoseconds, for
// setting beside a trace of the same run (bench/key_path_anatomy.sh).
#include <algorithm>
#include <memory>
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
    int timeouts = 0;
};

struct Desktop {
    std::string display;  // empty: $DISPLAY
    std::vector<std::uint8_t> hold;
    std::vector<xcb_window_t> windows;
    std::vector<Variant> variants;
    std::unique_ptr<bench::X> input;  // injects keys and sends requests
    std::unique_ptr<bench::ActiveWatch> watch;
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

long long nanoseconds(bench::Clock::time_point t) {
    // steady_clock is CLOCK_MONOTONIC with glibc.
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 300, settleMs = 25;
    std::string measure = "switch";
    bool stamps = false;
    std::vector<Desktop> desktops(1);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (a == "--settle-ms" && i + 1 < argc) settleMs = std::atoi(argv[++i]);
        else if (a == "--measure" && i + 1 < argc) measure = argv[++i];
        else if (a == "--stamps") stamps = true;
        else if (a == "--display" && i + 1 < argc) {
            if (!desktops.back().windows.empty() || !desktops.back().display.empty()) desktops.emplace_back();
            desktops.back().display = argv[++i];
        } else if (a == "--hold" && i + 1 < argc) desktops.back().hold = codes(argv[++i]);
        else if (desktops.back().windows.size() < 2)
            desktops.back().windows.push_back(static_cast<xcb_window_t>(std::stoul(a, nullptr, 0)));
        else {
            Variant v;
            if (!parseVariant(a, v)) {
                std::fprintf(stderr, "switch_latency: bad variant %s\n", a.c_str());
                return 2;
            }
            desktops.back().variants.push_back(v);
        }
    }
    for (const Desktop& d : desktops) {
        if (d.windows.size() < 2 || d.variants.empty()) {
            std::fprintf(stderr,
                         "usage: switch_latency [--rounds N] [--settle-ms MS] [--measure NAME] [--stamps] "
                         "[--display NAME] [--hold CODES] WINDOW_A WINDOW_B "
                         "NAME=request|NAME=key:HELD:KEY_A:KEY_B... [--display ...]\n");
            return 2;
        }
    }
    for (Desktop& d : desktops) {
        const char* display = d.display.empty() ? nullptr : d.display.c_str();
        d.input = std::make_unique<bench::X>(display);
        d.watch = std::make_unique<bench::ActiveWatch>(display);
        for (auto code : d.hold) d.input->key(code, true);
        d.input->sync();
    }
    if (std::any_of(desktops.begin(), desktops.end(), [](const Desktop& d) { return !d.hold.empty(); }))
        bench::sleepMs(settleMs);

    for (int round = 0; round < rounds; ++round) {
        for (Desktop& d : desktops) {
            bench::X& input = *d.input;
            bench::ActiveWatch& watch = *d.watch;
            for (std::size_t vi = 0; vi < d.variants.size(); ++vi) {
                Variant& v = d.variants[vi];
                // Each variant goes both ways, in turn.
                const int target = static_cast<int>((static_cast<std::size_t>(round) + vi) % 2);
                watch.drain();
                if (watch.now() != d.windows[1 - target]) {
                    input.requestActive(d.windows[1 - target]);
                    xcb_flush(input.c);
                    bench::Clock::time_point unused;
                    watch.waitFor(d.windows[1 - target], 2000, unused);
                }
                for (auto code : v.held) input.key(code, true);
                if (!v.held.empty()) {
                    input.sync();
                    bench::sleepMs(settleMs);
                }
                watch.drain();

                const auto start = bench::Clock::now();
                if (v.request) input.requestActive(d.windows[target]);
                else input.key(v.keys[target], true);
                xcb_flush(input.c);
                bench::Clock::time_point done;
                const bool ok = watch.waitFor(d.windows[target], 2000, done);

                if (!v.request) input.key(v.keys[target], false);
                for (auto it = v.held.rbegin(); it != v.held.rend(); ++it) input.key(*it, false);
                input.sync();
                if (ok) {
                    bench::printSample(measure, v.name, bench::msSince(start, done));
                    if (stamps) {
                        std::printf("stamp\t%s\t%lld\t%lld\n", v.name.c_str(), nanoseconds(start), nanoseconds(done));
                        std::fflush(stdout);
                    }
                } else {
                    ++v.timeouts;
                }
                bench::sleepMs(settleMs);  // lets the release's own work end before the next trigger
            }
        }
    }
    for (Desktop& d : desktops) {
        for (auto it = d.hold.rbegin(); it != d.hold.rend(); ++it) d.input->key(*it, false);
        d.input->sync();
        for (const Variant& v : d.variants)
            if (v.timeouts) std::fprintf(stderr, "switch_latency: %s timed out %d times\n", v.name.c_str(), v.timeouts);
    }
    return 0;
}
