// Gives each listed window a key string of two letters of its own, as a
// person does: the window activated, then Super and shift held while the two
// letters are typed, and shift released (the binding is made there). For the
// benchmark of a bind with many bindings.
//
//   bind_windows [--first N] [--settle-ms MS] < WINDOW IDS, one a line
//
// --first skips that many key strings, so that a second call binds others.
#include <iostream>
#include <string>

#include "bench/bench_x.h"

namespace {

// us layout keycodes of 20 letters that are not used on their own elsewhere.
constexpr std::uint8_t kLetters[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                     39, 40, 41, 42, 43, 44, 45, 46, 52, 54};
constexpr std::uint8_t kSuper = 133, kShift = 50;

}  // namespace

int main(int argc, char** argv) {
    int first = 0, settleMs = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--first") first = std::atoi(argv[i + 1]);
        else if (a == "--settle-ms") settleMs = std::atoi(argv[i + 1]);
    }
    bench::X input;
    bench::ActiveWatch watch;
    constexpr int n = sizeof kLetters;
    int index = first, bound = 0;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        const auto w = static_cast<xcb_window_t>(std::stoul(line, nullptr, 0));
        watch.drain();
        input.requestActive(w);
        xcb_flush(input.c);
        bench::Clock::time_point unused;
        if (watch.now() != w && !watch.waitFor(w, 2000, unused)) {
            std::fprintf(stderr, "bind_windows: 0x%x never became active\n", w);
            continue;
        }
        input.key(kSuper, true);
        input.key(kShift, true);
        input.sync();
        bench::sleepMs(settleMs);  // the overlay resolves its target
        for (auto code : {kLetters[(index / n) % n], kLetters[index % n]}) {
            input.key(code, true);
            input.key(code, false);
        }
        input.key(kShift, false);
        input.key(kSuper, false);
        input.sync();
        bench::sleepMs(settleMs);
        ++index;
        ++bound;
    }
    std::printf("bound %d\n", bound);
    return 0;
}
