#pragma once

#include <memory>

#include "app/shared_state.h"
#include "keyboard/event_callback.h"

namespace winhop {

inline constexpr std::u16string_view kOwnProcessName = u"winhop";

// What start-up leaves running besides the shared state: the sink through
// which the event tap reaches the typing state machine.
struct Running {
    std::unique_ptr<TypingEventSink> tapSink;
};

// The start-up sequence, run once when the application has finished launching.
// It stops early when the application terminates (a second instance).
void applicationDidFinishLaunching(Context c, Running& running);

// A second instance shows its alert and terminates; false then.
bool checkIfRunning(Context c);
void checkAXAPI(Context c);
// 1 when the bundle sits three levels inside a folder whose extension is
// "prefPane" (X.prefPane/Contents/Resources/Y.app), else 0.
int runsInsidePreferencePane(std::u16string_view bundlePath);

}  // namespace winhop
