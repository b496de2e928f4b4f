// The long run: many random events through the callback on the simulated
// desktop, the invariants checked after each. Built into every build; run it
// from the sanitizer build (scripts/soak) to have every event checked by
// AddressSanitizer and UndefinedBehaviorSanitizer as well.
//   event_soak [events] [seed]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "fuzz/event_driver.h"

int main(int argc, char** argv) {
    const unsigned long long events = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::mt19937_64 random(seed);
    const auto choose = [&](std::uint64_t bound) {
        return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(random);
    };
    const auto start = std::chrono::steady_clock::now();
    // A fresh desktop now and then, so that runs of bindings build up and end.
    unsigned long long done = 0;
    std::size_t mostBindings = 0;
    while (done < events) {
        winhop::fuzz::EventDriver driver;
        for (int i = 0; i < 10000 && done < events; ++i, ++done) {
            driver.step(choose);
            if (driver.bindings() > mostBindings) mostBindings = driver.bindings();
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu events, seed %llu, invariants held after each; at most %zu bindings; "
                "%.1f s (%.0f events/s)\n",
                done, seed, mostBindings, seconds, done / seconds);
    return 0;
}
