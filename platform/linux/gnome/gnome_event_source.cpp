/*
 * Feeds the logic with the chords, keys, modifiers and pointer moves that GNOME Shell reports, and
 * keeps the shell's chord list in step with what the logic wants. A change of tap, capture or
 * shell leads to takeKeys, which plans the chords and sends them if they differ from the last
 * list. The shell's answer makes that list the one by which typed chords are looked up, and
 * activations are sent as a parallel list of windows. Events reach the logic through deliver
 * alone.
 */
#include "platform/linux/gnome/gnome_event_source.h"

#include <set>

#include "platform/linux/common/held_chords.h"
#include "platform/linux/common/keycode_map.h"

namespace winhop::linux_host {
namespace {

std::uint64_t bitOf(EventType type) { return std::uint64_t{1} << static_cast<std::uint32_t>(type); }

// Names shown without --verbose beyond the first few.
constexpr std::size_t kNamesShown = 12;

}  // namespace

GnomeEventSource::GnomeEventSource(GnomeShellClient& shell, const HostLog& log,
                                   EnglishLayout& layout)
    : shell_(shell), log_(log), layout_(layout) {}

// Forgetting what was sent makes the comparisons in takeKeys and sendActivations fail, so a shell
// that has just started gets the wanted chords and windows again.
void GnomeEventSource::shellStarted() {
    askedFor_.clear();
    chords_.clear();
    sent_.clear();
    activationsSent_.clear();
    takeKeys();
}

// The closing deliverFlags(0) releases any modifier the logic still believes held, as no further
// report will do so.
void GnomeEventSource::shellLost() {
    askedFor_.clear();
    chords_.clear();
    sent_.clear();
    activationsSent_.clear();
    granted_ = 0;
    deliverFlags(0);
}

// With `stopped_` set and no sink, takeKeys plans an empty list, which gives up the chords held so
// far.
void GnomeEventSource::stop() {
    if (stopped_) return;
    stopped_ = true;
    sink_ = nullptr;  // the logic may be gone already: it is told nothing more
    takeKeys();
}

// Flips y from a top-left to a bottom-left origin: on a screen 1080 high, y 100 becomes 980.
std::optional<ScreenPoint> GnomeEventSource::pointerUnflippedLocation() {
    if (!pointer_ || !screenHeight_) return std::nullopt;
    return ScreenPoint{pointer_->x, screenHeight_() - pointer_->y};
}

// Keeps only the sink's address, so the sink must live until stop() is called. No key is taken
// yet.
bool GnomeEventSource::createEventTap(std::uint64_t eventMask, EventSink& sink) {
    sink_ = &sink;
    mask_ = eventMask;
    return true;
}

void GnomeEventSource::enableEventTap(bool enable) {
    if (!sink_ || enabled_ == enable) return;
    enabled_ = enable;
    takeKeys();
}

void GnomeEventSource::captureKeys(const KeyCapture& capture) {
    capture_ = capture;
    takeKeys();
}

void GnomeEventSource::takeKeys() {
    if (!shell_.serving()) return;
    // If one of these conditions fails, the list stays empty, and sending it releases the chords
    // taken before.
    const bool taking = !stopped_ && sink_ && enabled_ && (mask_ & bitOf(EventType::KeyDown)) &&
                        capture_ && capture_->enabled;
    std::vector<GnomeChord> chords;
    if (taking) {
        EventSink* sink = sink_;
        chords = planGnomeChords(layout_, {capture_->typeModifier, capture_->setModifiers,
                                           [sink](std::uint64_t flags, std::int64_t key) {
                                               return sink->swallowsKeyDown(flags, key);
                                           }});
    }
    std::vector<std::string> accelerators;
    for (const GnomeChord& c : chords) accelerators.push_back(c.accelerator);
    // While no answer has been accepted yet, the list is sent even when it is unchanged or empty.
    if (accelerators == askedFor_ && chordsKnown_) return;
    askedFor_ = accelerators;
    sent_ = chords;
    activationsSent_.clear();  // the shell forgets them with its list
    const std::uint64_t version = ++version_;
    const std::uint32_t hold = taking ? clutterMaskForFlags(capture_->typeModifier) : 0;
    // The callback carries its own copy of the chords and their version, so an answer is always
    // matched with the list it was given for.
    shell_.setChords(accelerators, hold, [this, version, chords](const std::vector<bool>& granted) {
        answered(version, chords, granted);
    });
    // Must follow setChords: the windows are matched by position to the list just sent.
    sendActivations();
}

void GnomeEventSource::preprogramFirstKeys(const std::map<std::u16string, WindowId>& windowOfFirstKey) {
    firstKeys_ = windowOfFirstKey;
    sendActivations();
}

// Builds one entry per chord sent, in the same order. Only chords with the type modifier alone get
// a window: for Super+A and Super+Shift+A, with A's label mapped to window 42, the list is {42,
// 0}.
void GnomeEventSource::sendActivations() {
    if (!shell_.serving() || sent_.empty() || !capture_) return;
    std::vector<WindowId> windows(sent_.size(), kNoWindow);
    for (std::size_t i = 0; i < sent_.size(); ++i) {
        if (sent_[i].flags != capture_->typeModifier) continue;
        const auto target = firstKeys_.find(sent_[i].label);
        if (target != firstKeys_.end()) windows[i] = target->second;
    }
    if (windows == activationsSent_) return;
    activationsSent_ = windows;
    shell_.setActivations(windows);
}

void GnomeEventSource::answered(std::uint64_t version, const std::vector<GnomeChord>& chords,
                                const std::vector<bool>& granted) {
    // Each answer comes after every chord typed from the list before it.
    chords_ = chords;
    // With a different count the answers can't be paired with chords. Clearing the list makes
    // chordTyped turn away every index.
    if (granted.size() != chords.size()) {
        log_.warn("GNOME Shell answered for " + std::to_string(granted.size()) + " of " +
                  std::to_string(chords.size()) + " chords: winhop takes none of them");
        chords_.clear();
        return;
    }
    // Even an outdated answer has replaced `chords_` above, because chords typed until the next
    // answer are numbered by this list. Only the tally and the messages wait for the latest.
    if (version != version_) return;  // a later list is on its way
    chordsKnown_ = true;
    granted_ = 0;
    std::vector<std::string> refused;
    // Keys with the same label share a display name, which is reported once.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        if (granted[i]) ++granted_;
        else if (seen.insert(chords[i].displayName).second) refused.push_back(chords[i].displayName);
    }
    refused_ = refused;
    std::string typeName = capture_ ? chordDisplayName(capture_->typeModifier, "") : "";
    // An empty label leaves a trailing plus: "Super+" becomes "Super".
    if (!typeName.empty()) typeName.pop_back();
    const std::string all = heldChordsLine(refused, typeName, "GNOME Shell or another program",
                                           refused.size());
    // The full line is compared, not the shortened one, so a change beyond the names shown still
    // counts as news.
    if (all == refusedTold_) return;
    refusedTold_ = all;
    if (log_.verbose()) log_.detail(all);
    else if (!all.empty())
        log_.note(heldChordsLine(refused, typeName, "GNOME Shell or another program", kNamesShown));
}

// The pointer and the modifiers are brought up to date before the key goes down, so the logic
// handles the key with both current.
void GnomeEventSource::chordTyped(std::uint32_t index, std::uint32_t, int x, int y,
                                  WindowId activated) {
    if (index >= chords_.size()) {
        log_.detail("a chord winhop did not ask for: " + std::to_string(index));
        return;
    }
    const GnomeChord& chord = chords_[index];
    pointerMoved(x, y);
    // The chord's own modifiers: the shell matched exactly those.
    deliverFlags(chord.flags);
    // Set only while the logic handles this key. The reset below is always reached, since deliver
    // lets no exception out.
    if (activated != kNoWindow) activatedByShell_ = activated;
    log_.detail("chord " + chord.displayName + (activated ? ", window " + std::to_string(activated) +
                                                               " activated by the shell"
                                                         : std::string()));
    deliver({EventType::KeyDown, chord.flags, chord.virtualKey});
    activatedByShell_.reset();
}

// A key without a virtual key code still updates the modifiers.
void GnomeEventSource::keyTyped(std::uint32_t keycode, std::uint32_t modifiers) {
    const auto key = virtualKeyForXkbKeycode(keycode);
    const std::uint64_t flags = flagsForClutterState(modifiers);
    deliverFlags(flags);
    if (key) deliver({EventType::KeyDown, flags, *key});
}

void GnomeEventSource::modifiersChanged(std::uint32_t modifiers) {
    deliverFlags(flagsForClutterState(modifiers));
}

// The new position is stored before delivery, so it is kept even when the tap doesn't ask for
// mouse moves, and a handler that asks for the location gets the new one.
void GnomeEventSource::pointerMoved(int x, int y) {
    const ScreenPoint at{double(x), double(y)};
    if (pointer_ && pointer_->x == at.x && pointer_->y == at.y) return;
    pointer_ = at;
    deliver({EventType::MouseMoved, delivered_, 0});
}

void GnomeEventSource::modalEnded() {
    // Outside the grab the modifiers are not told: as far as winhop knows,
    // none is held, and the string typed so far is ended.
    deliverFlags(0);
}

// Repeated reports of the same modifiers give one event; the stored flags also go out with mouse
// moves.
void GnomeEventSource::deliverFlags(std::uint64_t flags) {
    if (flags == delivered_) return;
    delivered_ = flags;
    deliver({EventType::FlagsChanged, flags, 0});
}

void GnomeEventSource::deliver(const Event& event) {
    if (!enabled_ || !sink_ || !(mask_ & bitOf(event.type))) return;
    try {
        sink_->handleEvent(event);
    } catch (...) {
        // The logic reports nothing; a fault in it must not stop the desktop.
    }
}

}  // namespace winhop::linux_host
