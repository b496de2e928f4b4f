// wl_input: a test's keyboard and mouse on a wlroots compositor (sway). It
// holds one virtual keyboard with a real keymap, the way a physical keyboard
// is one device for its whole life, and one virtual pointer, and reads
// commands a line at a time from stdin so that a test can hold a key across
// as many steps as it likes:
//
//   down KEY...        press keys (xkb keysym names: Super_L, a, Return)
//   up KEY...          release them
//   tap KEY...         press and release each in turn
//   group N            make layout group N (0-based) the active one
//   move X Y           put the pointer at X,Y in the compositor's layout
//   press [BUTTON]     press a button (left, right or middle; left if none)
//   release [BUTTON]   release it
//   click [BUTTON]     press and release it
//   release-all        let go of every key and button still held
//   sync               wait until the compositor has handled everything
//                      sent so far, then print "ok"
//
// It prints "ready" once the devices exist. On end of input, SIGTERM, SIGINT
// or SIGHUP it lets go of everything it still holds before it exits: a test
// that ends or is stopped must never leave Super down in the compositor.
// A line it cannot carry out is reported on stderr with the line itself and
// changes nothing.
//
//   wl_input [--layout us,ru] [--variant V] [--model M] [--options O]
#include "tests/sway/input_keymap.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace winhop::sway_tests {
namespace {

struct Output {
    wl_output* proxy = nullptr;
    std::int32_t x = 0, y = 0, width = 0, height = 0, scale = 1;
};

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;  // by address: each is its listener's data
};

void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
}
void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                std::int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->width = width;
    output->height = height;
}
void outputScale(void* data, wl_output*, std::int32_t scale) {
    static_cast<Output*>(data)->scale = scale > 0 ? scale : 1;
}
void outputDone(void*, wl_output*) {}
void outputText(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{outputGeometry, outputMode, outputDone, outputScale, outputText,
                                         outputText};

void addGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    const std::string_view which = interface;
    if (which == wl_seat_interface.name && !globals->seat) {
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (which == wl_output_interface.name) {
        Output& output = *globals->outputs.emplace_back(std::make_unique<Output>());
        output.proxy = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 2)));
        wl_output_add_listener(output.proxy, &kOutputListener, &output);
    }
}
void removeGlobal(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{addGlobal, removeGlobal};

std::uint32_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Hands the keymap to the compositor as it wants it: in a file it maps.
bool uploadKeymap(zwp_virtual_keyboard_v1* keyboard, const std::string& text) {
    const int fd = memfd_create("wl_input-keymap", MFD_CLOEXEC);
    if (fd < 0) return false;
    const std::size_t size = text.size() + 1;  // with its terminating NUL
    bool written = true;
    for (std::size_t done = 0; written && done < size;) {
        const ssize_t n = write(fd, text.c_str() + done, size - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else written = n < 0 && errno == EINTR;
    }
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(size));
    close(fd);
    return written;
}

class Injector {
public:
    Injector(wl_display* display, Globals& globals, InputKeymap keymap)
        : display_(display), globals_(globals), keymap_(std::move(keymap)) {
        if (globals_.seat && globals_.keyboards) {
            keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals_.keyboards,
                                                                                globals_.seat);
            if (!uploadKeymap(keyboard_, keymap_.text())) {
                std::fprintf(stderr, "wl_input: cannot hand the keymap over: %s\n", std::strerror(errno));
                zwp_virtual_keyboard_v1_destroy(keyboard_);
                keyboard_ = nullptr;
            }
        }
        if (globals_.seat && globals_.pointers)
            pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals_.pointers,
                                                                              globals_.seat);
    }

    bool hasKeyboard() const { return keyboard_; }
    bool hasPointer() const { return pointer_; }

    // Carries out one command line; the reason when it cannot.
    std::string run(const std::string& line) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        std::vector<std::string> args;
        for (std::string arg; words >> arg;) args.push_back(arg);
        if (verb.empty() || verb.front() == '#') return {};
        if (verb == "down" || verb == "up" || verb == "tap") return keys(verb, args);
        if (verb == "group") return group(args);
        if (verb == "move") return move(args);
        if (verb == "press" || verb == "release" || verb == "click") return button(verb, args);
        if (verb == "release-all") {
            releaseAll();
            return {};
        }
        if (verb == "sync") {
            if (wl_display_roundtrip(display_) < 0) return "the compositor is gone";
            std::printf("ok\n");
            std::fflush(stdout);
            return {};
        }
        return "unknown command " + verb;
    }

    void releaseAll() {
        while (!heldKeys_.empty()) key(heldKeys_.back(), false);
        while (!heldButtons_.empty()) pressButton(heldButtons_.back(), false);
    }

private:
    std::string keys(const std::string& verb, const std::vector<std::string>& names) {
        if (!keyboard_) return "no virtual keyboard (the compositor lacks zwp_virtual_keyboard_manager_v1)";
        if (names.empty()) return verb + " needs a key name";
        std::vector<std::uint32_t> codes;
        for (const std::string& name : names) {
            const auto code = keymap_.keyFor(name);
            if (!code) return "unknown key " + name;
            const bool held = std::find(heldKeys_.begin(), heldKeys_.end(), *code) != heldKeys_.end();
            if (verb == "down" && held) return name + " is already down";
            if (verb == "up" && !held) return name + " is not down";
            if (verb == "tap" && held) return name + " is held down: tap it after up";
            codes.push_back(*code);
        }
        for (std::uint32_t code : codes) {
            if (verb != "up") key(code, true);
            if (verb != "down") key(code, false);
        }
        return {};
    }

    void key(std::uint32_t code, bool down) {
        zwp_virtual_keyboard_v1_key(keyboard_, nowMs(), code,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        if (down) heldKeys_.push_back(code);
        else heldKeys_.erase(std::remove(heldKeys_.begin(), heldKeys_.end(), code), heldKeys_.end());
        // A virtual keyboard's keys do not move the compositor's modifier
        // state: the client says it, after the key, as a keyboard would.
        sendModifiers(down ? keymap_.press(code) : keymap_.release(code));
    }

    void sendModifiers(const ModifierState& state) {
        if (sentModifiers_ && state == *sentModifiers_) return;
        zwp_virtual_keyboard_v1_modifiers(keyboard_, state.depressed, state.latched, state.locked, state.group);
        sentModifiers_ = state;
    }

    std::string group(const std::vector<std::string>& args) {
        if (!keyboard_) return "no virtual keyboard";
        std::uint32_t group = 0;
        if (args.size() != 1 || !parse(args[0], group)) return "group needs one number";
        if (group >= keymap_.layoutCount())
            return "the keymap has " + std::to_string(keymap_.layoutCount()) + " groups";
        sendModifiers(keymap_.lockGroup(group));
        return {};
    }

    std::string move(const std::vector<std::string>& args) {
        if (!pointer_) return "no virtual pointer (the compositor lacks zwlr_virtual_pointer_manager_v1)";
        std::uint32_t x = 0, y = 0;
        if (args.size() != 2 || !parse(args[0], x) || !parse(args[1], y)) return "move needs X and Y";
        // Absolute motion is a fraction of the extent, which the compositor
        // maps onto its whole layout: the box around every output.
        std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (const auto& output : globals_.outputs) {
            if (output->width <= 0) continue;
            left = std::min(left, output->x);
            top = std::min(top, output->y);
            right = std::max(right, output->x + output->width / output->scale);
            bottom = std::max(bottom, output->y + output->height / output->scale);
        }
        if (left >= right) return "no output is known yet";
        const std::int64_t relX = std::int64_t{x} - left, relY = std::int64_t{y} - top;
        if (relX < 0 || relY < 0 || relX >= right - left || relY >= bottom - top)
            return "outside the outputs (" + std::to_string(left) + "," + std::to_string(top) + " to " +
                   std::to_string(right) + "," + std::to_string(bottom) + ")";
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, nowMs(), static_cast<std::uint32_t>(relX),
                                                static_cast<std::uint32_t>(relY),
                                                static_cast<std::uint32_t>(right - left),
                                                static_cast<std::uint32_t>(bottom - top));
        zwlr_virtual_pointer_v1_frame(pointer_);
        return {};
    }

    std::string button(const std::string& verb, const std::vector<std::string>& args) {
        if (!pointer_) return "no virtual pointer";
        const std::string name = args.empty() ? "left" : args[0];
        std::uint32_t code = 0;
        if (name == "left") code = BTN_LEFT;
        else if (name == "right") code = BTN_RIGHT;
        else if (name == "middle") code = BTN_MIDDLE;
        else return "unknown button " + name;
        const bool held = std::find(heldButtons_.begin(), heldButtons_.end(), code) != heldButtons_.end();
        if (verb != "release" && held) return name + " is already pressed";
        if (verb == "release" && !held) return name + " is not pressed";
        if (verb != "release") pressButton(code, true);
        if (verb != "press") pressButton(code, false);
        return {};
    }

    void pressButton(std::uint32_t code, bool down) {
        zwlr_virtual_pointer_v1_button(pointer_, nowMs(), code,
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_);
        if (down) heldButtons_.push_back(code);
        else heldButtons_.erase(std::remove(heldButtons_.begin(), heldButtons_.end(), code), heldButtons_.end());
    }

    static bool parse(const std::string& text, std::uint32_t& value) {
        if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = static_cast<std::uint32_t>(std::stoul(text));
        return true;
    }

    wl_display* display_;
    Globals& globals_;
    InputKeymap keymap_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    std::vector<std::uint32_t> heldKeys_;
    std::vector<std::uint32_t> heldButtons_;
    std::optional<ModifierState> sentModifiers_;
};

bool parseArguments(int argc, char** argv, KeymapNames& names) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        std::string* field = option == "--layout"    ? &names.layout
                             : option == "--variant" ? &names.variant
                             : option == "--model"   ? &names.model
                             : option == "--options" ? &names.options
                             : option == "--rules"   ? &names.rules
                                                     : nullptr;
        if (!field || i + 1 == argc) return false;
        *field = argv[++i];
    }
    return true;
}

// Reads stdin and the compositor together until stdin ends or a signal
// asks us to stop; false when the compositor went away.
bool serve(wl_display* display, Injector& injector, int signals) {
    std::string pending;
    int lineNumber = 0;
    for (;;) {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        wl_display_flush(display);
        pollfd fds[] = {{STDIN_FILENO, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}, {signals, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            wl_display_cancel_read(display);
            if (errno == EINTR) continue;
            return true;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (wl_display_read_events(display) < 0) return false;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) return false;
        if (fds[2].revents & POLLIN) return true;
        if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
        char chunk[4096];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        pending.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            ++lineNumber;
            const std::string problem = injector.run(line);
            if (!problem.empty())
                std::fprintf(stderr, "wl_input: line %d \"%s\": %s\n", lineNumber, line.c_str(), problem.c_str());
            if (wl_display_get_error(display)) return false;
        }
    }
}

}  // namespace
}  // namespace winhop::sway_tests

int main(int argc, char** argv) {
    using namespace winhop::sway_tests;
    KeymapNames names;
    if (!parseArguments(argc, argv, names)) {
        std::fprintf(stderr, "usage: wl_input [--layout L] [--variant V] [--model M] [--options O] [--rules R]\n");
        return 2;
    }
    // The signals that end a test arrive as input, so that their answer is
    // the same orderly release as the end of stdin.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int signals = signalfd(-1, &stops, SFD_CLOEXEC);

    auto keymap = InputKeymap::create(names);
    if (!keymap) {
        std::fprintf(stderr, "wl_input: xkbcommon cannot make a keymap of layout \"%s\" variant \"%s\"\n",
                     names.layout.c_str(), names.variant.c_str());
        return 1;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wl_input: cannot connect to the compositor (WAYLAND_DISPLAY=%s): %s\n",
                     std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "", std::strerror(errno));
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);

    Injector injector(display, globals, std::move(*keymap));
    if (!injector.hasKeyboard())
        std::fprintf(stderr, "wl_input: no virtual keyboard: the compositor offers no %s\n",
                     globals.seat ? zwp_virtual_keyboard_manager_v1_interface.name : "seat");
    if (!injector.hasPointer())
        std::fprintf(stderr, "wl_input: no virtual pointer: the compositor offers no %s\n",
                     globals.seat ? zwlr_virtual_pointer_manager_v1_interface.name : "seat");
    if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "wl_input: the compositor refused the devices (error %d)\n",
                     wl_display_get_error(display));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    const bool connected = serve(display, injector, signals);
    if (!connected) {
        std::fprintf(stderr, "wl_input: lost the compositor (error %d)\n", wl_display_get_error(display));
        return 1;
    }
    injector.releaseAll();
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
