/*
 * Holds preferences in a map, logging the application's writes but not values planted through
 * putInFile().
 */
#include "platform/sim/sim_preferences.h"

namespace winhop::sim {

std::optional<PreferenceValue> SimPreferences::copyAppValue(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// Does not touch fileExists_: a written value alone does not make the file exist.
void SimPreferences::setAppValue(std::string_view key, std::int32_t value) {
    values_[std::string(key)] = value;
    log_.add("prefs set " + std::string(key) + "=" + std::to_string(value));
}

bool SimPreferences::synchronize() {
    fileExists_ = true;
    log_.add("prefs synchronized");
    return true;
}

void SimPreferences::putInFile(const std::string& key, PreferenceValue value) {
    fileExists_ = true;
    values_[key] = std::move(value);
}

}  // namespace winhop::sim
