// sway_switch_latency: the time from a key typed on a virtual keyboard to
// what it causes on sway, in one process, so that both ends are stamped by
// the same clock with nothing in between: the injection is flushed to sway
// right after the first stamp, and the second is taken as the event is read
// from sway's IPC socket (or the window's log line from the file it grows).
//
//   sway_switch_latency switch [--rounds N] [--settle-ms S] VARIANT...
//       VARIANT is NAME:FROM,FROM...:TARGET:KEY,KEY...  Each round runs every
//       variant once, in an order that turns each round: focus the next FROM
//       con (they take turns), hold Super, tap every KEY but the last, then
//       stamp, press the last and wait for sway's window event that focuses
//       TARGET. The first variant is the baseline of the table.
//   sway_switch_latency keys [--samples N] [--settle-ms S] LABEL LOG KEYCODE KEY
//       taps KEY N times and waits for the line "key KEYCODE ..." that the
//       focused test window appends to LOG.
//
// Prints one "sample MEASURE VARIANT MS" line per sample (tab-separated,
// milliseconds). It measures; it judges nothing.
#include "platform/linux/sway/sway_ipc_codec.h"
#include "tests/sway/input_devices.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using winhop::linux_host::SwayIpcDecoder;
using winhop::linux_host::SwayIpcMessage;
namespace ipc = winhop::linux_host::sway_ipc;
namespace tests = winhop::sway_tests;

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "sway_switch_latency: %s\n", why.c_str());
    std::exit(1);
}

// A blocking connection to sway's IPC: the benchmark waits on purpose.
class Ipc {
public:
    Ipc() {
        const char* path = std::getenv("SWAYSOCK");
        if (!path || !*path) die("SWAYSOCK is not set");
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            die(std::string("cannot reach sway at ") + path + ": " + std::strerror(errno));
    }
    ~Ipc() { close(fd_); }
    Ipc(const Ipc&) = delete;
    Ipc& operator=(const Ipc&) = delete;

    void send(std::uint32_t type, const std::string& payload) {
        const std::string bytes = winhop::linux_host::encodeSwayIpcMessage(type, payload);
        if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            die("sway's IPC socket took no more");
    }
    // The next message, or none by the deadline.
    std::optional<SwayIpcMessage> next(Clock::time_point deadline) {
        for (;;) {
            if (auto message = decoder_.next()) return message;
            if (decoder_.failed()) die("sway sent what cannot be read: " + decoder_.error());
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() < 0) return std::nullopt;
            pollfd pfd{fd_, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
            char chunk[65536];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n <= 0) die("sway closed its IPC socket");
            decoder_.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
        }
    }
    std::string request(std::uint32_t type, const std::string& payload) {
        send(type, payload);
        for (;;) {
            auto message = next(Clock::now() + std::chrono::seconds(5));
            if (!message) die("sway did not answer " + ipc::typeName(type));
            if (!message->isEvent()) return message->payload;
        }
    }

private:
    int fd_ = -1;
    SwayIpcDecoder decoder_;
};

// The con a window event focuses, or -1. sway writes "change" first and the
// container's own "id" first inside it.
long focusedBy(const SwayIpcMessage& message) {
    if (message.type != ipc::WindowEvent) return -1;
    const std::string& p = message.payload;
    const auto change = p.find("\"change\"");
    if (change == std::string::npos || p.find("\"focus\"", change) != p.find('"', p.find(':', change))) return -1;
    const auto container = p.find("\"container\"");
    const auto id = container == std::string::npos ? container : p.find("\"id\"", container);
    if (id == std::string::npos) return -1;
    return std::strtol(p.c_str() + p.find(':', id) + 1, nullptr, 10);
}

struct Devices {
    wl_display* display = nullptr;
    tests::Globals globals;
    wl_registry* registry = nullptr;
    std::optional<tests::InputDevices> devices;

    Devices() {
        display = wl_display_connect(nullptr);
        if (!display) die("cannot connect to the compositor");
        registry = tests::listenForGlobals(display, globals);
        wl_display_roundtrip(display);
        auto keymap = tests::InputKeymap::create(tests::KeymapNames{});
        if (!keymap) die("xkbcommon made no us keymap");
        devices.emplace(display, globals, std::move(*keymap));
        if (!devices->hasKeyboard()) die("the compositor offers no virtual keyboard");
        wl_display_roundtrip(display);
    }
    ~Devices() {
        devices->releaseAll();
        wl_display_roundtrip(display);
        devices.reset();
        tests::destroyGlobals(globals);
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
    }
    void run(const std::string& line) {
        const std::string problem = devices->run(line);
        if (!problem.empty()) die("\"" + line + "\": " + problem);
        wl_display_flush(display);
    }
    void sync() { wl_display_roundtrip(display); }
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Variant {
    std::string name;
    std::vector<long> from;
    long target = 0;
    std::vector<std::string> keys;
    std::size_t turn = 0;
    int timeouts = 0;
};

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, by);) parts.push_back(part);
    return parts;
}

std::optional<Variant> parseVariant(const std::string& text) {
    const auto fields = split(text, ':');
    if (fields.size() != 4) return std::nullopt;
    Variant v;
    v.name = fields[0];
    for (const auto& con : split(fields[1], ',')) v.from.push_back(std::atol(con.c_str()));
    v.target = std::atol(fields[2].c_str());
    v.keys = split(fields[3], ',');
    if (v.name.empty() || v.from.empty() || v.target <= 0 || v.keys.empty()) return std::nullopt;
    return v;
}

// Waits until sway says CON is focused; false at the deadline.
bool awaitFocus(Ipc& events, long con, Clock::time_point deadline) {
    while (auto message = events.next(deadline))
        if (focusedBy(*message) == con) return true;
    return false;
}

int measureSwitch(int rounds, int settleMs, std::vector<Variant> variants) {
    Ipc events, commands;
    if (events.request(ipc::Subscribe, "[\"window\"]").find("true") == std::string::npos)
        die("sway refused the window events");
    Devices input;
    const auto settle = std::chrono::milliseconds(settleMs);
    std::printf("baseline\tswitch\t%s\n", variants.front().name.c_str());
    // A focus command to the con already focused sends no event: start from
    // one we know, whether or not sway says so.
    long focused = variants.front().target;
    commands.request(ipc::RunCommand, "[con_id=" + std::to_string(focused) + "] focus");
    awaitFocus(events, focused, Clock::now() + std::chrono::milliseconds(300));
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < variants.size(); ++k) {
            Variant& v = variants[(k + static_cast<std::size_t>(round)) % variants.size()];
            const long from = v.from[v.turn++ % v.from.size()];
            if (from != focused) {
                commands.request(ipc::RunCommand, "[con_id=" + std::to_string(from) + "] focus");
                if (!awaitFocus(events, from, Clock::now() + std::chrono::seconds(2)))
                    die("con " + std::to_string(from) + " was never focused");
            }
            std::this_thread::sleep_for(settle);
            input.run("down Super_L");
            input.sync();
            std::this_thread::sleep_for(settle);
            for (std::size_t i = 0; i + 1 < v.keys.size(); ++i) {
                input.run("tap " + v.keys[i]);
                input.sync();
                std::this_thread::sleep_for(settle);
            }
            const auto start = Clock::now();
            input.run("down " + v.keys.back());
            const bool arrived = awaitFocus(events, v.target, start + std::chrono::seconds(2));
            const double ms = millisecondsSince(start);
            input.run("up " + v.keys.back());
            input.run("up Super_L");
            input.sync();
            if (arrived) {
                std::printf("sample\tswitch\t%s\t%.3f\n", v.name.c_str(), ms);
                focused = v.target;
            } else {
                ++v.timeouts;
                focused = -1;
            }
            std::fflush(stdout);
        }
    }
    for (const auto& v : variants)
        if (v.timeouts) std::fprintf(stderr, "sway_switch_latency: %s timed out %d times\n", v.name.c_str(), v.timeouts);
    return 0;
}

// Key lines the window has logged so far, counted as the log grows.
class KeyLog {
public:
    KeyLog(const std::string& path, const std::string& keycode)
        : path_(path), prefix_("key " + keycode + " ") {
        inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (inotify_ < 0 || inotify_add_watch(inotify_, path.c_str(), IN_MODIFY) < 0)
            die("cannot watch " + path);
        readNew();
    }
    ~KeyLog() { close(inotify_); }
    KeyLog(const KeyLog&) = delete;
    KeyLog& operator=(const KeyLog&) = delete;

    int seen() const { return seen_; }
    // Waits until more than `count` keys are logged; false at the deadline.
    bool awaitMore(int count, Clock::time_point deadline) {
        while (readNew() <= count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() < 0) return false;
            pollfd pfd{inotify_, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left.count()) + 1) > 0) {
                char drain[4096];
                while (read(inotify_, drain, sizeof drain) > 0) {
                }
            }
        }
        return true;
    }

private:
    int readNew() {
        std::ifstream file(path_);
        file.seekg(static_cast<std::streamoff>(offset_));
        std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        pending_ += chunk;
        offset_ += chunk.size();
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            if (pending_.compare(0, prefix_.size(), prefix_) == 0) ++seen_;
            pending_.erase(0, end + 1);
        }
        return seen_;
    }

    std::string path_, prefix_, pending_;
    std::size_t offset_ = 0;
    int seen_ = 0;
    int inotify_ = -1;
};

int measureKeys(int samples, int settleMs, const std::string& label, const std::string& log,
                const std::string& keycode, const std::string& key) {
    KeyLog keys(log, keycode);
    Devices input;
    int timeouts = 0;
    std::printf("baseline\tplain key\tnot running\n");
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        const int before = keys.seen();
        const auto start = Clock::now();
        input.run("down " + key);
        const bool arrived = keys.awaitMore(before, start + std::chrono::seconds(2));
        const double ms = millisecondsSince(start);
        input.run("up " + key);
        input.sync();
        if (arrived)
            std::printf("sample\tplain key\t%s\t%.3f\n", label.c_str(), ms);
        else
            ++timeouts;
    }
    if (timeouts) std::fprintf(stderr, "sway_switch_latency: %s: %d keys never arrived\n", label.c_str(), timeouts);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) die("usage: sway_switch_latency switch|keys ... (see the source's head)");
    const std::string mode = args.front();
    int count = mode == "switch" ? 200 : 100, settleMs = 20;
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if ((args[i] == "--rounds" || args[i] == "--samples") && i + 1 < args.size())
            count = std::atoi(args[++i].c_str());
        else if (args[i] == "--settle-ms" && i + 1 < args.size())
            settleMs = std::atoi(args[++i].c_str());
        else
            rest.push_back(args[i]);
    }
    if (mode == "keys") {
        if (rest.size() != 4) die("usage: sway_switch_latency keys [--samples N] [--settle-ms S] LABEL LOG KEYCODE KEY");
        return measureKeys(count, settleMs, rest[0], rest[1], rest[2], rest[3]);
    }
    if (mode != "switch" || rest.empty()) die("usage: sway_switch_latency switch [--rounds N] [--settle-ms S] VARIANT...");
    std::vector<Variant> variants;
    for (const auto& text : rest) {
        auto v = parseVariant(text);
        if (!v) die("bad variant " + text + " (NAME:FROM,FROM:TARGET:KEY,KEY)");
        variants.push_back(std::move(*v));
    }
    return measureSwitch(count, settleMs, std::move(variants));
}
