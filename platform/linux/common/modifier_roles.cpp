/*
 * Turns the modifiers stored in a preferences file into one code for each role, with lines that
 * tell the person what was not taken as written. run() puts the roles at their defaults and stops
 * there if the file gives nothing to use; otherwise it reads them, refuses Shift for typing and
 * settles clashes until no two roles share a code. The steps write into the same result_, and
 * their order matters: a role sent back to its default may clash with another, so the clashes come
 * last.
 */
#include "platform/linux/common/modifier_roles.h"

#include <algorithm>

namespace winhop::linux_host {
namespace {

using Source = ModifierSource;
using FileState = PreferencesFileState;

// Written out by hand, so it has to change together with the default codes in kModifierRoles.
constexpr std::string_view kDefaults =
    "the defaults (type with Super; bind with Super+Shift, Super+Control, Super+Alt)";
// Repeats what modifierCodeFromText() takes, leaving out its short form "ctrl"; a change there
// belongs here too.
constexpr std::string_view kKnownValues = "Shift, Super, Control, Alt or 0 to 3";

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A value as it is quoted back: a bad file may hold anything, and what is
// said must stay one short line.
std::string quoted(std::string_view written) {
    // A value of 45 bytes is cut to its first 40 and followed by dots; bytes below 0x20, such as a
    // line break, turn into question marks.
    constexpr std::size_t kLongest = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < written.size() && i < kLongest; ++i)
        out += static_cast<unsigned char>(written[i]) < 0x20 ? '?' : written[i];
    if (written.size() > kLongest) out += "...";
    return out + "\"";
}

std::string keyOf(std::size_t role) { return std::string(kModifierRoles[role].key); }
std::string wordOf(std::int32_t code) { return std::string(modifierWord(code)); }

// Why a role that stands at its default does, in a few words.
std::string_view whyDefault(Source source) {
    switch (source) {
        case Source::Missing: return "it is not set";
        case Source::NotKnown: return "its value names no modifier";
        case Source::ShiftToType: return "Shift was refused";
        case Source::Collision: return "after the collision above";
        case Source::AsWritten: break;
    }
    return "";
}

class Resolver {
public:
    explicit Resolver(const PreferencesFile& file) : file_(file) {}

    // Moves result_ out at the end, so a Resolver serves for one run.
    ModifierResolution run() {
        if (fileUnusable()) return std::move(result_);
        for (std::size_t i = 0; i < kModifierRoles.size(); ++i) readRole(i);
        refuseShiftAsTypeModifier();
        // Each round moves at least one role to its default, and a role at
        // its default never moves again: four rounds at most.
        while (const auto pair = firstCollision()) settle(pair->first, pair->second);
        return std::move(result_);
    }

private:
    // Says why the whole file gives no value; every role is then at its default.
    bool fileUnusable() {
        // Done before the first return, so that an early exit leaves a complete result and the
        // later steps need to touch only what differs.
        for (std::size_t i = 0; i < kModifierRoles.size(); ++i)
            result_.roles[i] = {kModifierRoles[i].defaultCode, Source::Missing, 0};
        const std::string& path = file_.path;
        // Asked for a missing file as well: values may be present without one, and the roles are
        // then read as usual.
        const bool nonePresent = std::none_of(file_.roles.begin(), file_.roles.end(),
                                              [](const auto& r) { return r.present; });
        switch (file_.state) {
            // No file yet: first start writes the defaults, or could not;
            // what it set is still seen in this process.
            case FileState::Missing: return nonePresent;
            case FileState::Folder:
                say(path + " is a folder, not a preferences file: winhop uses " +
                    std::string(kDefaults));
                return true;
            case FileState::Unreadable:
                say("cannot read " + path + " (" + file_.readError + "): winhop uses " +
                    std::string(kDefaults));
                return true;
            case FileState::Empty:
                say(path + " is empty: winhop uses " + std::string(kDefaults));
                return true;
            case FileState::Fine: break;
        }
        // A missing file with no values has returned by now, so this is said of a file that has
        // content but none of the keys.
        if (nonePresent) {
            std::string keys;
            for (const ModifierRole& role : kModifierRoles)
                keys += (keys.empty() ? "" : ", ") + std::string(role.key);
            say(path + " sets none of " + keys + ": winhop uses " + std::string(kDefaults));
            return true;
        }
        return false;
    }

    void readRole(std::size_t i) {
        const StoredModifier& stored = file_.roles[i];
        // The role stays at its default with the source Missing, and nothing is said, as the file
        // sets at least one other role.
        if (!stored.present) return;
        // The copies serve the message alone; the value used below is stored.text.
        if (stored.copies.size() > 1) {
            std::string values;
            for (const std::string& copy : stored.copies)
                values += (values.empty() ? "" : ", ") + quoted(copy);
            say(keyOf(i) + " is in " + file_.path + " " + std::to_string(stored.copies.size()) +
                " times (" + values + "): winhop reads the last one");
        }
        // A key can be present without a text; it is then treated like a word such as "Hyper",
        // which names no modifier.
        const auto code = stored.text ? modifierCodeFromText(*stored.text) : std::nullopt;
        if (code) {
            result_.roles[i] = {*code, Source::AsWritten, 0};
            return;
        }
        // Just the source changes, since the default code is already in place from fileUnusable().
        result_.roles[i].source = Source::NotKnown;
        say(keyOf(i) + " = " + quoted(stored.written) + " in " + file_.path +
            " names no modifier (" + std::string(kKnownValues) + "): using its default, " +
            wordOf(kModifierRoles[i].defaultCode));
    }

    void refuseShiftAsTypeModifier() {
        // Role 0 is the type modifier. If it is written as Shift and another role as Super, it
        // goes back to Super here, and firstCollision() then finds the two.
        ResolvedModifier& type = result_.roles[0];
        if (type.code != kShiftCode) return;
        type = {kModifierRoles[0].defaultCode, Source::ShiftToType, 0};
        say(keyOf(0) + " = " + quoted(file_.roles[0].written) + " in " + file_.path +
            " is refused: Shift as the type modifier would eat capital letters; " +
            "using the default, " + wordOf(type.code));
    }

    // Asked again after each settle(), as a role back at its default can clash anew. Say the role
    // with default Shift is written Control, the one with default Alt is written Shift, and the
    // rest are not set: the first returns to Shift, because Control is another's default, and the
    // next round sends the second to Alt.
    std::optional<std::pair<std::size_t, std::size_t>> firstCollision() const {
        for (std::size_t a = 0; a < kModifierRoles.size(); ++a)
            for (std::size_t b = a + 1; b < kModifierRoles.size(); ++b)
                if (result_.roles[a].code == result_.roles[b].code) return std::pair{a, b};
        return std::nullopt;
    }

    bool atDefault(std::size_t i) const {
        // Compares codes and not sources, so a role written with its own default value counts as
        // being at its default.
        return result_.roles[i].code == kModifierRoles[i].defaultCode;
    }

    // Both roles take their defaults. The defaults differ, so at least one of
    // the two was written so.
    void settle(std::size_t a, std::size_t b) {
        const std::string shared = wordOf(result_.roles[a].code);
        const std::string& path = file_.path;
        const auto written = [this](std::size_t i) {
            return result_.roles[i].source == Source::AsWritten;
        };
        // The messages are built before the loop below runs, because they use the sources that it
        // overwrites.
        if (written(a) && written(b)) {
            say(keyOf(a) + " = " + quoted(file_.roles[a].written) + " and " + keyOf(b) + " = " +
                quoted(file_.roles[b].written) + " in " + path + " are both " + shared +
                ": refused; both take their defaults, " + keyOf(a) + " " +
                wordOf(kModifierRoles[a].defaultCode) + " and " + keyOf(b) + " " +
                wordOf(kModifierRoles[b].defaultCode));
        } else {
            // A role that was not written stands at its default, and the defaults differ, so here
            // exactly one of the two is away from its default: the written one, which has to move.
            const std::size_t moved = atDefault(a) ? b : a;
            const std::size_t stays = moved == a ? b : a;
            say(keyOf(moved) + " = " + quoted(file_.roles[moved].written) + " in " + path + " is " +
                shared + ", which " + keyOf(stays) + " has by default (" +
                std::string(whyDefault(result_.roles[stays].source)) + "): refused; " +
                keyOf(moved) + " takes its default, " + wordOf(kModifierRoles[moved].defaultCode));
        }
        for (const auto& [role, other] : {std::pair{a, b}, std::pair{b, a}}) {
            // A role written as its own default keeps the source AsWritten; the other one is
            // marked Collision, with the index of the role it clashed with.
            if (atDefault(role)) continue;
            result_.roles[role] = {kModifierRoles[role].defaultCode, Source::Collision, other};
        }
    }

    void say(std::string line) { result_.lines.push_back(std::move(line)); }

    // Held by reference, so the resolver must not outlive the file; in resolveModifierRoles() it
    // lives for a single expression.
    const PreferencesFile& file_;
    ModifierResolution result_;
};

}  // namespace

std::optional<std::size_t> modifierRoleIndex(std::string_view key) {
    // The match is exact, case included, and the index also fits the roles of PreferencesFile and
    // ModifierResolution.
    for (std::size_t i = 0; i < kModifierRoles.size(); ++i)
        if (kModifierRoles[i].key == key) return i;
    return std::nullopt;
}

std::string_view modifierWord(std::int32_t code) {
    // Uses the same numbers as modifierCodeFromText(), so a modifier named in a message can be
    // written into the file and read back as the same code.
    switch (code) {
        case 0: return "Shift";
        case 1: return "Super";
        case 2: return "Control";
        case 3: return "Alt";
        default: return "no modifier";
    }
}

std::optional<std::int32_t> modifierCodeFromText(std::string_view text) {
    // Blanks around the word and ASCII case do not count: " CTRL " gives 2. Blank text and values
    // such as "4" give none, which readRole() reports.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    const std::string name = lowered(text);
    if (name == "0" || name == "shift") return 0;
    if (name == "1" || name == "super") return 1;
    if (name == "2" || name == "control" || name == "ctrl") return 2;
    if (name == "3" || name == "alt") return 3;
    return std::nullopt;
}

ModifierResolution resolveModifierRoles(const PreferencesFile& file) {
    return Resolver(file).run();
}

}  // namespace winhop::linux_host
