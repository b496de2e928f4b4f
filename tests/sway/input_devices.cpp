/*
 * Turns text commands into virtual keyboard and pointer input for a Wayland compositor.
 * `listenForGlobals` collects the compositor's interfaces and outputs as events are dispatched,
 * and `InputDevices` creates its devices from them, so the globals have to be in before it is
 * constructed. `run` then splits each line and hands it to a helper, which returns an empty string
 * on success or the reason for a failure. The lists of held keys and buttons let it refuse
 * contradictory commands and release whatever is still down.
 */
#include "tests/sway/input_devices.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string_view>

namespace winhop::sway_tests {
namespace {

// Position and size are in the compositor's layout coordinates, the same ones that `move` takes;
// `data` is the `Output` given to the listener in `watchOutput`.
void logicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
}
void logicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->width = width;
    output->height = height;
}
// Nothing waits for the end of a batch, since each value is stored as it comes.
void logicalDone(void*, zxdg_output_v1*) {}
void logicalText(void*, zxdg_output_v1*, const char*) {}
// Every slot is filled, even for events of no interest, because libwayland aborts when an event
// meets a null handler.
const zxdg_output_v1_listener kLogicalListener{logicalPosition, logicalSize, logicalDone, logicalText,
                                               logicalText};

// The output manager and the outputs may be announced in either order, so this runs when either
// appears. It does nothing until both are there, and the check on `logical` keeps an output from
// being set up twice.
void watchOutput(Globals& globals, Output& output) {
    if (output.logical || !globals.outputManager) return;
    output.logical = zxdg_output_manager_v1_get_xdg_output(globals.outputManager, output.proxy);
    zxdg_output_v1_add_listener(output.logical, &kLogicalListener, &output);
}

void addGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    const std::string_view which = interface;
    // The first seat is kept and later ones are ignored; both virtual devices are created on it.
    if (which == wl_seat_interface.name && !globals->seat) {
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (which == zxdg_output_manager_v1_interface.name) {
        // The version bound may not exceed the one announced, and is held to 3 at most: an
        // announced 2 binds 2, an announced 4 binds 3.
        globals->outputManager = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min<std::uint32_t>(version, 3)));
        // Catches up on outputs that were announced before the manager.
        for (const auto& output : globals->outputs) watchOutput(*globals, *output);
    } else if (which == wl_output_interface.name) {
        // Each output has its own heap allocation because its address becomes listener data, which
        // must stay valid when the vector grows.
        Output& output = *globals->outputs.emplace_back(std::make_unique<Output>());
        output.proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        watchOutput(*globals, output);
    }
}
void removeGlobal(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{addGlobal, removeGlobal};

// Input events carry a 32-bit millisecond time, so the value wraps after about 49.7 days; only
// differences between times mean anything.
std::uint32_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Hands the keymap to the compositor as it wants it: in a file it maps.
bool uploadKeymap(zwp_virtual_keyboard_v1* keyboard, const std::string& text) {
    const int fd = memfd_create("wl_input-keymap", MFD_CLOEXEC);
    if (fd < 0) return false;
    // A text of 10 characters is written as 11 bytes, and the compositor is told 11.
    const std::size_t size = text.size() + 1;  // with its terminating NUL
    bool written = true;
    // A write may take only part of the text, so the loop goes on from `done`. An interrupted
    // write is tried again; any other failure, or a write of nothing, ends it.
    for (std::size_t done = 0; written && done < size;) {
        const ssize_t n = write(fd, text.c_str() + done, size - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else written = n < 0 && errno == EINTR;
    }
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(size));
    // libwayland duplicates the descriptor when it queues the request, so this one can be closed
    // before the request is flushed.
    close(fd);
    return written;
}

bool parseNumber(const std::string& text, std::uint32_t& value) {
    // Nine digits reach at most 999999999, which fits 32 bits, so `stoul` can neither throw nor be
    // cut short. Signs, spaces and decimals are refused; `007` gives 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = static_cast<std::uint32_t>(std::stoul(text));
    return true;
}

}  // namespace

// Nothing is filled in here: the handlers run when the caller dispatches events. `globals` has to
// stay at its address for as long as they can run, since they write through the pointer given
// here.
wl_registry* listenForGlobals(wl_display* display, Globals& globals) {
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    return registry;
}

// Each output's logical object goes before the output it describes, and the managers follow. The
// registry stays with the caller of `listenForGlobals`.
void destroyGlobals(Globals& globals) {
    for (const auto& output : globals.outputs) {
        if (output->logical) zxdg_output_v1_destroy(output->logical);
        wl_output_destroy(output->proxy);
    }
    if (globals.outputManager) zxdg_output_manager_v1_destroy(globals.outputManager);
    if (globals.pointers) zwlr_virtual_pointer_manager_v1_destroy(globals.pointers);
    if (globals.keyboards) zwp_virtual_keyboard_manager_v1_destroy(globals.keyboards);
    if (globals.seat) wl_seat_destroy(globals.seat);
}

InputDevices::InputDevices(wl_display* display, Globals& globals, InputKeymap keymap)
    : display_(display), globals_(globals), keymap_(std::move(keymap)) {
    // A device whose manager or seat is absent stays null, and the commands that need it say so,
    // while the other device still works.
    if (globals_.seat && globals_.keyboards) {
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals_.keyboards,
                                                                            globals_.seat);
        // The keymap has to come before any key, as the protocol makes a key without one an error.
        // A keyboard that did not get it is therefore dropped and treated as absent.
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

InputDevices::~InputDevices() {
    if (keyboard_) zwp_virtual_keyboard_v1_destroy(keyboard_);
    if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
}

// Carries out one command line; the reason when it cannot.
std::string InputDevices::run(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::vector<std::string> args;
    for (std::string arg; words >> arg;) args.push_back(arg);
    // Blank lines and lines starting with # count as done.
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
        // The roundtrip returns once the compositor has processed every request sent before it, so
        // a script that reads `ok` knows its earlier input has arrived. The flush gets the answer
        // out even when stdout is a pipe.
        if (wl_display_roundtrip(display_) < 0) return "the compositor is gone";
        std::printf("ok\n");
        std::fflush(stdout);
        return {};
    }
    return "unknown command " + verb;
}

// Both helpers take the code out of its list, which is what ends the loops. The most recent press
// is released first, so keys held as Shift then A come up as A then Shift.
void InputDevices::releaseAll() {
    while (!heldKeys_.empty()) key(heldKeys_.back(), false);
    while (!heldButtons_.empty()) pressButton(heldButtons_.back(), false);
}

std::string InputDevices::keys(const std::string& verb, const std::vector<std::string>& names) {
    if (!keyboard_) return "no virtual keyboard (the compositor lacks zwp_virtual_keyboard_manager_v1)";
    if (names.empty()) return verb + " needs a key name";
    // All names are resolved and checked before anything is sent, so an unknown second name leaves
    // the first key untouched.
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
    // `tap a b` presses and releases a, then b; it is not a chord. For a chord, `down` leaves its
    // keys held until `up` or `release-all`.
    for (std::uint32_t code : codes) {
        if (verb != "up") key(code, true);
        if (verb != "down") key(code, false);
    }
    return {};
}

// Sends one key event and keeps three things in step: the compositor, the list of held keys and
// the keymap's modifier state.
void InputDevices::key(std::uint32_t code, bool down) {
    zwp_virtual_keyboard_v1_key(keyboard_, nowMs(), code,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (down) heldKeys_.push_back(code);
    else heldKeys_.erase(std::remove(heldKeys_.begin(), heldKeys_.end(), code), heldKeys_.end());
    // A virtual keyboard's keys do not move the compositor's modifier
    // state: the client says it, after the key, as a keyboard would.
    sendModifiers(down ? keymap_.press(code) : keymap_.release(code));
}

void InputDevices::sendModifiers(const ModifierState& state) {
    // Most keys change no modifier, so an unchanged state is not sent again. The first one goes
    // out whatever it is, as there is nothing to compare it with.
    if (sentModifiers_ && state == *sentModifiers_) return;
    zwp_virtual_keyboard_v1_modifiers(keyboard_, state.depressed, state.latched, state.locked, state.group);
    sentModifiers_ = state;
}

std::string InputDevices::group(const std::vector<std::string>& args) {
    if (!keyboard_) return "no virtual keyboard";
    std::uint32_t group = 0;
    if (args.size() != 1 || !parseNumber(args[0], group)) return "group needs one number";
    // Groups count from 0: with two layouts, 0 and 1 are accepted and 2 is refused.
    if (group >= keymap_.layoutCount())
        return "the keymap has " + std::to_string(keymap_.layoutCount()) + " groups";
    sendModifiers(keymap_.lockGroup(group));
    return {};
}

std::string InputDevices::move(const std::vector<std::string>& args) {
    if (!pointer_) return "no virtual pointer (the compositor lacks zwlr_virtual_pointer_manager_v1)";
    std::uint32_t x = 0, y = 0;
    if (args.size() != 2 || !parseNumber(args[0], x) || !parseNumber(args[1], y)) return "move needs X and Y";
    // Absolute motion is a fraction of the extent, which the compositor
    // maps onto its whole layout: the box around every output.
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const auto& output : globals_.outputs) {
        // An output whose logical size has not arrived has no place in the box yet.
        if (output->width <= 0) continue;
        left = std::min(left, output->x);
        top = std::min(top, output->y);
        right = std::max(right, output->x + output->width);
        bottom = std::max(bottom, output->y + output->height);
    }
    if (left >= right) return "no output is known yet";
    // The protocol wants offsets from the box's corner, not layout coordinates. With one 800 by
    // 600 output at 100,0, `move 300 50` sends 200,50 in an extent of 800 by 600. The 64-bit type
    // keeps the subtraction signed, so a point left of or above the box comes out negative and is
    // refused.
    const std::int64_t relX = std::int64_t{x} - left, relY = std::int64_t{y} - top;
    if (relX < 0 || relY < 0 || relX >= right - left || relY >= bottom - top)
        return "outside the outputs (" + std::to_string(left) + "," + std::to_string(top) + " to " +
               std::to_string(right) + "," + std::to_string(bottom) + ")";
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, nowMs(), static_cast<std::uint32_t>(relX),
                                            static_cast<std::uint32_t>(relY),
                                            static_cast<std::uint32_t>(right - left),
                                            static_cast<std::uint32_t>(bottom - top));
    // The frame marks the end of a group of pointer events that belong together.
    zwlr_virtual_pointer_v1_frame(pointer_);
    return {};
}

std::string InputDevices::button(const std::string& verb, const std::vector<std::string>& args) {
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
    // A click passes both conditions, so it presses and then releases; press and release each pass
    // one.
    if (verb != "release") pressButton(code, true);
    if (verb != "press") pressButton(code, false);
    return {};
}

void InputDevices::pressButton(std::uint32_t code, bool down) {
    zwlr_virtual_pointer_v1_button(pointer_, nowMs(), code,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
    // Recorded on each press and removed on release, so `button` can refuse a repeat and
    // `releaseAll` knows what is left.
    if (down) heldButtons_.push_back(code);
    else heldButtons_.erase(std::remove(heldButtons_.begin(), heldButtons_.end(), code), heldButtons_.end());
}


}  // namespace winhop::sway_tests
