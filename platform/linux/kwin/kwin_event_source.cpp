#include "platform/linux/kwin/kwin_event_source.h"

#include <array>

#include "keyboard/modifier_flags.h"
#include "platform/linux/common/keycode_map.h"

namespace winhop::linux_host {
namespace {

std::uint64_t bitOf(EventType type) { return std::uint64_t{1} << static_cast<std::uint32_t>(type); }

struct ModifierKey {
    std::uint32_t keycode;  // xkb's
    std::uint64_t flag;
};
constexpr std::array<ModifierKey, 8> kModifierKeys{{
    {50, kFlagShift},       {62, kFlagShift},       {37, kFlagControl},    {105, kFlagControl},
    {64, kFlagAlternate},   {108, kFlagAlternate},  {133, kFlagSecondaryFn}, {134, kFlagSecondaryFn},
}};

bool isModifierKey(std::uint32_t keycode) {
    for (const ModifierKey& key : kModifierKeys)
        if (key.keycode == keycode) return true;
    return false;
}

// How long the surface may take to get the keyboard before the string is
// ended without it.
constexpr int kGrabWaitMs = 1000;

}  // namespace

KWinEventSource::KWinEventSource(KWinGlobalShortcuts& shortcuts, KWinKeyboardGrab& grab,
                                 EnglishLayout& layout, const HostLog& log)
    : shortcuts_(shortcuts), grab_(grab), layout_(layout), log_(log) {
    shortcuts_.onPressed([this](const KWinChord& chord) { chordPressed(chord); });
    grab_.onKeys([this](std::uint32_t pressed) { onGrabbedKeys(pressed); });
    // The release will not be seen: the string ends here, as a release would
    // end it, and the next chord begins another.
    grab_.onLeft([this] { endString(); });
    heldTimeout_.setSingleShot(true);
    heldTimeout_.setInterval(kPointerWaitMs);
    QObject::connect(&heldTimeout_, &QTimer::timeout, [this] { releaseHeld(); });
    grabTimeout_.setSingleShot(true);
    grabTimeout_.setInterval(kGrabWaitMs);
    QObject::connect(&grabTimeout_, &QTimer::timeout, [this] {
        if (grab_.focused()) return;
        log_.detail("KWin gave winhop's keyboard surface no focus: the string ends at its first key");
        endString();
    });
    switchTimeout_.setSingleShot(true);
    switchTimeout_.setInterval(kSwitchWaitMs);
    QObject::connect(&switchTimeout_, &QTimer::timeout, [this] {
        if (!surfaceAwaitsSwitch_) return;
        log_.detail("KWin did not answer winhop's switch: the keyboard surface goes without it");
        letSurfaceGo();
    });
}

KWinEventSource::~KWinEventSource() {
    sink_ = nullptr;
    shortcuts_.onPressed(nullptr);
    grab_.onKeys(nullptr);
    grab_.onLeft(nullptr);
}

std::uint64_t KWinEventSource::flagsOfHeldKeys(const std::set<std::uint32_t>& held) {
    std::uint64_t flags = 0;
    for (const ModifierKey& key : kModifierKeys)
        if (held.count(key.keycode)) flags |= key.flag;
    return flags;
}

std::optional<ScreenPoint> KWinEventSource::pointerUnflippedLocation() {
    if (!pointer_) return std::nullopt;
    return ScreenPoint{pointer_->x, screenHeight_ - pointer_->y};
}

bool KWinEventSource::createEventTap(std::uint64_t eventMask, EventSink& sink) {
    sink_ = &sink;
    mask_ = eventMask;
    return true;
}

void KWinEventSource::enableEventTap(bool enable) {
    if (!sink_ || enabled_ == enable) return;
    enabled_ = enable;
    takeKeys();
}

void KWinEventSource::captureKeys(const KeyCapture& capture) {
    capture_ = capture;
    takeKeys();
}

void KWinEventSource::takeKeys() {
    const bool taking = sink_ && enabled_ && (mask_ & bitOf(EventType::KeyDown)) && capture_ &&
                        capture_->enabled && !lost_;
    if (!taking) {
        shortcuts_.take({});
        endString();
        return;
    }
    EventSink* sink = sink_;
    std::string typeName = kwinChordName(capture_->typeModifier, "");
    if (!typeName.empty()) typeName.pop_back();  // the "+"
    shortcuts_.take(planKWinChords(layout_, {capture_->typeModifier, capture_->setModifiers,
                                             [sink](std::uint64_t flags, std::int64_t key) {
                                                 return sink->swallowsKeyDown(flags, key);
                                             }}),
                    typeName);
}

void KWinEventSource::chordPressed(const KWinChord& chord) {
    if (lost_) return;
    ++chordKeys_;
    // A new string while the last switch's surface still waits for KWin:
    // that surface goes now, and this string holds the keyboard anew.
    if (surfaceAwaitsSwitch_) letSurfaceGo();
    log_.detail("chord " + chord.display + (grab_.focused() ? " (the keyboard held)" : ""));
    // The modifiers the chord was made with; once the surface holds the
    // keyboard, what it reads is the truth and the chord only adds its key.
    if (!grab_.focused() && chord.flags != delivered_) deliverFlags(chord.flags);
    activatedDuringKey_ = false;
    deliverOrHold({EventType::KeyDown, grab_.focused() ? delivered_ : chord.flags, chord.virtualKey});
    // A key that switched ends its string: the keyboard is the target's.
    if (activatedDuringKey_) {
        if (!grab_.started()) QTimer::singleShot(0, &grabTimeout_, [this] { endString(); });
        return;
    }
    if (!grab_.started()) {
        grab_.start();
        grabTimeout_.start();
    }
}

void KWinEventSource::onGrabbedKeys(std::uint32_t pressed) {
    // The string ended with its switch; the surface stays only until KWin
    // has done it, and what it sees meanwhile belongs to no string.
    if (surfaceAwaitsSwitch_) return;
    const std::uint64_t flags = flagsOfHeldKeys(grab_.held());
    if (flags != delivered_) deliverFlags(flags);
    if (pressed && !isModifierKey(pressed)) {
        if (const auto key = virtualKeyForXkbKeycode(pressed)) {
            ++grabbedKeys_;
            deliverOrHold({EventType::KeyDown, flags, *key});
        }
    }
    if (!capture_ || !(flags & capture_->typeModifier)) endString();
}

void KWinEventSource::endString() {
    endStringAfterSwitch();
    letSurfaceGo();
}

void KWinEventSource::endStringAfterSwitch() {
    grabTimeout_.stop();
    if (delivered_ != 0) deliverFlags(0);
    if (!surfaceAwaitsSwitch_) grab_.stop();
}

void KWinEventSource::letSurfaceGo() {
    surfaceAwaitsSwitch_ = false;
    switchTimeout_.stop();
    grab_.stop();
}

void KWinEventSource::windowActivated() {
    // Binding raises the window bound, and the string goes on.
    if (binding()) return;
    activatedDuringKey_ = true;
    if (!grab_.started()) return;
    if (!surfaceAwaitsSwitch_) {
        surfaceAwaitsSwitch_ = true;
        switchTimeout_.start();
    }
    QTimer::singleShot(0, &grabTimeout_, [this] { endStringAfterSwitch(); });
}

void KWinEventSource::activationAnswered() {
    if (surfaceAwaitsSwitch_) letSurfaceGo();
}

void KWinEventSource::lost() {
    if (lost_) return;
    lost_ = true;
    endString();
}

void KWinEventSource::deliverFlags(std::uint64_t flags) {
    delivered_ = flags;
    if (onFlags_) onFlags_(flags);
    deliverOrHold({EventType::FlagsChanged, flags, 0});
}

void KWinEventSource::pointerMoved(ScreenPoint at, double screenHeight) {
    pointer_ = at;
    screenHeight_ = screenHeight;
    releaseHeld();
    deliver({EventType::MouseMoved, delivered_, 0});
}

void KWinEventSource::forgetPointer() {
    pointer_.reset();
    releaseHeld();
}

void KWinEventSource::deliverOrHold(const Event& event) {
    const bool waiting =
        !held_.empty() || (pointerNeeded_ && !pointer_ && pointerNeeded_(event.flags));
    if (!waiting) {
        deliver(event);
        return;
    }
    if (held_.empty()) heldTimeout_.start();
    held_.push_back(event);
}

void KWinEventSource::releaseHeld() {
    heldTimeout_.stop();
    auto held = std::move(held_);
    held_.clear();
    for (const Event& event : held) deliver(event);
}

EventDisposition KWinEventSource::deliver(const Event& event) {
    if (!enabled_ || !sink_ || !(mask_ & bitOf(event.type))) return EventDisposition::Pass;
    try {
        return sink_->handleEvent(event);
    } catch (...) {
        // The logic reports nothing; a fault in it must not stop the desktop.
        return EventDisposition::Pass;
    }
}

}  // namespace winhop::linux_host
