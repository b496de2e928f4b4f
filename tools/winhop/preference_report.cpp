#include "tools/winhop/preference_report.h"

#include <variant>

#include "app/settings.h"
#include "keyboard/modifier_flags.h"
#include "text/utf.h"

namespace winhop::cli {
namespace {

struct Key {
    std::string_view name;
    std::string_view role;
};
constexpr Key kKeys[] = {
    {kTypeKeyPreference, "the type modifier"},
    {kSetKeyActiveWindowPreference, "binds the focused window"},
    {kSetKeyUnderMousePreference, "binds the window under the pointer"},
    {kSetKeySafariTabPreference, "binds a browser's selected tab"},
};

// A whole decimal integer, as the file should hold it.
bool plainInteger(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    if (text[i] == '+' || text[i] == '-') ++i;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits) return false;
    return text.find_first_not_of(" \t", i) == std::string::npos;
}

std::string codeAndModifier(const PreferenceReading& r) {
    return std::to_string(r.code) + " (" + modifierName(r.mask) + ")";
}

}  // namespace

std::vector<PreferenceReading> readPreferences(PreferencesStore& preferences) {
    std::vector<PreferenceReading> readings;
    for (const Key& key : kKeys) {
        PreferenceReading r;
        r.key = key.name;
        r.role = key.role;
        const auto value = preferences.copyAppValue(key.name);
        if (value) {
            r.code = modifierCodeOf(*value);
            if (const auto* text = std::get_if<std::u16string>(&*value)) {
                r.stored = utf8FromUtf16(*text);
                if (!plainInteger(*r.stored)) r.problem = PreferenceReading::Problem::NotANumber;
            } else {
                r.stored = std::to_string(std::get<std::int32_t>(*value));
            }
        } else {
            r.problem = PreferenceReading::Problem::Missing;
        }
        r.mask = intToFlag(r.code);
        if (r.problem == PreferenceReading::Problem::None && r.mask == 0)
            r.problem = PreferenceReading::Problem::NoModifier;
        readings.push_back(r);
    }
    return readings;
}

std::string modifierName(std::uint64_t mask) {
    switch (mask) {
        case kFlagShift: return "Shift";
        case kFlagSecondaryFn: return "Super";
        case kFlagControl: return "Control";
        case kFlagAlternate: return "Alt";
        default: return "no modifier";
    }
}

std::string describe(const PreferenceReading& r) {
    const std::string value = r.stored ? "\"" + *r.stored + "\"" : "missing";
    return std::string(r.key) + " = " + value + ": " + codeAndModifier(r) + ", " + std::string(r.role);
}

std::optional<std::string> problemLine(const PreferenceReading& r, const std::string& file) {
    const std::string key(r.key);
    switch (r.problem) {
        case PreferenceReading::Problem::None:
            return std::nullopt;
        case PreferenceReading::Problem::Missing:
            return key + " is missing or unreadable in " + file + ": it reads as " + codeAndModifier(r);
        case PreferenceReading::Problem::NotANumber:
            return key + " = \"" + *r.stored + "\" in " + file + " is not a number: it reads as " +
                   codeAndModifier(r);
        case PreferenceReading::Problem::NoModifier:
            return key + " = " + *r.stored + " in " + file +
                   " names no modifier (0 Shift, 1 Super, 2 Control, 3 Alt): that role is off";
    }
    return std::nullopt;
}

void warnAboutPreferences(PreferencesStore& preferences, const std::string& file,
                          const linux_host::HostLog& log) {
    for (const PreferenceReading& r : readPreferences(preferences))
        if (const auto line = problemLine(r, file)) log.warn(*line);
}

std::string readyLine(std::uint64_t typeKey, std::uint64_t activeWindow, std::uint64_t underMouse) {
    if (!typeKey) return "running, but TypeKey names no modifier: no key string can be typed (see winhop --check-config)";
    const std::string type = modifierName(typeKey);
    std::string line = "ready; hold " + type + " and type a key string";
    std::vector<std::string> binds;
    if (activeWindow) binds.push_back(type + "+" + modifierName(activeWindow) + " binds the focused window");
    if (underMouse) binds.push_back(type + "+" + modifierName(underMouse) + " the window under the pointer");
    if (binds.size() == 1 && !activeWindow)
        binds[0] = type + "+" + modifierName(underMouse) + " binds the window under the pointer";
    for (std::size_t i = 0; i < binds.size(); ++i) line += (i == 0 ? "; " : ", ") + binds[i];
    return line;
}

}  // namespace winhop::cli
