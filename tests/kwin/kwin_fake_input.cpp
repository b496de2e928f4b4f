// Keys and pointer motion for the KWin tests, through KWin's own
// org_kde_kwin_fake_input (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 lets it in).
// One command a line on stdin:
//
//   down KEY | up KEY | tap KEY    KEY an evdev name below or a number
//   move X Y                       the pointer, relative, in logical pixels
//   sync                           prints "synced N" once KWin has handled
//                                  every command before it (a round trip:
//                                  KWin handles fake input as it reads it)
//   timed KEY FILE LINE            presses KEY and prints "took MICROSECONDS"
//                                  once FILE has a new line LINE (a test
//                                  window's "active"), or "timeout" after 5 s;
//                                  KEY stays down (the benchmark's clock)
//
// A key pressed and not released is released when stdin ends or on SIGTERM,
// SIGINT or SIGHUP: a key left down in KWin stays down for every client.
// Prints "ready" once bound.
#include <wayland-client.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <fstream>

#include "fake-input-client-protocol.h"

namespace {

// evdev codes (linux/input-event-codes.h) of the keys the tests type.
const std::map<std::string, unsigned> kKeys = {
    {"Escape", 1},  {"1", 2},       {"2", 3},        {"3", 4},       {"4", 5},
    {"5", 6},       {"6", 7},       {"7", 8},        {"8", 9},       {"9", 10},
    {"0", 11},      {"minus", 12},  {"equal", 13},   {"BackSpace", 14}, {"Tab", 15},
    {"q", 16},      {"w", 17},      {"e", 18},       {"r", 19},      {"t", 20},
    {"y", 21},      {"u", 22},      {"i", 23},       {"o", 24},      {"p", 25},
    {"Return", 28}, {"Control_L", 29}, {"a", 30},    {"s", 31},      {"d", 32},
    {"f", 33},      {"g", 34},      {"h", 35},       {"j", 36},      {"k", 37},
    {"l", 38},      {"Shift_L", 42}, {"z", 44},      {"x", 45},      {"c", 46},
    {"v", 47},      {"b", 48},      {"n", 49},       {"m", 50},      {"Alt_L", 56},
    {"space", 57},  {"Up", 103},    {"Left", 105},   {"Right", 106}, {"Down", 108},
    {"Super_L", 125},
};

wl_display* display = nullptr;
org_kde_kwin_fake_input* input = nullptr;
std::set<unsigned> held;
volatile std::sig_atomic_t stopSignal = 0;

void globalAdded(void*, wl_registry* registry, std::uint32_t name, const char* interface,
                 std::uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}
void globalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{globalAdded, globalRemoved};

bool keyCode(const std::string& name, unsigned* code) {
    if (const auto it = kKeys.find(name); it != kKeys.end()) {
        *code = it->second;
        return true;
    }
    char* end = nullptr;
    const unsigned long number = std::strtoul(name.c_str(), &end, 10);
    if (name.empty() || *end || number > 767) return false;
    *code = static_cast<unsigned>(number);
    return true;
}

void key(unsigned code, bool down) {
    org_kde_kwin_fake_input_keyboard_key(input, code, down ? 1 : 0);
    if (down)
        held.insert(code);
    else
        held.erase(code);
}

void releaseAll() {
    if (!input) return;
    for (unsigned code : std::set<unsigned>(held)) key(code, false);
    wl_display_roundtrip(display);
}

// Lines equal to `text` in `path`.
std::size_t countLines(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line == text;
    return n;
}

void timed(unsigned code, const std::string& path, const std::string& text) {
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, path.c_str(), IN_MODIFY);
    const std::size_t before = countLines(path, text);
    key(code, true);
    wl_display_flush(display);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(5);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        if (countLines(path, text) > before) {
            seen = true;
            break;
        }
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 50) > 0) {
            char events[4096];
            if (::read(watch, events, sizeof events) < 0) {}
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(watch);
    if (seen)
        std::printf("took %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    else
        std::printf("timeout\n");
    std::fflush(stdout);
}

bool run(const std::string& line, unsigned long* syncs) {
    std::istringstream words(line);
    std::string verb, arg;
    words >> verb;
    if (verb.empty()) return true;
    if (verb == "sync") {
        if (wl_display_roundtrip(display) < 0) return false;
        std::printf("synced %lu\n", ++*syncs);
        std::fflush(stdout);
        return true;
    }
    if (verb == "move") {
        double x = 0, y = 0;
        if (!(words >> x >> y)) return false;
        org_kde_kwin_fake_input_pointer_motion(input, wl_fixed_from_double(x),
                                               wl_fixed_from_double(y));
        return wl_display_flush(display) >= 0;
    }
    unsigned code = 0;
    if (verb == "timed") {
        std::string path, text;
        if (!(words >> arg >> path >> text) || !keyCode(arg, &code)) return false;
        timed(code, path, text);
        return true;
    }
    if (!(words >> arg) || !keyCode(arg, &code)) {
        std::fprintf(stderr, "kwin_fake_input: no key named \"%s\"\n", arg.c_str());
        return true;
    }
    if (verb == "down" || verb == "tap") key(code, true);
    if (verb == "up" || verb == "tap") key(code, false);
    if (verb != "down" && verb != "up" && verb != "tap")
        std::fprintf(stderr, "kwin_fake_input: unknown command \"%s\"\n", verb.c_str());
    return wl_display_flush(display) >= 0;
}

}  // namespace

int main() {
    for (int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, [](int n) { stopSignal = n; });
    display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "kwin_fake_input: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!input) {
        std::fprintf(stderr, "kwin_fake_input: KWin offers no org_kde_kwin_fake_input v4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "winhop tests", "typing for the tests");
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);

    unsigned long syncs = 0;
    std::string pending;
    bool ok = true;
    while (ok && !stopSignal) {
        pollfd fds[2] = {{0, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;  // a signal: the loop looks at it
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (wl_display_dispatch(display) < 0) {
                std::fprintf(stderr, "kwin_fake_input: lost KWin\n");
                return 1;
            }
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; ok && (end = pending.find('\n')) != std::string::npos;) {
            ok = run(pending.substr(0, end), &syncs);
            pending.erase(0, end + 1);
        }
    }
    releaseAll();
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return ok ? 0 : 1;
}
