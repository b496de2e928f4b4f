#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winhop::linux_host {

// A binding sway ran: its command as sway keeps it (quotes taken off), the
// modifiers held, and the key.
struct SwayBindingEvent {
    std::string change;  // "run"
    std::string command;
    std::uint32_t modifiers = 0;  // from event_state_mask, as sway_modifier bits
    std::uint32_t inputCode = 0;  // the keycode of a bindcode, else 0
    std::string symbol;           // the keysym of a bindsym, else empty
    std::string inputType;        // "keyboard" or "mouse"
};

// A hidden bar's modifier went down (all of them are held) or up.
struct SwayBarStateEvent {
    std::string id;
    bool visibleByModifier = false;
};

struct SwayTickEvent {
    bool first = false;  // the one sway sends on subscribing
    std::string payload;
};

// One command's answer in a RUN_COMMAND reply.
struct SwayCommandResult {
    bool success = false;
    bool parseError = false;
    std::string error;
};

// Each none, with the reason in `error`, when the payload is not one.
std::optional<SwayBindingEvent> parseSwayBindingEvent(std::string_view payload,
                                                      std::string* error = nullptr);
std::optional<SwayBarStateEvent> parseSwayBarStateEvent(std::string_view payload,
                                                        std::string* error = nullptr);
std::optional<SwayTickEvent> parseSwayTickEvent(std::string_view payload,
                                                std::string* error = nullptr);
// The shutdown event's change: "exit" (sway is going away).
std::optional<std::string> parseSwayShutdownEvent(std::string_view payload,
                                                  std::string* error = nullptr);
std::optional<std::vector<SwayCommandResult>> parseSwayCommandReply(std::string_view payload,
                                                                    std::string* error = nullptr);

}  // namespace winhop::linux_host
