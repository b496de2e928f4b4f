#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/common/host_log.h"
#include "platform/linux/common/modifier_roles.h"
#include "platform/linux/common/qt_preferences.h"

namespace winhop::cli {

// What winhop uses for one role and why, as --check-config shows it:
// TypeKey = "3": Super, the type modifier (the default: in conflict with
// SetKey_SafariTab, both Alt)
std::string describeRole(const linux_host::PreferencesFile& file,
                         const linux_host::ModifierResolution& resolution, std::size_t role);

// The role as start-up writes it into a new file: "TypeKey = 1: Super, the
// type modifier".
std::string describeDefault(std::size_t role);

// Each line the resolution has to tell, on stderr. Reads only: nothing is
// written.
void warnAboutPreferences(linux_host::QtPreferences& preferences, const linux_host::HostLog& log);

// The line that says winhop is ready and how to use it, with the modifiers
// the preferences chose; `browserTab` is 0 where the host serves no tab.
std::string readyLine(std::uint64_t typeKey, std::uint64_t activeWindow, std::uint64_t underMouse,
                      std::uint64_t browserTab);

}  // namespace winhop::cli
