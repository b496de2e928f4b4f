// Moves the pointer back and forth through XTest relative motion (which makes
// raw motion events, as a mouse does) for a while, with no key held.
//
//   pointer_motion SECONDS [MOVES_PER_SECOND (default 200)]
#include "bench/bench_x.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pointer_motion SECONDS [MOVES_PER_SECOND]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const int rate = argc > 2 ? std::atoi(argv[2]) : 200;
    bench::X x;
    const auto step = std::chrono::microseconds(1000000 / rate);
    const auto end = bench::Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    auto next = bench::Clock::now();
    int moves = 0;
    while (bench::Clock::now() < end) {
        x.motion((moves / 50) % 2 ? -4 : 4, 1 - 2 * ((moves / 100) % 2));
        xcb_flush(x.c);
        ++moves;
        next += step;
        std::this_thread::sleep_until(next);
    }
    x.sync();
    std::printf("moves %d\n", moves);
    return 0;
}
