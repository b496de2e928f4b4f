#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/linux/common/host_log.h"
#include "platform/linux/wayland/shm_buffer.h"
#include "platform/linux/wayland/layer_surface.h"

struct wl_array;
struct wl_keyboard;
struct wl_surface;

namespace winhop::linux_host {

class WaylandConnection;

// The keys after a chord, and the modifiers' release: a kglobalaccel chord
// tells only its own press, so while a string is typed winhop holds the
// keyboard itself through a tiny transparent layer surface with exclusive
// keyboard interactivity. KWin gives it the focus with the keys held at that
// moment and then every key, until it goes.
//
// Keys are told as xkb keycodes (evdev + 8); the modifiers held are read from
// the keys held, so no keymap is needed.
class KWinKeyboardGrab : public QObject {
    Q_OBJECT
public:
    KWinKeyboardGrab(WaylandConnection& connection, const HostLog& log,
                     BufferFileMaker makeBufferFile = makeMemfdBufferFile);
    ~KWinKeyboardGrab() override;

    // Maps the surface; the focus comes when KWin gives it.
    void start();
    // Unmaps it: the keyboard goes back to the window KWin focuses.
    void stop();
    bool started() const { return started_; }
    // The surface has the keyboard now.
    bool focused() const { return focused_; }

    // The keycodes held: from the focus's arrival on, as KWin tells them.
    const std::set<std::uint32_t>& held() const { return held_; }
    // Told after the focus arrives (with the keys held then), and after each
    // key's press or release: `pressed` is the key that went down, 0 for a
    // release or the arrival.
    void onKeys(std::function<void(std::uint32_t pressed)> handler) { onKeys_ = std::move(handler); }
    // Told when KWin takes the keyboard away (it does when it activates a
    // window, as binding and switching ask it to): from then on nothing of
    // the keyboard is seen.
    void onLeft(std::function<void()> handler) { onLeft_ = std::move(handler); }

    // Called by the keyboard's listener.
    void entered(wl_surface* surface, wl_array* keys);
    void left(wl_surface* surface);
    void key(std::uint32_t evdevCode, bool down);

private:
    void seatChanged(std::uint32_t capabilities);
    void map();

    WaylandConnection& connection_;
    const HostLog& log_;
    BufferFileMaker makeBufferFile_;
    // One pixel, made anew for each surface: KWin need not give back a
    // buffer whose surface is gone.
    std::unique_ptr<ShmBuffer> buffer_;
    std::unique_ptr<LayerSurface> surface_;
    wl_keyboard* keyboard_ = nullptr;
    std::set<std::uint32_t> held_;
    std::function<void(std::uint32_t)> onKeys_;
    std::function<void()> onLeft_;
    bool started_ = false;
    bool focused_ = false;
};

}  // namespace winhop::linux_host
