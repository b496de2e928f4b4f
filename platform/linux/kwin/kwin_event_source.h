#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "keyboard/english_layout.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/kwin/kwin_global_shortcuts.h"
#include "platform/linux/kwin/kwin_keyboard_grab.h"
#include "window_access/event_services.h"

namespace winhop::linux_host {

// The event tap of the KWin host. KWin takes every key before winhop could
// see it and gives none back, so winhop holds, as its own kglobalaccel
// component, exactly the chords the logic swallows (KWinGlobalShortcuts).
// kglobalaccel tells a chord's press, and nothing of the modifiers: a bare
// Super or Super+Shift is not seen, so the modifiers are told with the
// chord's key, and the overlay that a held set modifier shows comes at the
// first key.
//
// From that key on, winhop holds the keyboard through its own layer surface
// (KWinKeyboardGrab) until the type modifier is let go: the following keys,
// Shift coming and going, and the release come from there, read from the
// keys held. Keys that come as chords meanwhile (KWin may handle a shortcut
// before the surface has the focus) are taken as well; KWin gives a key to
// one of the two.
//
// A key that switches ends its string, even where a longer string begins
// with it (A and AB bound: Super+A then B goes to B's window, where X11 and
// sway go to AB's). The target must have the keyboard, and a client without
// it hears nothing of the type modifier's release: kglobalaccel tells a
// chord's press and, as its release, the first key let go after it, which in
// the usual order is the letter, not Super. After a switch, Super held and
// Super let go and pressed again give winhop the same signals; only holding
// the keyboard would tell them apart, and that keeps the target from it
// until Super goes up.
class KWinEventSource : public EventServices {
public:
    KWinEventSource(KWinGlobalShortcuts& shortcuts, KWinKeyboardGrab& grab, EnglishLayout& layout,
                    const HostLog& log);
    ~KWinEventSource() override;

    // The modifier flags a set of held xkb keycodes gives.
    static std::uint64_t flagsOfHeldKeys(const std::set<std::uint32_t>& held);

    // Where the pointer is, from whoever finds out; a move for the logic.
    void pointerMoved(ScreenPoint at, double screenHeight);
    void forgetPointer();
    // While `needed` says the flags want the pointer and it is not known,
    // events wait for it (kPointerWait at most), in order.
    void setPointerNeed(std::function<bool(std::uint64_t flags)> needed) {
        pointerNeeded_ = std::move(needed);
    }
    static constexpr int kPointerWaitMs = 500;
    // KWin or its shortcuts are gone: every chord let go, the string ended.
    void lost();
    // winhop has asked KWin to activate a window with the type modifier
    // alone held, which is a switch: the string is over (once the event at
    // hand is handled), and the keyboard must go to that window. The keyboard
    // surface goes only once KWin has done the activation (activationAnswered,
    // kSwitchWaitMs at most): gone before, KWin would give the keyboard back
    // to the window the person was in for the moment between, and a Qt 6
    // window answers the keyboard's arrival with an activation request of its
    // own, which KWin grants after winhop's switch and so undoes it.
    void windowActivated();
    // KWin has answered every activation winhop asked of it.
    void activationAnswered();
    static constexpr int kSwitchWaitMs = 500;
    // Told after each change of the modifiers delivered.
    void onFlags(std::function<void(std::uint64_t)> handler) { onFlags_ = std::move(handler); }

    std::uint64_t flags() const { return delivered_; }
    // A set modifier is held: the string binds.
    bool binding() const { return capture_ && (delivered_ & capture_->setModifiers); }
    std::uint64_t chordKeys() const { return chordKeys_; }
    std::uint64_t grabbedKeys() const { return grabbedKeys_; }

    // --- EventServices
    std::optional<ScreenPoint> pointerLocation() override { return pointer_; }
    std::optional<ScreenPoint> pointerUnflippedLocation() override;
    bool createEventTap(std::uint64_t eventMask, EventSink& sink) override;
    void enableEventTap(bool enable) override;
    void captureKeys(const KeyCapture& capture) override;

private:
    void takeKeys();
    void chordPressed(const KWinChord& chord);
    void onGrabbedKeys(std::uint32_t pressed);
    void deliverFlags(std::uint64_t flags);
    void deliverOrHold(const Event& event);
    void releaseHeld();
    EventDisposition deliver(const Event& event);
    void endString();
    // The string ends; the surface stays while a switch awaits KWin's answer.
    void endStringAfterSwitch();
    void letSurfaceGo();

    KWinGlobalShortcuts& shortcuts_;
    KWinKeyboardGrab& grab_;
    EnglishLayout& layout_;
    const HostLog& log_;
    EventSink* sink_ = nullptr;
    std::uint64_t mask_ = 0;
    bool enabled_ = false;
    bool lost_ = false;
    std::optional<KeyCapture> capture_;
    std::uint64_t delivered_ = 0;
    std::optional<ScreenPoint> pointer_;
    double screenHeight_ = 0;
    std::function<bool(std::uint64_t)> pointerNeeded_;
    std::function<void(std::uint64_t)> onFlags_;
    std::vector<Event> held_;
    QTimer heldTimeout_;
    // A grab that never gets the keyboard would leave the string open.
    QTimer grabTimeout_;
    bool activatedDuringKey_ = false;
    // A switch was asked with the surface up: it goes once KWin has done it.
    bool surfaceAwaitsSwitch_ = false;
    QTimer switchTimeout_;
    std::uint64_t chordKeys_ = 0;
    std::uint64_t grabbedKeys_ = 0;
};

}  // namespace winhop::linux_host
