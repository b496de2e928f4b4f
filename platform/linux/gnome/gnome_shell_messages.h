#pragma once

#include <QDBusMessage>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/linux/gnome/gnome_mirror.h"

namespace winhop::linux_host {

// What the extension's messages carry, read with their D-Bus signature
// checked first: a message of another shape (an older or newer extension, a
// peer that is not ours) is refused whole, none of it applied.

struct GnomeStartReply {
    std::uint32_t version = 0;
    std::vector<GnomeWindow> windows;
    std::vector<WindowId> stacking;
    WindowId focus = kNoWindow;
};
std::optional<GnomeStartReply> readStartReply(const QDBusMessage& reply);
// The Window signal: one window, "(uiiiiussb)".
std::optional<GnomeWindow> readWindowSignal(const QDBusMessage& message);
// The Stacking signal: "au", bottom to top.
std::optional<std::vector<WindowId>> readStackingSignal(const QDBusMessage& message);
// The SetChords reply: "ab".
std::optional<std::vector<bool>> readGrantedReply(const QDBusMessage& reply);
// The unsigned and signed numbers of a message whose signature is exactly
// `signature` (made of u and i only); none for any other.
std::optional<std::vector<std::int64_t>> readNumbers(const QDBusMessage& message,
                                                     const char* signature);

}  // namespace winhop::linux_host
