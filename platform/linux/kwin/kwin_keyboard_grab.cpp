/*
 * Holds the keyboard through a one-pixel layer surface and keeps the set of keys that are down.
 * start() creates the surface, its configure event leads to map(), which attaches the pixel, and
 * the compositor's focus then arrives in entered(). From there key() updates held_ and tells the
 * handler, until left() or stop() empties the set. started_ covers the whole span from start() on,
 * focused_ only the part in which keys are really received.
 */
#include "platform/linux/kwin/kwin_keyboard_grab.h"

#include <unistd.h>
#include <wayland-client.h>

#include "platform/linux/wayland/wayland_connection.h"

namespace winhop::linux_host {
namespace {

// The descriptor belongs to the receiver, so it is closed even though the keymap goes unread;
// otherwise each keymap event would leak one.
void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); }
void enter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array* keys) {
    static_cast<KWinKeyboardGrab*>(data)->entered(surface, keys);
}
void leave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
    static_cast<KWinKeyboardGrab*>(data)->left(surface);
}
void keyEvent(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
              std::uint32_t state) {
    static_cast<KWinKeyboardGrab*>(data)->key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}
// Empty but needed: libwayland aborts when an event finds a null entry in its listener.
void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t) {}
void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
// The order is that of the struct's fields. libwayland keeps the pointer, so the table must
// outlive the keyboard.
const wl_keyboard_listener kKeyboardListener{keymap, enter, leave, keyEvent, modifiers, repeatInfo};

// Evdev codes come with 8 added, as xkb numbers them.
constexpr std::uint32_t kXkbOffset = 8;

}  // namespace

KWinKeyboardGrab::KWinKeyboardGrab(WaylandConnection& connection, const HostLog& log,
                                   BufferFileMaker makeBufferFile)
    : connection_(connection),
      log_(log),
      makeBufferFile_(std::move(makeBufferFile)) {
    connect(&connection_, &WaylandConnection::seatCapabilitiesChanged, this,
            &KWinKeyboardGrab::seatChanged);
    connect(&connection_, &WaylandConnection::lost, this, [this] {
        // The proxies die with the connection: dropped without a request.
        keyboard_ = nullptr;
        surface_.release();
        buffer_.release();
        started_ = focused_ = false;
        held_.clear();
    });
}

// After a lost connection neither line does anything: started_ is false and keyboard_ is null.
KWinKeyboardGrab::~KWinKeyboardGrab() {
    stop();
    if (keyboard_) wl_keyboard_destroy(keyboard_);
}

void KWinKeyboardGrab::seatChanged(std::uint32_t capabilities) {
    const bool hasKeyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    // Creates the keyboard once; further capability events find keyboard_ set and change nothing.
    if (hasKeyboard && !keyboard_ && connection_.seat()) {
        keyboard_ = wl_seat_get_keyboard(connection_.seat());
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
        connection_.flush();
    }
}

void KWinKeyboardGrab::start() {
    if (started_ || !connection_.usable()) return;
    // The seat may have announced its keyboard before this object connected to the signal, so the
    // capabilities are read again here.
    seatChanged(connection_.seatCapabilities());
    const auto outputs = connection_.outputs().placed();
    // started_ is still false at this point, so a later start() can try again once an output
    // exists.
    if (outputs.empty()) return;
    started_ = true;
    LayerSurfaceRole role;
    role.nameSpace = "winhop-keys";
    role.takesKeyboard = true;
    surface_ = std::make_unique<LayerSurface>(connection_, outputs.front()->proxy, role);
    surface_->setOnConfigured([this] { map(); });
    surface_->setOnClosed([this] { stop(); });
    surface_->place(0, 0, 1, 1);
}

void KWinKeyboardGrab::map() {
    // Configure can come more than once; the buffer is made and shown only the first time.
    if (!surface_ || buffer_) return;
    std::string error;
    buffer_ = allocateShmBuffer(connection_.shm(), 1, 1, makeBufferFile_, error);
    if (!buffer_) {
        log_.warn("cannot hold the keyboard for a key string: " + error);
        surface_.reset();
        return;
    }
    surface_->show(*buffer_, 1);
}

// A stop of winhop's own making does not call onLeft_: surface_ is gone, so a leave event that
// follows is ignored by left(). The surface is dropped before the buffer it shows.
void KWinKeyboardGrab::stop() {
    if (!started_) return;
    started_ = focused_ = false;
    held_.clear();
    surface_.reset();
    buffer_.reset();
}

void KWinKeyboardGrab::entered(wl_surface* surface, wl_array* keys) {
    // A client's keyboard reports focus for each of its surfaces, so enter events for others are
    // passed over.
    if (!surface_ || surface != surface_->surface()) return;
    focused_ = true;
    // Replaced, not merged: releases made while another surface had the focus were never seen
    // here.
    held_.clear();
    const auto* codes = static_cast<const std::uint32_t*>(keys->data);
    // The array's size is in bytes: 8 bytes hold two codes. Left Meta, evdev 125, is stored as
    // 133.
    for (std::size_t i = 0; i < keys->size / sizeof(std::uint32_t); ++i)
        held_.insert(codes[i] + kXkbOffset);
    if (onKeys_) onKeys_(0);
}

void KWinKeyboardGrab::left(wl_surface* surface) {
    if (!surface_ || surface != surface_->surface() || !focused_) return;
    // State is cleared before the handler runs, so it sees focused() false and held() empty. The
    // releases of keys still down will not be told here.
    focused_ = false;
    held_.clear();
    if (onLeft_) onLeft_();
}

void KWinKeyboardGrab::key(std::uint32_t evdevCode, bool down) {
    if (!focused_) return;
    const std::uint32_t code = evdevCode + kXkbOffset;
    if (down)
        held_.insert(code);
    else
        held_.erase(code);
    // held_ is already up to date when the handler runs. Pressing A, evdev 30, tells 38 with 38 in
    // held(); its release tells 0 with 38 gone.
    if (onKeys_) onKeys_(down ? code : 0);
}

}  // namespace winhop::linux_host
