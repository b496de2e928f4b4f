#pragma once

#include <string_view>

#include "app/shared_state.h"

namespace winhop {

inline constexpr std::u16string_view kCompanionNotificationName = u"glidera to winhop";
inline constexpr std::u16string_view kCompanionObject = u"com.glidera.Glidera";

// Registers for the companion's command messages; called once, last, by start-up.
void registerForCompanionCommands(Context c);

// One command message: "set", "call", "see", "quit" or "keyboard" in its
// user info's "type", the argument in "str".
void commandFromGlidera(Context c, const Notification& notification);

void glideraNotificationSet(Context c, std::u16string_view keys);
void glideraNotificationCall(Context c, std::u16string_view keys);
void glideraNotificationSee(Context c);
void glideraNotificationQuit(Context c);

}  // namespace winhop
