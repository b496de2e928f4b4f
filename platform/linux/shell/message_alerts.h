#pragma once

#include "app/toolkit.h"

namespace winhop::linux_host {

// Alerts as Qt message boxes. runModal blocks in a nested event loop, so the
// host's event source and the bus go on being served while the person reads it.
// The texts are shown as given (DesktopAlerts names the desktop's keys in them).
class MessageAlerts : public Alerts {
public:
    void runModal(const Alert& alert) override;
};

}  // namespace winhop::linux_host
