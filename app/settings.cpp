/*
 * Turns stored preferences into the event-flag masks kept in the shared state. A stored value
 * becomes a modifier code and then a mask; readSetting takes four keys along that path.
 * setKeyWithInt changes the store alone, so the masks keep their old values until readSetting runs
 * again.
 */
#include "app/settings.h"

#include <climits>

#include "keyboard/modifier_flags.h"

namespace winhop {
namespace {

// The decimal integer at the start of a text (blanks before it skipped, an
// optional sign), 0 when there is none; saturates at the 32-bit limits.
std::int32_t leadingInteger(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    // At most one sign is consumed, so "+-5" has no digits where they are expected and gives 0.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // 2147483648 must still pass, since its negative is INT_MIN; stopping above it keeps a
        // long run of digits from overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t modifierCodeOf(const PreferenceValue& value) {
    if (auto* number = std::get_if<std::int32_t>(&value)) return *number;
    return leadingInteger(std::get<std::u16string>(value));
}

std::uint64_t intToFlag(std::int32_t code) {
    switch (code) {
        case 0: return kFlagShift;
        case 1: return kFlagSecondaryFn;
        case 2: return kFlagControl;
        case 3: return kFlagAlternate;
        default: return 0;
    }
}

std::uint64_t readPlist(PreferencesStore& preferences, std::string_view key) {
    auto value = preferences.copyAppValue(key);
    return intToFlag(value ? modifierCodeOf(*value) : 0);
}

void setKeyWithInt(Context c, std::string_view key, std::int32_t value) {
    c.host.preferences.setAppValue(key, value);
}

void createDefaultPlist(Context c) {
    setKeyWithInt(c, kTypeKeyPreference, 1);
    setKeyWithInt(c, kSetKeyActiveWindowPreference, 0);
    setKeyWithInt(c, kSetKeyUnderMousePreference, 2);
    setKeyWithInt(c, kSetKeySafariTabPreference, 3);
    c.host.preferences.synchronize();
}

void readSetting(Context c) {
    PreferencesStore& preferences = c.host.preferences;
    // The defaults go in before the four reads, which see them at once even if synchronize fails
    // to write the file.
    if (!preferences.preferencesFileExists()) createDefaultPlist(c);
    c.state.TypeKey = readPlist(preferences, kTypeKeyPreference);
    c.state.SetKey_ActiveWindow = readPlist(preferences, kSetKeyActiveWindowPreference);
    c.state.SetKey_UnderMouse = readPlist(preferences, kSetKeyUnderMousePreference);
    c.state.SetKey_SafariTab = readPlist(preferences, kSetKeySafariTabPreference);
}

}  // namespace winhop
