// Preference values into the settings reader. The first byte picks how the
// values arrive:
//  - as values of the store (a 32-bit number or any text, or none), each key
//    checked against a reference reading of the code: strtol's decimal
//    integer at the start of the text, clamped to 32 bits;
//  - (with Qt) as the bytes of the INI file the Linux host reads, the masks
//    then checked against the same reference reading of what it returned,
//    and what it returned checked to be usable whatever the file holds: four
//    different modifiers, Shift never the type modifier.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "app/preferences_store.h"
#include "app/settings.h"
#include "platform/sim/sim_host.h"
#include "text/utf.h"

#ifdef WINHOP_FUZZ_QT
#include <unistd.h>

#include <fstream>

#include "platform/linux/common/qt_preferences.h"
#endif

namespace {

using winhop::PreferenceValue;
const std::string_view kKeys[] = {winhop::kTypeKeyPreference,
                                  winhop::kSetKeyActiveWindowPreference,
                                  winhop::kSetKeyUnderMousePreference,
                                  winhop::kSetKeySafariTabPreference};

// The code a stored value stands for, read independently of the program.
std::int32_t referenceCode(const std::optional<PreferenceValue>& value) {
    if (!value) return 0;
    if (auto* number = std::get_if<std::int32_t>(&*value)) return *number;
    std::string narrow;  // what is not ASCII can be neither blank, sign nor digit
    for (char16_t unit : std::get<std::u16string>(*value))
        narrow.push_back(unit < 0x80 && unit != 0 ? static_cast<char>(unit) : 'x');
    errno = 0;
    const long long code = std::strtoll(narrow.c_str(), nullptr, 10);
    if (code > INT_MAX) return INT_MAX;
    if (code < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(code);
}

// An in-memory store holding what the fuzzer gave.
class GivenPreferences : public winhop::PreferencesStore {
public:
    std::map<std::string, PreferenceValue, std::less<>> values;
    bool fileExists = true;
    std::optional<PreferenceValue> copyAppValue(std::string_view key) override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void setAppValue(std::string_view key, std::int32_t value) override {
        values[std::string(key)] = value;
    }
    bool synchronize() override { return true; }
    bool preferencesFileExists() override { return fileExists; }
};

void checkMasks(winhop::PreferencesStore& store) {
    winhop::sim::SimHost host;
    winhop::Services services = host.services();
    // The settings reader works on the store it is given, not the simulated one.
    winhop::Services withStore{services.accessibility, services.processes, services.events,
                               services.englishLayout, store, services.notifications,
                               services.statusBar, services.alerts, services.aboutWindow,
                               services.sounds, services.workspace, services.screens,
                               services.application, services.overlaySurface,
                               services.textMeasurer};
    winhop::SharedState state;
    winhop::readSetting(winhop::Context{withStore, state});
    const std::uint64_t masks[] = {state.TypeKey, state.SetKey_ActiveWindow,
                                   state.SetKey_UnderMouse, state.SetKey_SafariTab};
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        const std::uint64_t expected = winhop::intToFlag(referenceCode(store.copyAppValue(kKeys[i])));
        if (masks[i] != expected) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider bytes(data, size);
    const bool asFile = bytes.ConsumeBool();
#ifdef WINHOP_FUZZ_QT
    if (asFile) {
        static const std::string path =
            "/tmp/winhop-settings-fuzz-" + std::to_string(::getpid()) + ".conf";
        const std::string text = bytes.ConsumeRemainingBytesAsString();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        winhop::linux_host::QtPreferences store(path);
        checkMasks(store);
        bool used[4] = {};
        for (std::size_t i = 0; i < std::size(kKeys); ++i) {
            const auto code = store.copyAppValue(kKeys[i]);
            const auto* number = code ? std::get_if<std::int32_t>(&*code) : nullptr;
            if (!number || *number < 0 || *number > 3 || used[*number]) std::abort();
            if (i == 0 && *number == winhop::linux_host::kShiftCode) std::abort();
            used[*number] = true;
        }
        return 0;
    }
#else
    (void)asFile;
#endif
    GivenPreferences store;
    store.fileExists = bytes.ConsumeBool();
    for (std::string_view key : kKeys) {
        switch (bytes.ConsumeIntegralInRange(0, 3)) {
            case 0: break;  // missing
            case 1: store.values[std::string(key)] = bytes.ConsumeIntegral<std::int32_t>(); break;
            case 2:
                store.values[std::string(key)] = winhop::utf16FromUtf8(bytes.ConsumeRandomLengthString(24));
                break;
            default: {
                std::u16string units;
                for (std::size_t n = bytes.ConsumeIntegralInRange(0, 12); n > 0; --n)
                    units.push_back(bytes.ConsumeIntegral<char16_t>());
                store.values[std::string(key)] = units;
            }
        }
    }
    checkMasks(store);
    return 0;
}
