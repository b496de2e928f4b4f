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
    if (!preferences.preferencesFileExists()) {
        std::printf("%s: not there yet; winhop writes these defaults at its first start:\n",
                    file.c_str());
        std::puts("TypeKey = 1: Super, the type modifier\n"
                  "SetKey_ActiveWindow = 0: Shift, binds the focused window\n"
                  "SetKey_UnderMouse = 2: Control, binds the window under the pointer\n"
                  "SetKey_SafariTab = 3: Alt, binds a browser's selected tab");
        return 0;
    }
    std::printf("%s:\n", file.c_str());
    int status = 0;
    for (const PreferenceReading& r : readPreferences(preferences)) {
        std::printf("%s\n", describe(r).c_str());
        if (const auto problem = problemLine(r, file)) {
            std::printf("  %s\n", problem->c_str());
            status = 1;
        }
    }
    return status;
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
