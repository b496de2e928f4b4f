/*
 * Carries out the actions that need no running host and turns each into an exit status: 0 when it
 * worked, 1 when it failed or the configuration has something to report, 2 for Run, which is not
 * carried out here. The GNOME set-up is compiled in only with WINHOP_GNOME_HOST; without it that
 * action prints a message and fails.
 */
#include "tools/winhop/standalone_actions.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/common/qt_preferences.h"
#ifdef WINHOP_GNOME_HOST
#include "platform/linux/gnome/gnome_setup.h"
#endif
#include "tools/winhop/autostart.h"
#include "tools/winhop/preference_report.h"

namespace winhop::cli {
namespace {

// Reads only; a missing file is shown with the defaults winhop will write.
int checkConfig() {
    linux_host::QtPreferences preferences;
    const std::string& file = preferences.path();
    const linux_host::PreferencesFile stored = preferences.modifierFile();
    // A missing file is no error: the defaults are shown and the status is 0, with no resolution
    // to run.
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
    // One line from the resolution is enough for status 1, so a script can tell a file with
    // remarks from one without.
    return resolution.lines.empty() ? 0 : 1;
}

#ifdef WINHOP_GNOME_HOST
// Where GNOME Shell looks for extensions: the user's data folder first.
std::vector<std::string> dataDirs() {
    std::vector<std::string> dirs;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An empty XDG_DATA_HOME counts as unset and gives way to .local/share under HOME. With
    // neither set, the list starts with the system folders.
    if (dataHome && *dataHome) dirs.emplace_back(dataHome);
    else if (home && *home) dirs.push_back(std::string(home) + "/.local/share");
    const char* list = std::getenv("XDG_DATA_DIRS");
    std::string all = list && *list ? list : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= all.size();) {
        // find gives npos after the last colon; min turns that into the length, so that end + 1
        // passes the loop's bound instead of wrapping round to 0 and starting again. "a::b" gives
        // "a", skips the empty piece between the colons, then gives "b" and ends with start at 5.
        const std::size_t end = std::min(all.find(':', start), all.size());
        if (end > start) dirs.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}
#endif

std::string thisProgram() {
    std::error_code error;
    // The error_code form reports a failure instead of throwing. The autostart entry then gets the
    // bare name rather than a full path.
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
            // Success goes to stdout and failure to stderr, with the same wording from the
            // outcome.
            std::fprintf(outcome.ok ? stdout : stderr, "winhop: %s\n", outcome.message.c_str());
            return outcome.ok ? 0 : 1;
        }
        case Options::Action::SetupGnome: {
#ifdef WINHOP_GNOME_HOST
            const auto outcome = linux_host::setUpGnome(dataDirs());
            std::fprintf(outcome.ok ? stdout : stderr, "winhop: %s\n", outcome.message.c_str());
            return outcome.ok ? 0 : 1;
#else
            std::fprintf(stderr, "winhop: this winhop was built without its GNOME host (Qt D-Bus was missing)\n");
            return 1;
#endif
        }
        case Options::Action::Run:
            // Run falls out of the switch to the 2 below; a caller has to handle it before coming
            // here.
            break;
    }
    return 2;
}

}  // namespace winhop::cli
