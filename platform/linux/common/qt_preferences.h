#pragma once

#include <memory>
#include <string>

#include "app/preferences_store.h"

class QSettings;

namespace winhop::linux_host {

// The preferences of com.glidera.Winhop in one INI file. Values are written
// as integers; what the file holds is read back as text (as an INI file keeps
// everything), a value set in this process as the number it was.
class QtPreferences : public PreferencesStore {
public:
    explicit QtPreferences(std::string path = defaultPath());
    ~QtPreferences() override;

    std::optional<PreferenceValue> copyAppValue(std::string_view key) override;
    void setAppValue(std::string_view key, std::int32_t value) override;
    bool synchronize() override;
    bool preferencesFileExists() override;

    // $XDG_CONFIG_HOME/com.glidera.Winhop.conf, with ~/.config when that is
    // unset or empty.
    static std::string defaultPath();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace winhop::linux_host
