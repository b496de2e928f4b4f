#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/preferences_store.h"
#include "platform/linux/common/host_log.h"

namespace winhop::cli {

// How one preference key reads, as start-up reads it.
struct PreferenceReading {
    enum class Problem { None, Missing, NotANumber, NoModifier };
    std::string_view key;
    std::string_view role;          // what the modifier does
    std::optional<std::string> stored;  // the value as the file holds it
    std::int32_t code = 0;
    std::uint64_t mask = 0;
    Problem problem = Problem::None;
};

// The four keys in the order start-up reads them. Reads only: nothing is
// written, also when the file is missing.
std::vector<PreferenceReading> readPreferences(PreferencesStore& preferences);

// The modifier of a one-bit mask as this desktop names it (Super stands in
// for fn); "no modifier" for the empty mask.
std::string modifierName(std::uint64_t mask);

// "TypeKey = 1: Super (the type modifier)"
std::string describe(const PreferenceReading& reading);
// The warning a person needs when the key does not read as written, or none.
std::optional<std::string> problemLine(const PreferenceReading& reading, const std::string& file);

// One warning for each key that does not read as written.
void warnAboutPreferences(PreferencesStore& preferences, const std::string& file,
                          const linux_host::HostLog& log);

// The line that says winhop is ready and how to use it, with the modifiers
// the preferences chose.
std::string readyLine(std::uint64_t typeKey, std::uint64_t activeWindow, std::uint64_t underMouse);

}  // namespace winhop::cli
