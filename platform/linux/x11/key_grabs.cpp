/*
 * Grabs the type modifier's keys on the root window, and the other keys while a modifier state is
 * held, and keeps track of which chords other programs hold. follow() comes first: it sets the
 * type modifier and the key lists that hold(), probe() and retakeTypeKeys() work from. hold() only
 * queues grabs, and settle() later collects their answers without blocking, while probe() tries
 * chords and waits. Both record refusals through refusedIn() and close a state with batchDone(),
 * after which report() tells the user if the chords changed.
 */
#include "platform/linux/x11/key_grabs.h"

#include <algorithm>

#include <xcb/xcbext.h>

#include "platform/linux/x11/refused_chords.h"
#include "platform/linux/x11/xi2_held_chords.h"

#include "platform/linux/common/keycode_map.h"

namespace winhop::linux_host {

// Reads the modifier mapping and the keysyms of every keycode, and derives from them which bit is
// which modifier. None when either reply fails.
std::optional<XKeyboard> readKeyboard(XConnection& x) {
    xcb_connection_t* c = x.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    XKeyboard keyboard;
    keyboard.minKeycode = setup->min_keycode;
    keyboard.maxKeycode = setup->max_keycode;
    // Keycodes start at 8 or higher and end at 255 or lower, so the count is at most 248 and fits
    // the byte the request takes.
    const int count = keyboard.maxKeycode - keyboard.minKeycode + 1;

    // Both requests go out before the first wait, so the two replies cost one round trip.
    auto modifierCookie = xcb_get_modifier_mapping(c);
    auto keysymCookie = xcb_get_keyboard_mapping(c, keyboard.minKeycode, static_cast<std::uint8_t>(count));
    const auto modifiers = x.wait(xcb_get_modifier_mapping_reply, modifierCookie);
    const auto keysyms = x.wait(xcb_get_keyboard_mapping_reply, keysymCookie);
    if (!modifiers || !keysyms) return std::nullopt;

    ModifierKeycodes mapping;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    for (int m = 0; m < 8; ++m) {
        for (int k = 0; k < perModifier; ++k) {
            // The reply is eight rows of equal length: with 4 keycodes per modifier, the second
            // key of Mod1 (row 3) is at 3 * 4 + 1 = 13. Unused places are 0.
            const xcb_keycode_t code = codes[m * perModifier + k];
            if (code == 0) continue;
            mapping[static_cast<std::size_t>(m)].push_back(code);
            keyboard.modifierKeycodes.push_back(code);
        }
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keysyms.get());
    const int perKeycode = keysyms->keysyms_per_keycode;
    const int symCount = xcb_get_keyboard_mapping_keysyms_length(keysyms.get());
    const std::uint8_t first = keyboard.minKeycode;
    keyboard.modifierMapping = mapping;
    // Shift_L, Control_L, Meta_L, Alt_L, Super_L, Hyper_L.
    const std::set<xcb_keysym_t> leftKeysyms{0xffe1, 0xffe3, 0xffe7, 0xffe9, 0xffeb, 0xffed};
    for (std::uint8_t keycode : keyboard.modifierKeycodes) {
        // Only the keysym in the first column counts here. With a first keycode of 8 and 7 keysyms
        // each, keycode 133 starts at 125 * 7 = 875.
        const int at = (keycode - first) * perKeycode;
        if (at >= 0 && at < symCount && leftKeysyms.count(syms[at]))
            keyboard.leftModifierKeycodes.insert(keycode);
    }
    // Hands over every keysym of a keycode, leaving out empty places and staying within the reply.
    keyboard.modifiers = modifiersFromMapping(mapping, [&](std::uint8_t keycode) {
        std::vector<std::uint32_t> out;
        const int start = (keycode - first) * perKeycode;
        for (int i = start; i >= 0 && i < start + perKeycode && i < symCount; ++i)
            if (syms[i]) out.push_back(syms[i]);
        return out;
    });
    return keyboard;
}

namespace {

constexpr std::uint8_t kBadAccess = 10;

// True when the state holds nothing but Lock and NumLock, so that the key is in effect pressed
// alone; 0 counts too.
bool isLocks(std::uint16_t state, const XModifiers& m) {
    return (state & ~(m.lock | m.numLock)) == 0;
}

// Holds the server while the chords are tried: a program grabbing one of
// them at that moment would be refused by our try and, like most programs,
// never ask again.
class ServerHeld {
public:
    explicit ServerHeld(XConnection& x) : x_(x) { xcb_grab_server(x_.get()); }
    ~ServerHeld() {
        // The flush sends the ungrab at once: left in the buffer, it would keep every other client
        // waiting.
        xcb_ungrab_server(x_.get());
        xcb_flush(x_.get());
    }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;

private:
    XConnection& x_;
};

}  // namespace

KeyGrabs::KeyGrabs(XConnection& x, const HostLog& log, KeyLabel label)
    : x_(x), log_(log), label_(std::move(label)) {}

// The synchronous keyboard mode freezes the keyboard at the key press until the event is answered,
// and the pointer goes on. The request is checked, so a refusal is read through the cookie and
// doesn't turn up among the events.
xcb_void_cookie_t KeyGrabs::grabKey(std::uint8_t keycode, std::uint16_t state) {
    return xcb_grab_key_checked(x_.get(), 0, x_.root(), state, keycode, XCB_GRAB_MODE_ASYNC,
                                XCB_GRAB_MODE_SYNC);
}

// The modifier bit a keycode sets, 0 for a plain key. A keycode listed under several modifiers has
// the lowest of their bits, as emplace() in follow() keeps the first.
std::uint16_t KeyGrabs::modifierOf(std::uint8_t keycode) const {
    const auto it = modifierBits_.find(keycode);
    return it == modifierBits_.end() ? 0 : it->second;
}

// Takes over a new type modifier or keymap. The grabs of a hold are renewed only if a modifier
// moved, and the type keys are grabbed again only if they or the type modifier changed; otherwise
// the result comes back untouched.
KeyGrabs::Triggers KeyGrabs::follow(std::uint16_t typeModifier, const XKeyboard& keyboard) {
    std::set<std::uint8_t> typeKeys;
    std::map<std::uint8_t, std::uint16_t> modifierBits;
    for (std::size_t index = 0; index < keyboard.modifierMapping.size(); ++index) {
        // Row 6, Mod4, becomes 1 << 6 = 64.
        const auto bit = static_cast<std::uint16_t>(1u << index);
        for (std::uint8_t keycode : keyboard.modifierMapping[index]) {
            modifierBits.emplace(keycode, bit);
            if (bit == typeModifier) typeKeys.insert(keycode);
        }
    }
    std::vector<std::uint8_t> plainKeys;
    // Counted in an int, because a byte would wrap from 255 to 0 and the loop would never end.
    for (int code = keyboard.minKeycode; code <= keyboard.maxKeycode; ++code) {
        const auto keycode = static_cast<std::uint8_t>(code);
        if (virtualKeyForXkbKeycode(keycode) && !modifierBits.count(keycode)) plainKeys.push_back(keycode);
    }
    // A mapping notice that moves no modifier (as the first key of another
    // keyboard gives) leaves the grabs of a hold in place. One that does (a
    // layout with AltGr where Alt_R was) makes them again for the keys as
    // they now are, in the same flush as letting the old ones go: a key
    // string half typed when the layout changed goes on.
    std::set<std::uint16_t> rehold;
    if (modifierBits != modifierBits_ || typeModifier != typeModifier_) {
        // Copied before ungrabHeld() empties heldStates_. States held for a different type
        // modifier are not taken along.
        if (typeModifier == typeModifier_) rehold = heldStates_;
        // Must run before the key lists below are replaced, since it lets go by the lists the
        // grabs were made with.
        ungrabHeld();
        modifierBits_ = std::move(modifierBits);
    }
    plainKeys_ = std::move(plainKeys);
    keyboard_ = keyboard;
    for (std::uint16_t state : rehold) hold(state);
    if (!rehold.empty()) xcb_flush(x_.get());
    // The keys the window manager grabs stay as they are unless ours moved:
    // grabbing in the gap while it re-grabs after a mapping change would take
    // its keys.
    Triggers result;
    if (typeModifier == typeModifier_ && typeKeys == typeKeys_) return result;
    // Held until the function returns, so no other client can take a key between letting the old
    // grabs go and making the new ones.
    const ServerHeld held(x_);
    for (std::uint8_t keycode : typeKeys_) xcb_ungrab_key(x_.get(), keycode, x_.root(), XCB_MOD_MASK_ANY);
    typeModifier_ = typeModifier;
    typeKeys_ = typeKeys;
    xi2Left_.clear();
    const auto xi2Held = typeKeysHeldThroughXi2();
    // One grab in any state per key, which every key press is matched
    // against; where another client holds the key in some state, one grab
    // per state, to leave it that state.
    std::vector<std::pair<std::uint8_t, xcb_void_cookie_t>> anyState;
    std::vector<std::uint8_t> stateByState;
    for (std::uint8_t keycode : typeKeys_) {
        // A key another client holds through XInput 2 skips the grab in any state, so that the
        // states held there can be left out one by one.
        if (xi2Held.count(keycode))
            stateByState.push_back(keycode);
        else
            anyState.push_back({keycode, grabKey(keycode, XCB_MOD_MASK_ANY)});
    }
    // All grabs were sent before the first check, so waiting for the first answer mostly brings
    // the rest along. A refused key is tried again state by state.
    for (const auto& [keycode, cookie] : anyState) {
        if (x_.check(cookie))
            stateByState.push_back(keycode);
        else
            ++result.made;
    }
    std::vector<Asked> asked;
    std::set<std::uint8_t> aloneHeld;
    for (std::uint8_t keycode : stateByState) {
        const auto it = xi2Held.find(keycode);
        for (std::uint16_t state : triggerStates(typeModifier_)) {
            if (it != xi2Held.end() && it->second.count(state)) {
                // Not asked for, but remembered: retakeTypeKeys() tries it once the other client
                // has let go.
                xi2Left_[keycode].insert(state);
                ++result.refused;
                if (isLocks(state, keyboard_.modifiers)) aloneHeld.insert(keycode);
                continue;
            }
            asked.push_back({keycode, state, grabKey(keycode, state), false});
        }
    }
    for (const Asked& a : asked) {
        const auto error = x_.check(a.cookie);
        if (!error) {
            ++result.made;
            continue;
        }
        // Any error counts as a refusal here, not only BadAccess.
        ++result.refused;
        if (isLocks(a.state, keyboard_.modifiers)) aloneHeld.insert(a.keycode);
    }
    result.bareRefused = takenAlone(aloneHeld);
    if (!aloneHeld.empty() && !result.bareRefused)
        log_.detail(std::to_string(aloneHeld.size()) + " of the type modifier's " +
                    std::to_string(typeKeys_.size()) +
                    " keys are held alone by another program; the others work");
    log_.detail("grabbed the type modifier's " + std::to_string(typeKeys_.size()) + " keys: " +
                std::to_string(result.made) + " grabs, " + std::to_string(result.refused) +
                " states held by others");
    return result;
}

// Sorts the XInput 2 chords by key; a key nobody holds is missing from the map. It reads typeKeys_
// and typeModifier_, so follow() sets both before calling it.
std::map<std::uint8_t, std::set<std::uint16_t>> KeyGrabs::typeKeysHeldThroughXi2() const {
    std::map<std::uint8_t, std::set<std::uint16_t>> byKey;
    const std::vector<std::uint8_t> keys(typeKeys_.begin(), typeKeys_.end());
    for (const auto& [keycode, state] : xi2HeldChords(x_, x_.root(), keys, triggerStates(typeModifier_)))
        byKey[keycode].insert(state);
    return byKey;
}

bool KeyGrabs::takenAlone(const std::set<std::uint8_t>& keys) const {
    // The key pressed alone counts as taken when the one a person holds (the
    // left one) is, or when all are: fvwm holds Super_R alone and leaves
    // Super_L free, mutter holds Super_L.
    const bool leftTaken = std::any_of(keys.begin(), keys.end(), [&](std::uint8_t k) {
        return keyboard_.leftModifierKeycodes.count(k) != 0;
    });
    // With left key 133 and right key 134, {134} is not taken, while {133} and {133, 134} are.
    return !typeKeys_.empty() && !keys.empty() && (leftTaken || keys == typeKeys_);
}

// Grabs the states left to an XInput 2 client that has since let go of them, and returns whether
// the key alone is still held that way. States refused to a core grab are not tried again.
bool KeyGrabs::retakeTypeKeys() {
    if (!typeModifier_) return false;
    std::set<std::uint8_t> aloneHeld;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> retaken;
    {
        const ServerHeld held(x_);
        const auto xi2Held = typeKeysHeldThroughXi2();
        for (const auto& [keycode, states] : xi2Held)
            for (std::uint16_t state : states)
                if (isLocks(state, keyboard_.modifiers)) aloneHeld.insert(keycode);
        std::vector<Asked> asked;
        // If states 0 and 2 of a key were left and only 2 is still held, 0 is asked for and 2
        // stays listed.
        for (const auto& [keycode, states] : xi2Left_) {
            const auto it = xi2Held.find(keycode);
            for (std::uint16_t state : states)
                if (it == xi2Held.end() || !it->second.count(state))
                    asked.push_back({keycode, state, grabKey(keycode, state), false});
        }
        for (const Asked& a : asked)
            if (!x_.check(a.cookie)) retaken.push_back({a.keycode, a.state});
    }
    // Done once the server is free again, to keep the time it is held short. A state whose grab
    // failed stays in xi2Left_ for the next call.
    for (const auto& [keycode, state] : retaken) {
        auto& left = xi2Left_[keycode];
        left.erase(state);
        if (left.empty()) xi2Left_.erase(keycode);
    }
    if (!retaken.empty())
        log_.detail("took back " + std::to_string(retaken.size()) +
                    " states of the type modifier's keys that another program let go of");
    return takenAlone(aloneHeld);
}

// Several keycodes can carry the same label, so all matches are returned; modifier keys are not
// searched.
std::vector<std::uint8_t> KeyGrabs::keysLabelled(const std::string& label) const {
    std::vector<std::uint8_t> keys;
    for (std::uint8_t keycode : plainKeys_)
        if (label_(keycode) == label) keys.push_back(keycode);
    return keys;
}

// Queues a grab of every key but the type keys in this state. It neither waits nor flushes:
// follow() flushes after its calls, and settle() reads the answers. A state already held is not
// asked for twice.
void KeyGrabs::hold(std::uint16_t state) {
    if (!typeModifier_ || heldStates_.count(state)) return;
    heldStates_.insert(state);
    auto ask = [&](std::uint8_t keycode) {
        // A chord known to be another program's costs no request, but is still recorded, so that
        // the list batchDone() stores for this state is complete.
        if (othersChords_.count(chordOf(keycode, state)))
            refusedIn(state, keycode);  // still theirs, as far as we know
        else
            pending_.push_back({keycode, state, grabKey(keycode, state), false});
    };
    for (std::uint8_t keycode : plainKeys_) ask(keycode);
    // Modifier keys too, so that pressing one freezes the keyboard until the
    // keys are grabbed for the state it makes.
    for (const auto& [keycode, bit] : modifierBits_)
        if (!typeKeys_.count(keycode)) ask(keycode);
    // Its reply tells that every grab before it has been answered.
    pending_.push_back({0, state, {xcb_get_input_focus(x_.get()).sequence}, true});
}

// Lets go of each key in exactly the held states, leaving the type keys' own grabs in place.
// Entries in pending_ stay, so settle() still reads the answers to grabs already sent.
void KeyGrabs::ungrabHeld() {
    for (std::uint16_t state : heldStates_) {
        for (std::uint8_t keycode : plainKeys_) xcb_ungrab_key(x_.get(), keycode, x_.root(), state);
        for (const auto& [keycode, bit] : modifierBits_)
            if (!typeKeys_.count(keycode)) xcb_ungrab_key(x_.get(), keycode, x_.root(), state);
    }
    heldStates_.clear();
}

void KeyGrabs::releaseHeld() {
    // Read before ungrabHeld() empties the set; with nothing held there is nothing to flush.
    const bool any = !heldStates_.empty();
    ungrabHeld();
    if (any) xcb_flush(x_.get());
}

// Works through the answers in the order the requests were sent and stops at the first that hasn't
// arrived, so it can be called at any time and goes on from there.
void KeyGrabs::settle() {
    while (!pending_.empty()) {
        const Asked& front = pending_.front();
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // A grab that succeeded has no reply of its own: the poll then returns true with both
        // pointers null, once a later answer shows the server has passed it.
        if (!xcb_poll_for_reply(x_.get(), front.cookie.sequence, &reply, &error)) break;
        XPtr<void> replyHolder(reply);
        XPtr<xcb_generic_error_t> errorHolder(error);
        if (front.last)
            batchDone(front.state), report();
        else if (error && error->error_code == kBadAccess)
            refusedIn(front.state, front.keycode);
        // Last, because `front` refers into the queue and is used up to here.
        pending_.pop_front();
    }
}

// The chord without its locks, so one refusal stands for all lock combinations: with Lock 2 and
// NumLock 16, state 82 becomes 64.
std::pair<std::uint8_t, std::uint16_t> KeyGrabs::chordOf(std::uint8_t keycode, std::uint16_t state) const {
    const auto locks = static_cast<std::uint16_t>(keyboard_.modifiers.lock | keyboard_.modifiers.numLock);
    return {keycode, static_cast<std::uint16_t>(state & ~locks)};
}

void KeyGrabs::refusedIn(std::uint16_t state, std::uint8_t keycode) {
    othersChords_.insert(chordOf(keycode, state));
    // Modifier keys are remembered as taken, but kept out of the lists shown to the user.
    if (!modifierBits_.count(keycode)) collecting_[state].insert(keycode);
}

void KeyGrabs::batchDone(std::uint16_t state) {
    auto& refused = refusedByState_[state];
    // Replaces the list of an earlier batch, so keys freed since then drop out. With no refusals
    // the new list is empty. The erase lets the next batch for this state start from nothing.
    refused = std::move(collecting_[state]);
    collecting_.erase(state);
    log_.detail("grabbed the keys for " + chordName(state, "…", keyboard_.modifiers) + ", " +
                std::to_string(refused.size()) + " held by others");
}

void KeyGrabs::report() {
    std::vector<HeldChord> chords;
    // Gathers every state seen so far, not just the batch that ended last.
    for (const auto& [state, keys] : refusedByState_)
        for (std::uint8_t keycode : keys) chords.push_back({state, distinctKeyName(keycode).value_or(label_(keycode))});
    const XModifiers& m = keyboard_.modifiers;
    const std::string shortName = modifierName(typeModifier_, m);
    // Told again when the chords change, not when only their holder's name does.
    std::string all = refusedChordsLine(chords, m, shortName, "", true);
    if (all == reported_) return;
    // Read before reported_ is overwritten, so that the all-clear is given only after chords had
    // been told.
    const bool was = !reported_.empty();
    reported_ = std::move(all);
    if (chords.empty()) {
        if (was) log_.note("no " + shortName + " chords are held by other programs now");
        return;
    }
    const std::string holder = holders_ ? holders_() : std::string();
    if (log_.verbose())
        log_.detail(refusedChordsLine(chords, m, shortName, holder, true));
    else
        log_.note(refusedChordsLine(chords, m, shortName, holder, false));
}

// Finds which chords others hold by trying them. A grab that succeeds is let go at once, and only
// BadAccess means the chord is taken. A chord we already hold would succeed too and be lost, so it
// must not be among those tried. The caller holds the server meanwhile.
std::set<Chord> KeyGrabs::heldOnRoot(const std::vector<std::uint8_t>& keys,
                                     const std::vector<std::uint16_t>& states) {
    std::vector<Asked> asked;
    for (std::uint16_t state : states)
        for (std::uint8_t keycode : keys) asked.push_back({keycode, state, grabKey(keycode, state), false});
    std::set<Chord> held;
    for (const Asked& a : asked) {
        const auto error = x_.check(a.cookie);
        if (error && error->error_code == kBadAccess)
            held.insert({a.keycode, a.state});
        else if (!error)
            xcb_ungrab_key(x_.get(), a.keycode, x_.root(), a.state);
    }
    // The set keeps a chord found both ways only once.
    for (const Chord& chord : xi2HeldChords(x_, x_.root(), keys, states)) held.insert(chord);
    return held;
}

// Looks up who holds which chords without keeping a grab; `locks` goes into the choice of states.
KeyGrabs::Result KeyGrabs::probe(std::uint16_t locks, xcb_window_t frame) {
    Result result;
    if (!typeModifier_) return result;
    const auto states = probeStates(typeModifier_, locks, keyboard_.modifiers);
    const std::size_t tried = states.size() * plainKeys_.size();
    {
        const ServerHeld held(x_);
        std::set<Chord> refused = heldOnRoot(plainKeys_, states);
        // On a frame, through XInput 2 only: the window managers that grab
        // there (mutter, metacity) do so, and the core grabs would double
        // the time the server is held. A frame gone meanwhile refuses
        // nothing (BadWindow).
        if (frame != XCB_WINDOW_NONE) refused.merge(xi2HeldChords(x_, frame, plainKeys_, states));
        for (const auto& [keycode, state] : refused) refusedIn(state, keycode);
        result.refused = refused.size();
        // 4 states and 100 keys make 400 chords, and 12 refused leave 388. The min() keeps the
        // unsigned subtraction from wrapping.
        result.made = tried - std::min(tried, result.refused);
    }
    // Runs for states without refusals too, which clears what an earlier look had stored for them.
    for (std::uint16_t state : states) batchDone(state);
    log_.detail("probed " + std::to_string(tried) + " chords" + (frame ? " on the root and a frame" : "") +
                ", with core grabs and through XInput 2: " + std::to_string(result.refused) +
                " held by others");
    report();
    return result;
}

// Lets go of everything with one request for any key in any state. With typeModifier_ at 0,
// hold(), probe() and retakeTypeKeys() do nothing until follow() sets a modifier again.
void KeyGrabs::release() {
    heldStates_.clear();
    typeKeys_.clear();
    xi2Left_.clear();
    typeModifier_ = 0;
    xcb_ungrab_key(x_.get(), XCB_GRAB_ANY, x_.root(), XCB_MOD_MASK_ANY);
    xcb_flush(x_.get());
}

}  // namespace winhop::linux_host
