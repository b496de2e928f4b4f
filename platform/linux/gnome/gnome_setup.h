#pragma once

#include <optional>
#include <string>
#include <vector>

namespace winhop::linux_host {

inline constexpr const char* kGnomeExtensionUuid = "winhop@glidera.com";

// The strings of a list as gsettings prints one ("['a@b', 'c@d']", "@as []");
// none for text of another shape.
std::optional<std::vector<std::string>> readGsettingsList(const std::string& text);
// The list as gsettings reads it back: each string single-quoted, escaped.
std::string gsettingsListText(const std::vector<std::string>& items);

// What `winhop --setup-gnome` did, for the person at the terminal.
struct GnomeSetupOutcome {
    bool ok = false;
    std::string message;  // lines, without the program's name
};

// Enables winhop's extension for this user: through the running shell where
// it knows the extension already (gnome-extensions enable), else in the
// settings the shell reads at its start (org.gnome.shell
// enabled-extensions). A new extension runs only once GNOME Shell starts
// again, which under Wayland means logging out and in again: it says so.
// `dataDirs` are where an installed extension is looked for.
GnomeSetupOutcome setUpGnome(const std::vector<std::string>& dataDirs);

}  // namespace winhop::linux_host
