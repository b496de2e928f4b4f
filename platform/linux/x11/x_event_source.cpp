#include "platform/linux/x11/x_event_source.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <poll.h>
#include <xcb/xinput.h>
#include "platform/linux/x11/xcb_xkb.h"

#include "platform/linux/common/keycode_map.h"
#include "platform/linux/x11/key_path_trace.h"
#include "platform/linux/x11/key_answer.h"
#include "platform/linux/x11/refused_chords.h"

namespace winhop::linux_host {
namespace {

constexpr std::uint16_t kModifierParts = XCB_XKB_STATE_PART_MODIFIER_STATE |
                                         XCB_XKB_STATE_PART_MODIFIER_BASE |
                                         XCB_XKB_STATE_PART_MODIFIER_LATCH |
                                         XCB_XKB_STATE_PART_MODIFIER_LOCK;

std::uint64_t bitOf(EventType type) { return std::uint64_t{1} << static_cast<std::uint32_t>(type); }

// How often the pointer is asked for while its moves matter: once a frame.
constexpr int kPointerPollMs = 16;

// How long the grabs made for a hold of the type modifier outlive it: a
// person switching again and again presses it anew within this, and the
// grabs then need not be made again. They match only states with the type
// modifier, so no other keystroke meets them meanwhile.
constexpr int kHeldGrabsLingerMs = 500;

constexpr std::uint32_t kButtonEvents =
    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;

}  // namespace

XEventSource::XEventSource(XConnection& x, const HostLog& log, KeyGrabs::KeyLabel label,
                           TypeModifierTaken taken)
    : x_(x),
      log_(log),
      taken_(std::move(taken)),
      pointer_(x, [this] { deliver({EventType::MouseMoved, heldFlags_, 0}); }),
      keyGrabs_(x, log, std::move(label)) {
    // Events are read from the start, tap or no tap: the window watchers need
    // them, and nothing may pile up unread.
    if (!QAbstractEventDispatcher::instance()) return;
    watch_ = std::make_unique<XConnectionWatch>(x_.fileDescriptor(), [this] {
        key_path_trace::mark("socket-readable");
        drain();
    });
    log_.detail(watch_->direct() ? "the X connection is read through a glib source of its own"
                                 : "the X connection is read through a QSocketNotifier");
    pointerPoll_ = std::make_unique<QTimer>();
    pointerPoll_->setInterval(kPointerPollMs);
    QObject::connect(pointerPoll_.get(), &QTimer::timeout, [this] { pollPointer(); });
    heldGrabsLinger_ = std::make_unique<QTimer>();
    heldGrabsLinger_->setSingleShot(true);
    heldGrabsLinger_->setInterval(kHeldGrabsLingerMs);
    QObject::connect(heldGrabsLinger_.get(), &QTimer::timeout, [this] {
        if (x_.broken() || (typeModifier_ && (mods_ & typeModifier_))) return;
        keyGrabs_.releaseHeld();
        if (recheck_) recheck_->idle();
    });
    recheck_ = std::make_unique<GrabRecheck>([this] { return typeModifierHeld(); }, [this] { lookAgain(); });
    // What arrived while a reply was awaited is queued without waking the
    // socket: look before the loop sleeps.
    beforeSleep_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                    &QAbstractEventDispatcher::aboutToBlock, [this] {
                                        key_path_trace::mark("loop-about-to-sleep");
                                        drain();
                                    });
}

XEventSource::~XEventSource() {
    QObject::disconnect(beforeSleep_);
    heldGrabsLinger_.reset();
    pointerPoll_.reset();
    watch_.reset();
    if (!x_.broken()) keyGrabs_.release();
}

bool XEventSource::holdingKeys() const {
    return keyGrabs_.holding() && !(heldGrabsLinger_ && heldGrabsLinger_->isActive());
}

std::optional<ScreenPoint> XEventSource::pointerLocation() { return pointer_.position(); }

std::optional<ScreenPoint> XEventSource::pointerUnflippedLocation() {
    const ScreenPoint p = pointer_.position();
    return ScreenPoint{p.x, x_.rootSize().second - p.y};
}

bool XEventSource::selectXkb() {
    xcb_connection_t* c = x_.get();
    const xcb_query_extension_reply_t* extension = x_.extension(xcb_xkb_id);
    if (!extension || !extension->present) return false;
    const auto use = x_.wait(xcb_xkb_use_extension_reply,
                             xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION));
    if (!use || !use->supported) return false;
    xkbFirstEvent_ = extension->first_event;

    xcb_xkb_select_events_details_t details{};
    details.affectState = kModifierParts;
    details.stateDetails = kModifierParts;
    const std::uint16_t keyboardChanges =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                   XCB_XKB_MAP_PART_MODIFIER_MAP;
    auto cookie = xcb_xkb_select_events_aux_checked(
        c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY | keyboardChanges, 0,
        keyboardChanges, mapParts, mapParts, &details);
    if (x_.failed(cookie)) return false;

    const auto state = x_.wait(xcb_xkb_get_state_reply, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD));
    if (state) {
        mods_ = state->mods;
        lockedMods_ = state->lockedMods;
    }
    heldFlags_ = reportedFlags();
    return true;
}

bool XEventSource::selectXInput() {
    xcb_connection_t* c = x_.get();
    const xcb_query_extension_reply_t* extension = x_.extension(xcb_input_id);
    if (!extension || !extension->present) return false;
    xinputOpcode_ = extension->major_opcode;
    const auto version = x_.wait(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(c, 2, 0));
    if (!version || version->major_version < 2) return false;

    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, kButtonEvents};
    if (x_.failed(xcb_input_xi_select_events_checked(c, x_.root(), 1, &mask.head))) return false;

    // Buttons already held when we start, and where the pointer is.
    const auto pointer = x_.wait(xcb_query_pointer_reply, xcb_query_pointer(c, x_.root()));
    if (pointer) {
        pointer_.seen(pointer->root_x, pointer->root_y);
        for (std::uint32_t button = 1; button <= 5; ++button)
            if (pointer->mask & (XCB_BUTTON_MASK_1 << (button - 1))) buttonsHeld_.insert(button);
    }
    followPointer();
    return true;
}

bool XEventSource::createEventTap(std::uint64_t eventMask, EventSink& sink) {
    if (x_.broken() || !watch_) return false;
    const auto keyboard = readKeyboard(x_);
    if (!keyboard) return false;
    keyboard_ = *keyboard;
    if (!selectXkb() || !selectXInput()) return false;
    sink_ = &sink;
    mask_ = eventMask;
    return true;
}

void XEventSource::enableEventTap(bool enable) {
    if (!sink_) return;
    enabled_ = enable;
    applyGrabs();
}

void XEventSource::followTypeModifier(std::uint64_t typeMask) {
    typeMask_ = typeMask;
    applyGrabs();
    grabResult_ = probe();
}

KeyGrabs::Result XEventSource::probe() {
    const xcb_window_t frame = frameToProbe_ ? frameToProbe_() : xcb_window_t{XCB_WINDOW_NONE};
    if (frame != XCB_WINDOW_NONE) frameProbed_ = true;
    const XModifiers& m = keyboard_.modifiers;
    return keyGrabs_.probe(lockedMods_ & (m.lock | m.numLock), frame);
}

void XEventSource::captureKeys(const KeyCapture& capture) {
    // Grabbing again would probe every chord again: only a new type
    // modifier needs that.
    if (!captured_ || capture.typeModifier != typeMask_) followTypeModifier(capture.typeModifier);
    captured_ = true;
    followSetModifiers(capture.setModifiers);
}

void XEventSource::windowManagerChanged() {
    frameProbed_ = false;
    if (recheck_) recheck_->changed();
}

void XEventSource::activeWindowChanged() {
    if (!frameProbed_ && recheck_) recheck_->changed();
}

bool XEventSource::typeModifierHeld() const {
    return keyGrabs_.holding() || (typeModifier_ && (mods_ & typeModifier_));
}

void XEventSource::lookAgain() {
    if (!sink_ || x_.broken() || !typeModifier_) return;
    probe();
    if (keyGrabs_.retakeTypeKeys() && taken_) taken_(true, modifierName(typeModifier_, keyboard_.modifiers));
}

void XEventSource::followSetModifiers(std::uint64_t setMask) {
    setMask_ = setMask;
    followPointer();
}

void XEventSource::overlayShown(bool shown) {
    overlayShown_ = shown;
    followPointer();
}

void XEventSource::followPointer() {
    // Polled, not selected: changing the root's XInput mask makes the server
    // walk the whole window tree (30 to 50 ms with 2,000 windows under
    // openbox), during which every key waits; a QueryPointer costs a tenth of
    // a millisecond there.
    if (!pointerPoll_) return;
    const bool wanted = (heldFlags_ & setMask_) != 0 || overlayShown_;
    if (wanted == pointerPoll_->isActive()) return;
    if (wanted) {
        pointerPoll_->start();
        // Unwatched, the pointer may have gone anywhere since.
        pollPointer();
    } else {
        pointerPoll_->stop();
    }
}

void XEventSource::pollPointer() {
    // A drag moves no window of ours: moves are not told while a button is held.
    if (buttonsHeld_.empty() && !x_.broken()) pointer_.refresh();
}

void XEventSource::applyGrabs() {
    if (!sink_ || x_.broken()) return;
    const std::uint16_t typeModifier = xModifierForFlag(typeMask_, keyboard_.modifiers);
    if (!enabled_ || !(mask_ & bitOf(EventType::KeyDown)) || typeModifier == 0) {
        keyGrabs_.release();
        if (heldGrabsLinger_) heldGrabsLinger_->stop();
        typeModifier_ = 0;
        armed_ = false;
        grabResult_ = {};
        return;
    }
    typeModifier_ = typeModifier;
    const KeyGrabs::Triggers triggers = keyGrabs_.follow(typeModifier, keyboard_);
    if (triggers.bareRefused && taken_) taken_(true, modifierName(typeModifier_, keyboard_.modifiers));
}

std::uint64_t XEventSource::reportedFlags() const {
    const auto held = static_cast<std::uint16_t>(armed_ ? mods_ : mods_ & ~typeModifier_);
    return flagsFromXState(held, keyboard_.modifiers);
}

void XEventSource::lost() {
    // The server is gone, and with it the desktop we serve.
    if (watch_) watch_->stop();
    log_.warnOnce("lost the X display " + x_.displayName());
    QCoreApplication::exit(1);
}


void XEventSource::drain() {
    // A sink that waits for a reply lands here again: the outer loop goes on
    // with what arrived meanwhile, in order.
    if (draining_) return;
    if (x_.broken()) return lost();
    draining_ = true;
    key_path_trace::mark("drain");
    while (XEvent event = x_.nextEvent()) {
        key_path_trace::mark("event", event->response_type & 0x7f);
        // What the server sent before this event comes first, so that the
        // mirror sees every change in the server's order.
        x_.takeRepliesUpTo(event->full_sequence);
        x_.tell(*event);
        dispatch(*event);
    }
    x_.takeReplies();
    if (mappingChanged_) {
        mappingChanged_ = false;
        if (const auto keyboard = readKeyboard(x_)) keyboard_ = *keyboard;
        applyGrabs();
        // The window manager grabs its keys again a moment after.
        if (recheck_) recheck_->changed();
    }
    keyGrabs_.settle();
    for (const auto& then : afterDrain_) then();
    key_path_trace::mark("drained");
    draining_ = false;
    if (x_.broken()) lost();
}

void XEventSource::settle() {
    xcb_flush(x_.get());
    while (!x_.broken()) {
        drain();
        if (!x_.awaitingReplies()) return;
        xcb_flush(x_.get());
        pollfd ready{x_.fileDescriptor(), POLLIN, 0};
        ::poll(&ready, 1, 1000);
    }
}

EventDisposition XEventSource::deliver(const Event& event) {
    if (!enabled_ || !sink_ || !(mask_ & bitOf(event.type))) return EventDisposition::Pass;
    EventDisposition disposition = EventDisposition::Pass;
    try {
        key_path_trace::mark("logic", static_cast<std::uint64_t>(event.type));
        disposition = sink_->handleEvent(event);
        key_path_trace::mark("logic-done", static_cast<std::uint64_t>(disposition));
    } catch (...) {
        // The logic reports nothing; a fault in it must not stop the desktop.
    }
    if (afterEachEvent_) afterEachEvent_();
    return disposition;
}

void XEventSource::dispatch(const xcb_generic_event_t& event) {
    const auto type = event.response_type & 0x7f;
    if (type == XCB_KEY_PRESS) {
        onKeyPress(reinterpret_cast<const xcb_key_press_event_t&>(event));
    } else if (type == XCB_KEY_RELEASE) {
        onKeyRelease(reinterpret_cast<const xcb_key_release_event_t&>(event));
    } else if (type == XCB_MAPPING_NOTIFY) {
        mappingChanged_ = true;
    } else if (type == XCB_GE_GENERIC) {
        onXInput(event);
    } else if (xkbFirstEvent_ && type == xkbFirstEvent_) {
        onXkb(event);
    }
    // Errors of unchecked requests (a window gone meanwhile) and the
    // notifications of watched windows need nothing here.
}

void XEventSource::onKeyPress(const xcb_key_press_event_t& event) {
    key_path_trace::mark("key-press", event.detail);
    x_.beginHandling(event.time);
    pointer_.seen(event.root_x, event.root_y);
    if (keyGrabs_.isTypeKey(event.detail) || keyGrabs_.modifierOf(event.detail)) {
        onModifierPress(event);
        return;
    }
    KeyAnswer answer(x_, event.time);
    const auto virtualKey = virtualKeyForXkbKeycode(event.detail);
    if (!virtualKey) return;
    const Event keyDown{EventType::KeyDown, flagsFromXState(event.state, keyboard_.modifiers), *virtualKey};
    if (deliver(keyDown) == EventDisposition::Swallow) answer.swallow();
}

void XEventSource::onModifierPress(const xcb_key_press_event_t& event) {
    // The keys are grabbed for the state this press makes before the press is
    // replayed: the keys that follow it are matched against those grabs.
    // A modifier released later is seen only through XKB, after the keys
    // that follow it: the states it may leave are grabbed now as well.
    const auto state = static_cast<std::uint16_t>(event.state & 0xff);
    const bool typeKey = keyGrabs_.isTypeKey(event.detail);
    const XModifiers& m = keyboard_.modifiers;
    const auto keep = static_cast<std::uint16_t>(typeModifier_ | m.lock | m.numLock);
    auto hold = [&](std::uint16_t made) {
        for (std::uint16_t s : statesReleasing(made, keep)) keyGrabs_.hold(s);
    };
    if (typeKey) {
        if (heldGrabsLinger_) heldGrabsLinger_->stop();
        hold(state | typeModifier_);
    } else if (keyGrabs_.holding()) {
        for (std::uint16_t next : statesAfterPress(state, keyGrabs_.modifierOf(event.detail), m))
            if (next & typeModifier_) hold(next);
    }
    xcb_allow_events(x_.get(), XCB_ALLOW_REPLAY_KEYBOARD, event.time);
    xcb_flush(x_.get());
    if (typeKey && !armed_) {
        armed_ = true;
        mods_ = static_cast<std::uint8_t>(mods_ | typeModifier_);
        heldFlags_ = reportedFlags();
        deliver({EventType::FlagsChanged, heldFlags_, 0});
        followPointer();
    }
}

void XEventSource::onKeyRelease(const xcb_key_release_event_t& event) {
    x_.beginHandling(event.time);
    // Releases reach us only while a swallowed key keeps our grab. That of a
    // modifier goes on to the focused client (ending the grab), so that it
    // sees the modifier up; any other stays ours, and the grab stays frozen
    // after each event for the rollover.
    const bool modifier = keyGrabs_.isTypeKey(event.detail) || keyGrabs_.modifierOf(event.detail);
    xcb_allow_events(x_.get(), modifier ? XCB_ALLOW_REPLAY_KEYBOARD : XCB_ALLOW_SYNC_KEYBOARD, event.time);
    xcb_flush(x_.get());
}

void XEventSource::onModifierState(std::uint8_t mods) {
    const bool typeWasDown = typeModifier_ && (mods_ & typeModifier_);
    mods_ = mods;
    const bool typeDown = typeModifier_ && (mods_ & typeModifier_);
    if (typeWasDown && !typeDown) {
        // Let go once the keyboard has been left alone a while: released at
        // once, their hundreds of ungrabs stood in the server's way in front
        // of the next keystroke, and the next press of the type modifier made
        // them all again (on openbox with 2,000 windows, 1.8 ms of the server
        // at the release and 1 ms at the press).
        if (heldGrabsLinger_) heldGrabsLinger_->start();
        else keyGrabs_.releaseHeld();
        // Held and let go without our grab firing: someone else had the key,
        // or had it and let go of it (GNOME's overlay key set to ''), in
        // which case a look takes it back.
        if (!armed_ && taken_ && enabled_) {
            taken_(false, modifierName(typeModifier_, keyboard_.modifiers));
            if (recheck_ && keyGrabs_.leftToXi2()) recheck_->changed();
        }
        armed_ = false;
        // With the held grabs lingering, a look put off waits for them to go.
        if (recheck_ && !heldGrabsLinger_) recheck_->idle();
    } else if (typeDown && !typeWasDown && heldGrabsLinger_) {
        // Held again: what the last hold grabbed serves this one.
        heldGrabsLinger_->stop();
        if (keyGrabs_.holding()) keyGrabs_.hold(mods_);
    } else if (typeDown && keyGrabs_.holding()) {
        // A state reached some other way (a latch, another keyboard): late,
        // but from now on.
        keyGrabs_.hold(mods_);
    }
    heldFlags_ = reportedFlags();
    deliver({EventType::FlagsChanged, heldFlags_, 0});
}

void XEventSource::onXkb(const xcb_generic_event_t& event) {
    // The second byte of every XKB event tells which one it is.
    switch (reinterpret_cast<const std::uint8_t*>(&event)[1]) {
        case XCB_XKB_STATE_NOTIFY: {
            const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
            x_.beginHandling(state.time);
            if (!(state.changed & kModifierParts)) return;
            lockedMods_ = state.lockedMods;
            onModifierState(state.mods);
            followPointer();
            return;
        }
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY: mappingChanged_ = true; return;
        default: return;
    }
}

void XEventSource::onXInput(const xcb_generic_event_t& event) {
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != xinputOpcode_) return;
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    if (generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS)
        buttonsHeld_.insert(raw.detail);
    else if (generic.event_type == XCB_INPUT_RAW_BUTTON_RELEASE)
        buttonsHeld_.erase(raw.detail);
}

}  // namespace winhop::linux_host
