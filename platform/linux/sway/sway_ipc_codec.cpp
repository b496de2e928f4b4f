/*
 * Turns requests into framed bytes and a stream of bytes back into messages. A frame is the magic
 * text, the payload's length, the type and then the payload. The decoder takes chunks cut at any
 * point: feed() appends them and next() is called until it gives none, which means either that
 * more bytes are needed or that the stream has failed. A failure lasts for the decoder's life, so
 * a new stream needs a new decoder.
 */
#include "platform/linux/sway/sway_ipc_codec.h"

#include <algorithm>
#include <cstring>

namespace winhop::linux_host {
namespace sway_ipc {

std::string typeName(std::uint32_t type) {
    switch (type) {
        case RunCommand:
            return "RUN_COMMAND";
        case GetWorkspaces:
            return "GET_WORKSPACES";
        case Subscribe:
            return "SUBSCRIBE";
        case GetOutputs:
            return "GET_OUTPUTS";
        case GetTree:
            return "GET_TREE";
        case GetMarks:
            return "GET_MARKS";
        case GetBarConfig:
            return "GET_BAR_CONFIG";
        case GetVersion:
            return "GET_VERSION";
        case GetBindingModes:
            return "GET_BINDING_MODES";
        case GetConfig:
            return "GET_CONFIG";
        case SendTick:
            return "SEND_TICK";
        case Sync:
            return "SYNC";
        case GetBindingState:
            return "GET_BINDING_STATE";
        case GetInputs:
            return "GET_INPUTS";
        case GetSeats:
            return "GET_SEATS";
        case WorkspaceEvent:
            return "workspace event";
        case OutputEvent:
            return "output event";
        case ModeEvent:
            return "mode event";
        case WindowEvent:
            return "window event";
        case BarconfigUpdateEvent:
            return "barconfig_update event";
        case BindingEvent:
            return "binding event";
        case ShutdownEvent:
            return "shutdown event";
        case TickEvent:
            return "tick event";
        case BarStateUpdateEvent:
            return "bar_state_update event";
        case InputEvent:
            return "input event";
        default:
            break;
    }
    // An unlisted event is named by its number without the high bit: 0x80000063 gives "event type
    // 99".
    if (type & kEventBit) return "event type " + std::to_string(type & ~kEventBit);
    return "type " + std::to_string(type);
}

}  // namespace sway_ipc

namespace {

void putU32(std::string& out, std::uint32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, sizeof value);  // native byte order, as sway reads it
    out.append(bytes, sizeof bytes);
}

std::uint32_t getU32(const char* at) {
    std::uint32_t value = 0;
    // Copied rather than read through a cast pointer, since a header can begin at any offset in
    // the buffer. The caller makes sure that four bytes are there.
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

std::string encodeSwayIpcMessage(std::uint32_t type, std::string_view payload) {
    std::string out;
    out.reserve(sway_ipc::kHeaderSize + payload.size());
    out.append(sway_ipc::kMagic);
    // The length counts the payload alone: a payload of 4 bytes makes a message of 6 + 4 + 4 + 4 =
    // 18. It must fit in 32 bits, which SwayIpcClient::send sees to with its limit.
    putU32(out, static_cast<std::uint32_t>(payload.size()));
    putU32(out, type);
    out.append(payload);
    return out;
}

void SwayIpcDecoder::feed(std::string_view bytes) {
    if (failed() || bytes.empty()) return;
    // Drop what was read before appending, so the buffer stays at one
    // message plus the chunk.
    if (consumed_ > 0) {
        // Done once per chunk and not in next(), so many small messages in one chunk cost a single
        // move of the remaining bytes.
        buffer_.erase(0, consumed_);
        consumed_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<SwayIpcMessage> SwayIpcDecoder::next() {
    if (failed()) return std::nullopt;
    const std::size_t available = buffer_.size() - consumed_;
    const char* head = buffer_.data() + consumed_;
    // A wrong magic is caught as soon as its first bytes are in, not only
    // once a whole header has come.
    const std::size_t magicBytes = std::min(available, sway_ipc::kMagic.size());
    // Compares only as much as has come: "i3-i" waits for more, "i3-x" fails at once, and an empty
    // buffer matches.
    if (std::string_view(head, magicBytes) != sway_ipc::kMagic.substr(0, magicBytes)) {
        error_ = "sway sent a message that does not begin with \"i3-ipc\"";
    } else if (available >= sway_ipc::kHeaderSize) {
        const std::uint32_t length = getU32(head + sway_ipc::kMagic.size());
        // Checked before waiting for the payload, so an oversized length fails now and does not
        // let the buffer grow towards it.
        if (length > maxPayload_) {
            error_ = "sway sent a message of " + std::to_string(length) +
                     " bytes, over the limit of " + std::to_string(maxPayload_);
        } else if (available - sway_ipc::kHeaderSize >= length) {
            SwayIpcMessage message;
            message.type = getU32(head + sway_ipc::kMagic.size() + 4);
            message.payload.assign(head + sway_ipc::kHeaderSize, length);
            // Only moves the read position; the payload has been copied out, so the next feed()
            // may shift the buffer.
            consumed_ += sway_ipc::kHeaderSize + length;
            return message;
        }
    }
    if (failed()) {
        // Once framing is lost there is no telling where the next message starts, so the remaining
        // bytes are given up.
        buffer_.clear();
        buffer_.shrink_to_fit();
        consumed_ = 0;
    }
    return std::nullopt;
}

}  // namespace winhop::linux_host
