#pragma once

#include <optional>
#include <string>

#include "platform/linux/common/window_table.h"

namespace winhop::linux_host {

// A window as winhop's KWin script describes it (script/feed.js): KWin's
// internalId (a UUID in braces), its process, class, caption, frame in
// layout pixels, place in the stacking order and kind.
struct KWinWindowReport {
    std::string id;
    std::optional<Pid> pid;  // none where KWin knows no process (0)
    std::string resourceClass;
    std::string caption;
    Box frame;
    int stacking = 0;
    bool normal = false;
    bool dialog = false;
    bool minimized = false;
    friend bool operator==(const KWinWindowReport&, const KWinWindowReport&) = default;
};

// Reads one report; none, with `error` saying why, for text that is no JSON
// object, lacks an id or frame, or gives a field of the wrong type. Fields it
// does not know are ignored (a later script may say more).
std::optional<KWinWindowReport> parseKWinWindowReport(const std::string& json, std::string* error);

// Whether winhop binds and switches to it: a normal window or a dialog, not a
// panel, a notification or winhop's own overlay.
inline bool isSwitchable(const KWinWindowReport& report) { return report.normal || report.dialog; }

}  // namespace winhop::linux_host
