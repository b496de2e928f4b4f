/*
 * Turns the JSON payloads of sway's events and command replies into plain values, or into nothing
 * when a field the caller cannot do without is missing. Each parser has the payload read as an
 * object or an array, then picks out its fields; some lesser fields get a default instead of
 * failing the whole. The parsers share no state and need no order of calls.
 */
#include "platform/linux/sway/sway_events.h"

#include "platform/linux/sway/sway_chord.h"
#include "platform/linux/sway/sway_json.h"

namespace winhop::linux_host {

using namespace sway_json;

std::optional<SwayBindingEvent> parseSwayBindingEvent(std::string_view payload,
                                                      std::string* error) {
    std::optional<QJsonObject> event = parseObject(payload, error);
    if (!event) return std::nullopt;
    const QJsonObject binding = object(*event, "binding");
    std::optional<std::string> change = string(*event, "change");
    std::optional<std::string> command = string(binding, "command");
    if (!change || !command) {
        if (error) *error = "a binding event without a change or a command";
        return std::nullopt;
    }
    SwayBindingEvent parsed;
    parsed.change = *change;
    parsed.command = *command;
    // Entries that are not strings are passed over, and as the modifiers are combined with OR, a
    // name listed twice changes nothing.
    for (const QJsonValue& name : array(binding, "event_state_mask"))
        if (name.isString())
            parsed.modifiers |= swayModifierFromName(name.toString().toStdString());
    // Without a usable code the event is still kept, with 0 in its place.
    parsed.inputCode =
        static_cast<std::uint32_t>(integer(binding, "input_code", 0, 0xFFFF).value_or(0));
    parsed.symbol = string(binding, "symbol").value_or("");
    parsed.inputType = string(binding, "input_type").value_or("");
    return parsed;
}

// visible_by_modifier gets no default: a missing one taken for false would look like a bar that is
// not shown.
std::optional<SwayBarStateEvent> parseSwayBarStateEvent(std::string_view payload,
                                                        std::string* error) {
    std::optional<QJsonObject> event = parseObject(payload, error);
    if (!event) return std::nullopt;
    std::optional<std::string> id = string(*event, "id");
    std::optional<bool> visible = boolean(*event, "visible_by_modifier");
    if (!id || !visible) {
        if (error) *error = "a bar_state_update event without an id or visible_by_modifier";
        return std::nullopt;
    }
    return SwayBarStateEvent{*id, *visible};
}

std::optional<SwayTickEvent> parseSwayTickEvent(std::string_view payload, std::string* error) {
    std::optional<QJsonObject> event = parseObject(payload, error);
    if (!event) return std::nullopt;
    std::optional<bool> first = boolean(*event, "first");
    std::optional<std::string> text = string(*event, "payload");
    if (!first || !text) {
        if (error) *error = "a tick event without first or payload";
        return std::nullopt;
    }
    return SwayTickEvent{*first, *text};
}

// Nothing comes back both for unreadable JSON and for an object without a change; only `error` can
// tell them apart.
std::optional<std::string> parseSwayShutdownEvent(std::string_view payload, std::string* error) {
    std::optional<QJsonObject> event = parseObject(payload, error);
    if (!event) return std::nullopt;
    std::optional<std::string> change = string(*event, "change");
    if (!change && error) *error = "a shutdown event without a change";
    return change;
}

// All or nothing: if the second of three results lacks success, the first is dropped with it. An
// empty array is accepted and gives an empty list.
std::optional<std::vector<SwayCommandResult>> parseSwayCommandReply(std::string_view payload,
                                                                    std::string* error) {
    std::optional<QJsonArray> reply = parseArray(payload, error);
    if (!reply) return std::nullopt;
    std::vector<SwayCommandResult> results;
    for (const QJsonValue& value : *reply) {
        // toObject() gives an empty object for a value that is not one, so a bare number in the
        // array fails at the success check below.
        const QJsonObject result = value.toObject();
        std::optional<bool> success = boolean(result, "success");
        if (!success) {
            if (error) *error = "a command result without success";
            return std::nullopt;
        }
        results.push_back({*success, boolean(result, "parse_error").value_or(false),
                           string(result, "error").value_or("")});
    }
    return results;
}

}  // namespace winhop::linux_host
