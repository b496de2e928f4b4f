/*
 * Predicts whether sway can find a key for a keysym. swayTranslationRules first gathers the xkb
 * settings from the environment and the configuration text; a SwayKeysymTranslation built from
 * them compiles the keymap once and keeps the keysyms typed with nothing held. After that
 * translates is a set lookup, and changed settings need a new object.
 */
#include "platform/linux/sway/sway_keysym_translation.h"

#include <xkbcommon/xkbcommon.h>

#include <sstream>
#include <vector>

namespace winhop::linux_host {
namespace {

// Splits on whitespace and strips quotes when the same mark opens and closes one word, so "us,ru"
// in quotes reads as us,ru. The length test keeps a lone quote mark from counting as both its own
// opening and closing.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        if (word.size() >= 2 && (word.front() == '"' || word.front() == '\'') &&
            word.back() == word.front())
            word = word.substr(1, word.size() - 2);
        out.push_back(word);
    }
    return out;
}

// Names other than these five are ignored, so the remaining settings of an input block can be
// passed in unfiltered. Plain assignment is what makes a later line win.
void setting(SwayXkbRules& rules, const std::string& name, const std::string& value) {
    if (name == "xkb_layout") rules.layout = value;
    if (name == "xkb_variant") rules.variant = value;
    if (name == "xkb_model") rules.model = value;
    if (name == "xkb_options") rules.options = value;
    if (name == "xkb_rules") rules.rules = value;
}

}  // namespace

SwayXkbRules swayTranslationRules(std::string_view configText,
                                  const EnvironmentReader& environment) {
    SwayXkbRules rules;
    // The environment is read first so that the configuration can overwrite it field by field: a
    // file that sets xkb_layout alone keeps the variant, model and options found here.
    if (environment) {
        rules.layout = environment("XKB_DEFAULT_LAYOUT").value_or("");
        rules.variant = environment("XKB_DEFAULT_VARIANT").value_or("");
        rules.model = environment("XKB_DEFAULT_MODEL").value_or("");
        rules.options = environment("XKB_DEFAULT_OPTIONS").value_or("");
        rules.rules = environment("XKB_DEFAULT_RULES").value_or("");
    }
    // `input * xkb_layout us,ru` on one line, or inside `input * { ... }`.
    std::istringstream in{std::string(configText)};
    bool inBlock = false;
    int depth = 0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        if (inBlock) {
            if (w[0] == "}" && depth == 0) {
                inBlock = false;
            } else if (w[0].back() == '{') {
                ++depth;
            } else if (w[0] == "}") {
                --depth;
            } else if (w.size() >= 2 && depth == 0) {
                setting(rules, w[0], w[1]);
            }
            continue;
        }
        // The one-line form has at least four words, "input", "*", name and value; the block form
        // has "{" as its third. Another identifier in second place, such as type:keyboard, is
        // passed over.
        if (w[0] != "input" || w.size() < 3 || w[1] != "*") continue;
        if (w[2] == "{") {
            inBlock = true;
            depth = 0;
        } else if (w.size() >= 4) {
            setting(rules, w[2], w[3]);
        }
    }
    return rules;
}

SwayKeysymTranslation::SwayKeysymTranslation(const SwayXkbRules& rules) {
    // The flag stops xkbcommon from reading XKB_DEFAULT_* by itself, so the result depends on
    // `rules` alone.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) return;
    // A null field makes xkbcommon use its built-in default. The pointers lead into `rules`, which
    // outlives the call that reads them.
    auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    const xkb_rule_names names{orNull(rules.rules), orNull(rules.model), orNull(rules.layout),
                               orNull(rules.variant), orNull(rules.options)};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) {
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap);
             key <= xkb_keymap_max_keycode(keymap); ++key) {
            const xkb_keysym_t* symbols = nullptr;
            // Layout 0 and level 0 are the first layout without Shift, so a key typing "a" and "A"
            // contributes just "a". The symbols belong to the keymap and are copied into the set
            // before it is released.
            const int count = xkb_keymap_key_get_syms_by_level(keymap, key, 0, 0, &symbols);
            for (int i = 0; i < count; ++i)
                keysyms_.insert(symbols[i]);
        }
        ready_ = true;
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
}

// Names are case-sensitive, and one xkbcommon does not know yields NoSymbol and counts as not
// found. The copy is there because xkb_keysym_from_name needs a terminated string.
bool SwayKeysymTranslation::translates(std::string_view keysymName) const {
    if (!ready_) return true;
    const std::string name(keysymName);
    const xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    return keysym != XKB_KEY_NoSymbol && keysyms_.count(keysym);
}

}  // namespace winhop::linux_host
