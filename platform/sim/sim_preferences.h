#pragma once

#include <map>
#include <string>

#include "app/preferences_store.h"
#include "platform/sim/effect_log.h"

namespace winhop::sim {

// The preferences of the simulated desktop: one file that exists or not.
class SimPreferences : public PreferencesStore {
public:
    explicit SimPreferences(EffectLog& log) : log_(log) {}

    std::optional<PreferenceValue> copyAppValue(std::string_view key) override;
    void setAppValue(std::string_view key, std::int32_t value) override;
    bool synchronize() override;
    bool preferencesFileExists() override { return fileExists_; }

    // As if the file on disk held `value` under `key`.
    void putInFile(const std::string& key, PreferenceValue value);
    void createFile() { fileExists_ = true; }
    const std::map<std::string, PreferenceValue, std::less<>>& values() const { return values_; }

private:
    EffectLog& log_;
    std::map<std::string, PreferenceValue, std::less<>> values_;
    bool fileExists_ = false;
};

}  // namespace winhop::sim
