#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/preferences_store.h"
#include "platform/linux/common/modifier_roles.h"

class QSettings;

namespace winhop::linux_host {

// The preferences of com.glidera.Winhop in one INI file. Values are written
// as integers; what the file holds is read back as text (as an INI file keeps
// everything), a value set in this process as the number it was. The four
// modifier keys are handed out resolved (modifier_roles.h): always a code of
// its own for each role, whatever the file holds.
class QtPreferences : public PreferencesStore {
public:
    explicit QtPreferences(std::string path = defaultPath());
    ~QtPreferences() override;

    std::optional<PreferenceValue> copyAppValue(std::string_view key) override;
    // Not kept where the path is neither a file nor missing (a folder, a
    // pipe): start-up writes only when there is no file at all.
    void setAppValue(std::string_view key, std::int32_t value) override;
    bool synchronize() override;
    bool preferencesFileExists() override;

    // What the file holds for the modifier roles, read now; nothing written.
    PreferencesFile modifierFile();
    // The roles as winhop uses them and what to tell about them; read once,
    // and again after a value is set.
    const ModifierResolution& modifierRoles();

    // $XDG_CONFIG_HOME/com.glidera.Winhop.conf, with ~/.config when that is
    // unset or empty.
    static std::string defaultPath();
    const std::string& path() const { return path_; }

private:
    std::optional<PreferenceValue> storedValue(std::string_view key) const;

    std::string path_;
    // None when the path is something QSettings must not open: reading a
    // pipe would hang winhop at start.
    std::unique_ptr<QSettings> settings_;
    std::optional<ModifierResolution> resolution_;
};

}  // namespace winhop::linux_host
