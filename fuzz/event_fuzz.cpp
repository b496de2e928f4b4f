// Random event sequences into the event callback on the simulated desktop,
// the invariants checked after every event.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/event_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider bytes(data, size);
    winhop::fuzz::EventDriver driver;
    const auto choose = [&](std::uint64_t bound) {
        return bytes.ConsumeIntegralInRange<std::uint64_t>(0, bound - 1);
    };
    while (bytes.remaining_bytes() > 0) driver.step(choose);
    return 0;
}
