#include "platform/linux/x11/key_path_trace.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <string>

namespace winhop::linux_host::key_path_trace {

bool on = false;

namespace {

struct Mark {
    std::uint64_t ns;
    const char* what;
    std::uint64_t value;
    long thread;
};

// Fixed room, taken before the first mark: a mark never allocates, and a
// long run keeps its first marks rather than growing.
constexpr std::size_t kRoom = 1u << 20;
std::unique_ptr<Mark[]> marks;
std::atomic<std::size_t> used{0};
std::string path;

void save() {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "winhop: cannot write the key trace to %s\n", path.c_str());
        return;
    }
    const std::size_t n = std::min(used.load(), kRoom);
    for (std::size_t i = 0; i < n; ++i)
        std::fprintf(out, "%llu %ld %s %llu\n", static_cast<unsigned long long>(marks[i].ns),
                     marks[i].thread, marks[i].what, static_cast<unsigned long long>(marks[i].value));
    std::fclose(out);
}

}  // namespace

void start() {
    const char* file = std::getenv("WINHOP_KEY_TRACE");
    if (on || !file || !*file) return;
    path = file;
    marks.reset(new Mark[kRoom]);
    on = true;
    std::atexit(save);
}

void record(const char* what, std::uint64_t value) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Asked once per thread: a system call per mark would show among the
    // calls being traced.
    thread_local const long thread = static_cast<long>(::syscall(SYS_gettid));
    const std::size_t i = used.fetch_add(1, std::memory_order_relaxed);
    if (i >= kRoom) return;
    marks[i] = {static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec),
                what, value, thread};
}

}  // namespace winhop::linux_host::key_path_trace
