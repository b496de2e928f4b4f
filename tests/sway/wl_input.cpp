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
#include "tests/sway/input_devices.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace winhop::sway_tests {
namespace {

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
bool serve(wl_display* display, InputDevices& devices, int signals) {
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
            const std::string problem = devices.run(line);
            if (!problem.empty())
                std::fprintf(stderr, "wl_input: line %d \"%s\": %s\n", lineNumber, line.c_str(), problem.c_str());
            if (wl_display_get_error(display)) return false;
        }
    }
}

// Sets the devices up, serves the commands, and lets go of everything at the
// end; the exit status.
int injectUntilDone(wl_display* display, InputKeymap keymap, int signals) {
    Globals globals;
    wl_registry* registry = listenForGlobals(display, globals);
    wl_display_roundtrip(display);
    int status = 0;
    {
        InputDevices devices(display, globals, std::move(keymap));
        if (!devices.hasKeyboard())
            std::fprintf(stderr, "wl_input: no virtual keyboard: the compositor offers no %s\n",
                         globals.seat ? zwp_virtual_keyboard_manager_v1_interface.name : "seat");
        if (!devices.hasPointer())
            std::fprintf(stderr, "wl_input: no virtual pointer: the compositor offers no %s\n",
                         globals.seat ? zwlr_virtual_pointer_manager_v1_interface.name : "seat");
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "wl_input: the compositor refused the devices: %s\n",
                         std::strerror(wl_display_get_error(display)));
            status = 1;
        } else {
            std::printf("ready\n");
            std::fflush(stdout);
            if (serve(display, devices, signals)) {
                devices.releaseAll();
                wl_display_roundtrip(display);
            } else {
                std::fprintf(stderr, "wl_input: lost the compositor: %s\n",
                             std::strerror(wl_display_get_error(display)));
                status = 1;
            }
        }
    }
    destroyGlobals(globals);
    wl_registry_destroy(registry);
    return status;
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
    const int status = injectUntilDone(display, std::move(*keymap), signals);
    wl_display_disconnect(display);
    return status;
}
