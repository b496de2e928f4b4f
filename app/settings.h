#pragma once

#include <cstdint>
#include <string_view>

#include "app/shared_state.h"

namespace winhop {

inline constexpr std::string_view kTypeKeyPreference = "TypeKey";
inline constexpr std::string_view kSetKeyActiveWindowPreference = "SetKey_ActiveWindow";
inline constexpr std::string_view kSetKeyUnderMousePreference = "SetKey_UnderMouse";
inline constexpr std::string_view kSetKeySafariTabPreference = "SetKey_SafariTab";

// The event-flag mask of a modifier code: 0 shift, 1 fn, 2 control, 3 option;
// every other code has the empty mask.
std::uint64_t intToFlag(std::int32_t code);

// The modifier code a stored value holds: a number as it is, a text by the
// decimal integer at its start (0 when it has none).
std::int32_t modifierCodeOf(const PreferenceValue& value);

// The mask for the code stored under `key`; a missing value reads as code 0.
std::uint64_t readPlist(PreferencesStore& preferences, std::string_view key);

// Stores the default codes when there is no preferences file yet, then loads
// the four masks into the shared state.
void readSetting(Context c);
void createDefaultPlist(Context c);
void setKeyWithInt(Context c, std::string_view key, std::int32_t value);

}  // namespace winhop
