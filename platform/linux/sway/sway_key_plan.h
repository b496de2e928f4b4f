#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "keyboard/english_layout.h"
#include "platform/linux/common/window_table.h"
#include "platform/linux/sway/sway_commands.h"
#include "platform/linux/sway/sway_config_bindings.h"
#include "platform/linux/sway/us_keysym_names.h"

namespace winhop::linux_host {

// A key the logic gives a label: its virtual key code, the keysym a US
// keyboard gives it (what `bindsym --to-code` names, so that sway puts the
// binding on the key that types it in the layout it loaded), and its label
// in UTF-8.
struct SwayLabelledKey {
    std::int64_t virtualKey = 0;
    std::string keysym;
    std::string label;
    std::uint32_t keycode = 0;  // xkb's, where the key sits on a US keyboard
};

// Every key with a label of its own ("?", a key that types nothing, is left
// out) and a keysym; one key a keysym, the first by virtual key code.
std::vector<SwayLabelledKey> swayLabelledKeys(EnglishLayout& layout, const UsKeysymNames& names);

// One binding of winhop's: the chord, what it says, and what it stands for.
struct SwayPlannedBinding {
    SwayChord chord;
    WinhopBindingAction action;
    std::uint64_t flags = 0;
    std::int64_t virtualKey = 0;
    friend bool operator==(const SwayPlannedBinding&, const SwayPlannedBinding&) = default;
};
// By the chord's text, "Mod4+Shift+a".
using SwayBindingSet = std::map<std::string, SwayPlannedBinding>;

struct SwayKeyPlanRequest {
    std::uint64_t typeModifier = 0;  // one flag sway has a modifier for, else nothing is bound
    std::uint64_t setModifiers = 0;  // flags sway has a modifier for
    // The sink's answer: only a key it swallows is taken from the person,
    // as sway cannot give a key back.
    std::function<bool(std::uint64_t flags, std::int64_t virtualKey)> swallows;
    const SwayConfigBindings* user = nullptr;
    // By label: the window a key brings when it is the first of a string;
    // its binding under the type modifier alone focuses it first.
    const std::map<std::string, WindowId>* firstKeys = nullptr;
    // Whether sway can place a --to-code binding of the keysym; a key it
    // cannot is bound by its keycode (SwayKeysymTranslation). None: all.
    std::function<bool(const std::string& keysym)> translates;
};

struct SwayKeyPlan {
    SwayBindingSet bindings;
    // The chords the person's configuration holds, which winhop leaves to
    // it: "Super+Shift+Q", in the order found.
    std::vector<std::string> userChords;
    // The same with where each is bound, "Super+Q: /etc/sway/config:42".
    std::vector<std::string> userChordsWhere;
};

// The bindings for the type modifier alone and with each combination of the
// set modifiers, every labelled key the sink swallows there: by keysym with
// --to-code, so that sway puts each on the key that types it in the layout
// it loaded and the person's own keysym bindings compare exactly, or by
// keycode where sway could not place the keysym.
SwayKeyPlan planSwayKeys(const std::vector<SwayLabelledKey>& keys,
                         const SwayKeyPlanRequest& request);

// The commands that take sway from `installed` to `wanted`: a bind for each
// binding new or changed (a bind replaces one on the same chord, so a key
// never goes unbound in between), then an unbind for each not wanted.
std::vector<std::string> swayBindingChanges(const SwayBindingSet& installed,
                                            const SwayBindingSet& wanted);
std::vector<std::string> swayUnbindAll(const SwayBindingSet& installed);

}  // namespace winhop::linux_host
