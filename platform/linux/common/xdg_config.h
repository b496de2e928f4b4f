#pragma once

#include <cstdlib>
#include <string>

namespace winhop::linux_host {

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config when that
// is unset or empty.
inline std::string xdgConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return config;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

}  // namespace winhop::linux_host
