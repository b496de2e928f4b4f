#include "tools/winhop/standalone_actions.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/linux/common/qt_preferences.h"
#include "tools/winhop/autostart.h"
#include "tools/winhop/preference_report.h"

namespace winhop::cli {
namespace {

// Reads only; a missing file is shown with the defaults winhop will write.
int checkConfig() {
    linux_host::QtPreferences preferences;
    const std::string& file = preferences.path();
    const linux_host::PreferencesFile stored = preferences.modifierFile();
    if (stored.state == linux_host::PreferencesFileState::Missing) {
        std::printf("%s: not there yet; winhop writes these defaults at its first start:\n",
                    file.c_str());
        for (std::size_t role = 0; role < linux_host::kModifierRoles.size(); ++role)
            std::printf("%s\n", describeDefault(role).c_str());
        return 0;
    }
    const linux_host::ModifierResolution resolution = linux_host::resolveModifierRoles(stored);
    std::printf("%s:\n", file.c_str());
    for (std::size_t role = 0; role < linux_host::kModifierRoles.size(); ++role)
        std::printf("%s\n", describeRole(stored, resolution, role).c_str());
    for (const std::string& line : resolution.lines) std::printf("  %s\n", line.c_str());
    return resolution.lines.empty() ? 0 : 1;
}

std::string thisProgram() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("winhop") : path.string();
}

}  // namespace

int runStandalone(const Options& options) {
    switch (options.action) {
        case Options::Action::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case Options::Action::Version:
            std::printf("winhop %s\n", WINHOP_VERSION);
            return 0;
        case Options::Action::CheckConfig:
            return checkConfig();
        case Options::Action::Autostart: {
            const auto outcome = setAutostart(options.autostartOn, autostartEntryPath(), thisProgram());
            std::fprintf(outcome.ok ? stdout : stderr, "winhop: %s\n", outcome.message.c_str());
            return outcome.ok ? 0 : 1;
        }
        case Options::Action::Run:
            break;
    }
    return 2;
}

}  // namespace winhop::cli
