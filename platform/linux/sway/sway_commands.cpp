/*
 * Builds the command text sent to sway and reads winhop's own binding commands back out of sway's
 * events. The binding and bar builders first check their words against narrow character sets and
 * ranges, and give nothing if one fails. bind() and decodeBinding() are two halves of one format:
 * an optional focus, the nop prefix, the role, a space and the label in hex. A change to one half
 * must be made in the other. Nothing is stored between calls.
 */
#include "platform/linux/sway/sway_commands.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <limits>

namespace winhop::linux_host::sway_command {
namespace {

constexpr std::string_view kNop = "nop winhop ";
constexpr std::string_view kFocusOpen = "[con_id=";
constexpr std::string_view kFocusClose = "] focus; ";
constexpr std::size_t kMaxRole = 32;
constexpr std::size_t kMaxLabel = 64;
// Bits 0 to 7, the eight in sway_modifier. swayModifierNames drops higher bits, so a mask holding
// one would otherwise be sent as a different chord.
constexpr std::uint32_t kKnownModifiers = 0xFF;
const char* const kHex = "0123456789abcdef";
// An output name no output has, for bars that must show nowhere.
constexpr std::string_view kNoOutput = "winhop-no-output";

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isLower(c) || isDigit(c) || (c >= 'A' && c <= 'Z'); }

// A role can hold no space, so decodeBinding may take the first space after the prefix as its end.
// The empty test must come before role[0] is read.
bool safeRole(std::string_view role) {
    return !role.empty() && role.size() <= kMaxRole && isLower(role[0]) &&
           std::all_of(role.begin(), role.end(),
                       [](char c) { return isLower(c) || isDigit(c) || c == '-'; });
}

bool safeBarId(std::string_view id) {
    return !id.empty() && id.size() <= kMaxRole && std::all_of(id.begin(), id.end(), [](char c) {
        return isLower(c) || isDigit(c) || c == '-';
    });
}

// Qt's decoder refuses overlong forms, surrogates and values past U+10FFFF.
bool validUtf8(std::string_view text) {
    // Stateless makes a sequence cut off at the end an error instead of bytes kept for a next
    // call, so a label ending in a lone 0xC3 is refused.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), text.size()));
    return !decoder.hasError() && !decoded.isNull();
}

// Only a single key passes: the '+' in a chord of several keys fails in both branches.
std::optional<std::string> chordText(const SwayChord& chord) {
    if (chord.modifiers & ~kKnownModifiers) return std::nullopt;
    if (chord.keycode) {
        std::uint32_t code = 0;
        const auto [end, error] =
            std::from_chars(chord.key.data(), chord.key.data() + chord.key.size(), code);
        // Comparing with the number printed again refuses other spellings such as "038", so a
        // keycode has one text in bind and unbind.
        if (error != std::errc() || end != chord.key.data() + chord.key.size() || code == 0 ||
            code > 0xFFFF || std::to_string(code) != chord.key)
            return std::nullopt;
    } else {
        // A keysym as xkbcommon spells it: letters, digits and '_' only.
        if (chord.key.empty() || !std::all_of(chord.key.begin(), chord.key.end(),
                                              [](char c) { return isAlnum(c) || c == '_'; }))
            return std::nullopt;
        // An unknown name gives an empty optional, which also differs from the key, so this one
        // test refuses unknown and differently spelt names alike.
        if (canonicalKeysymName(chord.key) != chord.key) return std::nullopt;
    }
    return chord.text();
}

// bind() and unbind() both take these flags from here, so the two stay matched. --to-code is for
// keysyms only, as a keycode chord already names a code.
std::string flags(const SwayChord& chord, SwayBindOptions options) {
    std::string out;
    if (options.inhibited) out += "--inhibited ";
    if (!chord.keycode) out += "--to-code ";
    return out;
}

std::string hex(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

std::optional<std::string> unhex(std::string_view text) {
    if (text.empty() || text.size() % 2 || text.size() > 2 * kMaxLabel) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // Searching 16 characters leaves out the NUL that ends kHex. The offsets are the digits'
        // values: '6' and '1' give 6 << 4 | 1, or 0x61, which is "a".
        const char* high = std::char_traits<char>::find(kHex, 16, text[i]);
        const char* low = std::char_traits<char>::find(kHex, 16, text[i + 1]);
        if (!high || !low) return std::nullopt;  // upper case too: not what we write
        out += static_cast<char>(((high - kHex) << 4) | (low - kHex));
    }
    return out;
}

// A window ID as we write it: decimal, no sign, no leading zero, not 0.
std::optional<WindowId> windowId(std::string_view digits) {
    if (digits.empty() || digits.size() > 10 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    // Ten digits fit in 64 bits, so from_chars cannot overflow here, and the range is checked
    // before the narrowing cast.
    std::uint64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (value > std::numeric_limits<WindowId>::max()) return std::nullopt;
    return static_cast<WindowId>(value);
}

}  // namespace

std::optional<std::string> bind(const SwayChord& chord, const WinhopBindingAction& action,
                                SwayBindOptions options) {
    std::optional<std::string> keys = chordText(chord);
    if (!keys || !safeRole(action.role) || action.label.empty() ||
        action.label.size() > kMaxLabel || !validUtf8(action.label) ||
        (action.focus && *action.focus == kNoWindow))
        return std::nullopt;
    // Without a focus, Mod4 with keycode 38, role type and label "é" gives bindcode --no-repeat
    // Mod4+38 "nop winhop type c3a9".
    std::string command;
    if (action.focus) command = focus(*action.focus) + "; ";
    command += std::string(kNop) + action.role + " " + hex(action.label);
    // Quoted, so that sway keeps the `;` inside the binding's command
    // rather than running what follows it at once.
    return std::string(chord.keycode ? "bindcode " : "bindsym ") + flags(chord, options) +
           "--no-repeat " + *keys + " \"" + command + "\"";
}

std::optional<std::string> unbind(const SwayChord& chord, SwayBindOptions options) {
    std::optional<std::string> keys = chordText(chord);
    if (!keys) return std::nullopt;
    return std::string(chord.keycode ? "unbindcode " : "unbindsym ") + flags(chord, options) +
           *keys;
}

std::string focus(WindowId window) { return "[con_id=" + std::to_string(window) + "] focus"; }

std::optional<std::vector<std::string>> hiddenBar(std::string_view id, std::uint32_t modifiers) {
    if (!safeBarId(id) || modifiers == 0 || (modifiers & ~kKnownModifiers)) return std::nullopt;
    const std::string bar = "bar " + std::string(id) + " ";
    return std::vector<std::string>{
        bar + "output " + std::string(kNoOutput),
        bar + "tray_output none",
        bar + "workspace_buttons no",
        bar + "binding_mode_indicator no",
        bar + "mode hide",
        bar + "hidden_state hide",
        bar + "modifier " + swayModifierNames(modifiers),
    };
}

std::optional<std::vector<std::string>> retiredBar(std::string_view id) {
    if (!safeBarId(id)) return std::nullopt;
    const std::string bar = "bar " + std::string(id) + " ";
    return std::vector<std::string>{bar + "modifier none", bar + "mode invisible"};
}

std::string join(const std::vector<std::string>& commands) {
    std::string out;
    for (const std::string& command : commands) {
        // The semicolon inside a bind command is quoted, so only those added here part the
        // commands, and the results stay in step with the list.
        if (!out.empty()) out += "; ";
        out += command;
    }
    return out;
}

std::optional<WinhopBindingAction> decodeBinding(std::string_view command) {
    WinhopBindingAction action;
    if (command.substr(0, kFocusOpen.size()) == kFocusOpen) {
        const std::size_t close = command.find(kFocusClose);
        if (close == std::string_view::npos) return std::nullopt;
        action.focus = windowId(command.substr(kFocusOpen.size(), close - kFocusOpen.size()));
        if (!action.focus) return std::nullopt;
        command.remove_prefix(close + kFocusClose.size());
    }
    if (command.substr(0, kNop.size()) != kNop) return std::nullopt;
    command.remove_prefix(kNop.size());
    const std::size_t space = command.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    action.role = std::string(command.substr(0, space));
    // Everything after the role's space must be hex, so trailing text or a second space fails
    // here, as does an empty label.
    std::optional<std::string> label = unhex(command.substr(space + 1));
    if (!safeRole(action.role) || !label || !validUtf8(*label)) return std::nullopt;
    action.label = std::move(*label);
    return action;
}

}  // namespace winhop::linux_host::sway_command
