#pragma once

#include <string>

namespace winhop::cli {

// The user's own autostart entry: $XDG_CONFIG_HOME/autostart/winhop.desktop,
// with ~/.config when that is unset or empty.
std::string autostartEntryPath();

// The entry that starts `program` at login.
std::string autostartEntry(const std::string& program);

// The program as an Exec value: quoted, and its characters escaped, where the
// desktop entry rules need it.
std::string execValue(const std::string& program);

struct AutostartOutcome {
    bool ok = false;
    std::string message;  // what was done, or why it failed: one line
};

// Writes the entry that starts `program` at login (on), or removes it (off).
AutostartOutcome setAutostart(bool on, const std::string& path, const std::string& program);

}  // namespace winhop::cli
