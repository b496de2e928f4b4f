/*
 * Turns the JSON payloads of sway's window and workspace events into plain structs. Both parsers
 * read the payload as an object first, then pull out the fields they need. A window event is all
 * or nothing, while a workspace event needs only its change and may come back with either
 * workspace absent.
 */
#include "platform/linux/sway/sway_window_events.h"

#include <limits>

#include "platform/linux/sway/sway_json.h"

namespace winhop::linux_host {
namespace {

using namespace sway_json;

// Gives none when the node lacks a usable id or name; a missing output becomes an empty string.
// Visibility starts as false, since only the caller knows the event's change.
std::optional<SwayWorkspace> workspaceOf(const QJsonObject& node) {
    std::optional<std::int64_t> id = integer(node, "id", 1, std::numeric_limits<WindowId>::max());
    std::optional<std::string> name = string(node, "name");
    if (!id || !name) return std::nullopt;
    return SwayWorkspace{static_cast<WindowId>(*id), *name, string(node, "output").value_or(""),
                         false};
}

}  // namespace

std::optional<SwayWindowEvent> parseSwayWindowEvent(std::string_view payload, std::string* error) {
    std::optional<QJsonObject> event = parseObject(payload, error);
    if (!event) return std::nullopt;
    std::optional<std::string> change = string(*event, "change");
    std::optional<SwayWindow> container = parseSwayWindowNode(object(*event, "container"));
    if (!change || !container) {
        if (error) *error = "a window event without a change or a view";
        return std::nullopt;
    }
    return SwayWindowEvent{*change, std::move(*container)};
}

std::optional<SwayWorkspaceEvent> parseSwayWorkspaceEvent(std::string_view payload,
                                                          std::string* error) {
    std::optional<QJsonObject> event = parseObject(payload, error);
    if (!event) return std::nullopt;
    std::optional<std::string> change = string(*event, "change");
    if (!change) {
        if (error) *error = "a workspace event without a change";
        return std::nullopt;
    }
    SwayWorkspaceEvent parsed;
    parsed.change = *change;
    const QJsonObject current = object(*event, "current");
    // Either workspace may turn out absent without failing the event.
    parsed.current = workspaceOf(current);
    parsed.old = workspaceOf(object(*event, "old"));
    // Without a current workspace the window list stays empty. The visible flag has to be set
    // before the windows are parsed, because it is handed on to them.
    if (parsed.current) {
        // The focused workspace is the one its output shows now.
        parsed.current->visible = parsed.change == "focus";
        parsed.currentWindows = parseSwayWorkspaceWindows(current, parsed.current->visible);
    }
    return parsed;
}

}  // namespace winhop::linux_host
