#pragma once

#include <QMetaObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/linux/common/host_log.h"
#include "platform/linux/x11/grab_recheck.h"
#include "platform/linux/x11/key_grabs.h"
#include "platform/linux/x11/pointer_tracker.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_connection_watch.h"
#include "window_access/event_services.h"

class QTimer;

namespace winhop::linux_host {

// The event tap of this host, on the host's X connection and served by the Qt
// loop (XConnectionWatch): XKB state notifications become modifier changes,
// the pointer's position polled with QueryPointer (never awaited; see
// PointerTracker) becomes pointer moves, and passive key grabs bring the
// key-downs made while the type modifier is held.
// Every grabbed key-down is answered, as soon as the logic has decided:
// swallowed (SyncKeyboard, so that a later key can still be replayed) or
// passed on to the focused client (ReplayKeyboard). The pointer is polled only
// while its moves matter: while a set modifier is held, or the overlay is on
// the screen (a move then hides it).
class XEventSource : public EventServices {
public:
    // What the grabs need to tell the person: the log, the label of a key (for
    // naming chords others hold), and whom to tell that the type modifier is
    // taken by another program (`grabRefused`: our grab of it was refused).
    using TypeModifierTaken = std::function<void(bool grabRefused, const std::string& typeName)>;
    XEventSource(XConnection& x, const HostLog& log, KeyGrabs::KeyLabel label, TypeModifierTaken taken);
    ~XEventSource() override;
    XEventSource(const XEventSource&) = delete;
    XEventSource& operator=(const XEventSource&) = delete;

    // Known from the start: the last key event's, or the last query's.
    std::optional<ScreenPoint> pointerLocation() override;
    std::optional<ScreenPoint> pointerUnflippedLocation() override;
    bool createEventTap(std::uint64_t eventMask, EventSink& sink) override;
    void enableEventTap(bool enable) override;
    // Grabs for the type modifier and follows the set modifiers. Keys stay
    // grabbed while capture is off: the logic then passes each one on.
    void captureKeys(const KeyCapture& capture) override;

    // The keys are grabbed with the X modifier that plays the type modifier,
    // given as the event-flag mask the settings chose; 0 grabs nothing. What
    // other programs hold is learnt by trying every chord once (grabs()).
    void followTypeModifier(std::uint64_t typeMask);
    KeyGrabs::Result grabs() const { return grabResult_; }
    const KeyGrabs& keyGrabs() const { return keyGrabs_; }
    const XKeyboard& keyboard() const { return keyboard_; }
    // Who holds the chords others hold, for the line that tells them.
    void nameHoldersBy(std::function<std::string()> holders) { keyGrabs_.nameHoldersBy(std::move(holders)); }
    // Another window manager took over: the keys others hold are looked at
    // again (GrabRecheck), and a type modifier it takes alone through
    // XInput 2 is told as a refused grab is.
    void windowManagerChanged();
    // The frame whose shortcuts the looks try as well (KeyGrabs::probe): a
    // client's frame as the desktop's mirror knows it, none when it knows none.
    void probeFramesFrom(std::function<xcb_window_t()> frame) { frameToProbe_ = std::move(frame); }
    // The active window changed: until a frame has been tried, a look is due.
    void activeWindowChanged();
    // Called after each event the logic was given, the key still unanswered:
    // it must not wait for anything.
    void afterEachEvent(std::function<void()> hook) { afterEachEvent_ = std::move(hook); }
    // Grabs beyond the type modifier's own keys are held for a hold of it
    // now (not merely lingering after one).
    bool holdingKeys() const;

    // The set modifiers' event-flag masks: the pointer is followed while one is held.
    void followSetModifiers(std::uint64_t setMask);
    void overlayShown(bool shown);

    // Serves every event and reply that has arrived; safe to call at any time.
    void drain();
    // Called at the end of every drain, once the mirror has what arrived.
    void afterEachDrain(std::function<void()> then) { afterDrain_.push_back(std::move(then)); }
    // Serves events until every reply asked for has come (at start-up only:
    // it waits for the server).
    void settle();
    const PointerTracker& pointer() const { return pointer_; }

private:
    bool selectXkb();
    bool selectXInput();
    void applyGrabs();
    void dispatch(const xcb_generic_event_t& event);
    void onKeyPress(const xcb_key_press_event_t& event);
    void onModifierPress(const xcb_key_press_event_t& event);
    void onKeyRelease(const xcb_key_release_event_t& event);
    void onModifierState(std::uint8_t mods);
    std::uint64_t reportedFlags() const;
    void onXkb(const xcb_generic_event_t& event);
    void onXInput(const xcb_generic_event_t& event);
    EventDisposition deliver(const Event& event);
    void followPointer();
    void pollPointer();
    void lookAgain();
    KeyGrabs::Result probe();
    bool typeModifierHeld() const;
    void lost();

    XConnection& x_;
    const HostLog& log_;
    TypeModifierTaken taken_;
    PointerTracker pointer_;
    KeyGrabs keyGrabs_;
    KeyGrabs::Result grabResult_;
    XKeyboard keyboard_;
    EventSink* sink_ = nullptr;
    std::uint64_t mask_ = 0;
    bool enabled_ = false;
    std::uint64_t typeMask_ = 0;
    bool captured_ = false;
    std::uint64_t heldFlags_ = 0;
    std::uint16_t typeModifier_ = 0;  // X modifier bit whose keys are grabbed, 0 for none
    std::uint8_t mods_ = 0;           // the X modifiers held, as XKB last told
    std::uint8_t lockedMods_ = 0;
    // Our grab of a type-modifier key fired during this hold. Until it does,
    // the type modifier is not reported held: someone else has the keyboard.
    bool armed_ = false;
    std::set<std::uint32_t> buttonsHeld_;
    std::uint8_t xkbFirstEvent_ = 0;
    std::uint8_t xinputOpcode_ = 0;
    bool draining_ = false;
    std::uint64_t setMask_ = 0;
    bool overlayShown_ = false;
    bool mappingChanged_ = false;
    std::unique_ptr<XConnectionWatch> watch_;
    std::unique_ptr<QTimer> pointerPoll_;
    std::unique_ptr<QTimer> heldGrabsLinger_;
    std::unique_ptr<GrabRecheck> recheck_;
    std::function<void()> afterEachEvent_;
    std::function<xcb_window_t()> frameToProbe_;
    bool frameProbed_ = false;
    QMetaObject::Connection beforeSleep_;
    std::vector<std::function<void()>> afterDrain_;
};

}  // namespace winhop::linux_host
