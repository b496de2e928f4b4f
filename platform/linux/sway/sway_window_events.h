#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/sway/sway_tree.h"

namespace winhop::linux_host {

// A window event: "new", "close", "focus", "title", "fullscreen_mode",
// "move", "floating", "urgent" or "mark", and the view as sway describes it
// (on no workspace: the event does not say which).
struct SwayWindowEvent {
    std::string change;
    SwayWindow container;
};

// A workspace event: "init", "empty", "focus", "move", "rename", "urgent"
// or "reload". `current` is the workspace it is about (with its windows as
// that workspace would show them); `old` the one focused before ("focus").
struct SwayWorkspaceEvent {
    std::string change;
    std::optional<SwayWorkspace> current;
    std::optional<SwayWorkspace> old;
    std::vector<SwayWindow> currentWindows;
};

// None, with the reason in `error`, when the payload is not such an event.
std::optional<SwayWindowEvent> parseSwayWindowEvent(std::string_view payload,
                                                    std::string* error = nullptr);
std::optional<SwayWorkspaceEvent> parseSwayWorkspaceEvent(std::string_view payload,
                                                          std::string* error = nullptr);

}  // namespace winhop::linux_host
