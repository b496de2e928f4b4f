#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace winhop::linux_host {

// sway's IPC framing: "i3-ipc", the payload's length and its type (both
// 32-bit, in the machine's byte order), then the payload. Events carry the
// high bit in their type; replies carry the type of the request they answer.
namespace sway_ipc {

inline constexpr std::string_view kMagic = "i3-ipc";
inline constexpr std::size_t kHeaderSize = 14;
inline constexpr std::uint32_t kEventBit = 0x80000000u;
// No reply sway sends comes near this (a tree of 2,000 windows is about
// 4 MiB); past it the connection is dropped rather than the buffer grown.
inline constexpr std::uint32_t kMaxPayload = 64u * 1024u * 1024u;

enum MessageType : std::uint32_t {
    RunCommand = 0,
    GetWorkspaces = 1,
    Subscribe = 2,
    GetOutputs = 3,
    GetTree = 4,
    GetMarks = 5,
    GetBarConfig = 6,
    GetVersion = 7,
    GetBindingModes = 8,
    GetConfig = 9,
    SendTick = 10,
    Sync = 11,
    GetBindingState = 12,
    GetInputs = 100,
    GetSeats = 101,
};

enum EventType : std::uint32_t {
    WorkspaceEvent = kEventBit | 0,
    OutputEvent = kEventBit | 1,
    ModeEvent = kEventBit | 2,
    WindowEvent = kEventBit | 3,
    BarconfigUpdateEvent = kEventBit | 4,
    BindingEvent = kEventBit | 5,
    ShutdownEvent = kEventBit | 6,
    TickEvent = kEventBit | 7,
    BarStateUpdateEvent = kEventBit | 0x14,
    InputEvent = kEventBit | 0x15,
};

// The name of a message or event type, for error texts ("GET_TREE",
// "window event", "type 42").
std::string typeName(std::uint32_t type);

}  // namespace sway_ipc

struct SwayIpcMessage {
    std::uint32_t type = 0;
    std::string payload;
    bool isEvent() const { return (type & sway_ipc::kEventBit) != 0; }
};

// One message as sway expects it.
std::string encodeSwayIpcMessage(std::uint32_t type, std::string_view payload);

// Reassembles messages from the bytes of a stream, in whatever chunks they
// come. A header with another magic or a length over the limit stops it for
// good: the stream can no longer be framed, so the connection must go. It
// never holds more than one message and the chunk being fed.
class SwayIpcDecoder {
public:
    explicit SwayIpcDecoder(std::uint32_t maxPayload = sway_ipc::kMaxPayload)
        : maxPayload_(maxPayload) {}

    void feed(std::string_view bytes);
    // The next whole message, if one is complete; none once failed.
    std::optional<SwayIpcMessage> next();
    bool failed() const { return !error_.empty(); }
    // Why the stream cannot be read, for the person: empty while it can.
    const std::string& error() const { return error_; }
    // Bytes held that do not make a whole message yet.
    std::size_t buffered() const { return buffer_.size() - consumed_; }

private:
    std::uint32_t maxPayload_;
    std::string buffer_;
    std::size_t consumed_ = 0;
    std::string error_;
};

}  // namespace winhop::linux_host
