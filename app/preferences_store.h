#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace winhop {

// A stored preference: a 32-bit number or a text.
using PreferenceValue = std::variant<std::int32_t, std::u16string>;

// The per-user preferences of the application identifier com.glidera.Winhop.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    virtual std::optional<PreferenceValue> copyAppValue(std::string_view key) = 0;
    // Visible to copyAppValue in this process at once, written out or not.
    virtual void setAppValue(std::string_view key, std::int32_t value) = 0;
    // Writes the stored values out to the preferences file.
    virtual bool synchronize() = 0;
    // The first-run test: does the preferences file exist?
    virtual bool preferencesFileExists() = 0;
};

}  // namespace winhop
