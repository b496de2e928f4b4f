/*
 * Compares the bound key strings with the known ones after each event and checks whether new ones
 * can be typed. watch has to come first, as afterEvent does nothing without a state. Each new
 * string goes through blockingChords, which splits it into key labels and asks the grabs about
 * their keys; chords found there are told from a timer. known_ then becomes the current set, so a
 * string unbound and later bound again counts as new.
 */
#include "platform/linux/x11/untypable_bindings.h"

#include <QTimer>
#include <algorithm>

#include "platform/linux/x11/refused_chords.h"
#include "text/utf.h"

namespace winhop::linux_host {
namespace {

// The longest key label is three units ("F10").
constexpr std::size_t kLongestLabel = 3;

// Three names give "A, B and C", two give "A and B", and one stands alone.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i ? (i + 1 == names.size() ? " and " : ", ") : "") + names[i];
    return out;
}

}  // namespace

// Only the address of `state` is kept, so it must outlive the calls to afterEvent.
void UntypableBindings::watch(const SharedState& state) {
    state_ = &state;
    known_.clear();
    for (const auto& [key, element] : state.keyWindows.entries()) known_.insert(key);
}

void UntypableBindings::afterEvent() {
    if (!state_) return;
    const auto& entries = state_->keyWindows.entries();
    // The quick way out when no binding changed. Equal sizes keep the iterator within known_; if
    // the two orders differed, the slower pass below would still find no new key.
    if (entries.size() == known_.size()) {
        bool same = true;
        auto it = known_.begin();
        for (const auto& [key, element] : entries) same = same && key == *it++;
        if (same) return;
    }
    std::set<std::u16string> now;
    for (const auto& entry : entries) {
        const std::u16string& key = entry.first;
        now.insert(key);
        if (known_.count(key)) continue;
        auto chords = blockingChords(key);
        if (chords.empty()) continue;
        // The key is still frozen: told once the loop is back.
        QTimer::singleShot(0, [this, key, chords = std::move(chords)] { tell(key, chords); });
    }
    known_ = std::move(now);
}

std::vector<std::string> UntypableBindings::blockingChords(const std::u16string& keyString) const {
    const std::uint16_t type = grabs_.typeModifier();
    std::vector<std::string> blocking;
    if (!type) return blocking;
    // Each unit of the string is the label of a key (a few labels are longer:
    // "F10"); any key that types it will do, the top row's 1 or the keypad's.
    for (std::size_t at = 0; at < keyString.size();) {
        // The longest label is tried first, so "F10" is one key and not F, 1 and 0. Near the end
        // the length is capped by what is left: two units start at 2.
        std::size_t length = std::min(kLongestLabel, keyString.size() - at);
        std::vector<std::uint8_t> keys;
        for (; length > 0; --length) {
            keys = grabs_.keysLabelled(utf8FromUtf16(keyString.substr(at, length)));
            if (!keys.empty()) break;
        }
        if (keys.empty()) {
            ++at;  // no key types it here: nothing to judge
            continue;
        }
        const std::string label = utf8FromUtf16(keyString.substr(at, length));
        at += length;
        bool typable = false;
        std::vector<std::string> held;
        // One free key is enough: with the top row's 1 free and the keypad's held, "1" can be
        // typed and nothing is reported. With both held, both are named, such as "Super+1" and
        // "Super+KP_1".
        for (std::uint8_t keycode : keys) {
            if (!grabs_.heldByOthers(keycode, type)) typable = true;
            held.push_back(chordName(type, distinctKeyName(keycode).value_or(label), modifiers_));
        }
        // The search keeps a label that occurs twice, as in "EE", from being named twice.
        if (!typable)
            for (std::string& name : held)
                if (std::find(blocking.begin(), blocking.end(), name) == blocking.end())
                    blocking.push_back(name);
    }
    return blocking;
}

void UntypableBindings::tell(const std::u16string& keyString,
                             const std::vector<std::string>& chords) {
    const std::string key = "\"" + utf8FromUtf16(keyString) + "\"";
    const std::string holders = desktop_.holders();
    const bool one = chords.size() == 1;
    const std::string message = key + " is bound, but it cannot be typed back: " + joined(chords) +
                                (one ? " is" : " are") + " held by another program" +
                                (holders.empty() ? "" : " (" + holders + ")") + ".";
    const std::string informative = "Typed under " +
                                    modifierName(grabs_.typeModifier(), modifiers_) +
                                    ", the keys go to that program and " + key +
                                    " never switches. Bind another key string, or free " +
                                    joined(chords) + " in that program's settings.";
    log_.warn(message + " " + informative);
    Alert alert;
    alert.messageText = utf16FromUtf8(message);
    alert.informativeText = utf16FromUtf8(informative);
    alert.buttons = {u"OK"};
    alerts_.runModal(alert);
}

}  // namespace winhop::linux_host
