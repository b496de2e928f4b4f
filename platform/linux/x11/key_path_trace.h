#pragma once

#include <cstdint>

namespace winhop::linux_host::key_path_trace {

// Timestamps along the path of a key through winhop, for working out where
// the time of one switch goes. Switched on by the environment variable
// WINHOP_KEY_TRACE naming a file, which gets one line per mark at exit:
// "NANOSECONDS THREAD WHAT VALUE", on CLOCK_MONOTONIC, the clock that
// `perf record -k CLOCK_MONOTONIC` stamps the server's and window manager's
// system calls with. Off, a mark costs one test of a flag.
extern bool on;
void record(const char* what, std::uint64_t value);
inline void mark(const char* what, std::uint64_t value = 0) {
    if (on) record(what, value);
}
// Reads the environment and makes room; called once, before the first mark.
void start();

}  // namespace winhop::linux_host::key_path_trace
