#pragma once

#include <string>

#include "app/shared_state.h"
#include "platform/linux/proc_table.h"
#include "platform/linux/shell/binding_list.h"
#include "platform/linux/x_accessibility.h"
#include "platform/linux/desktop_mirror.h"

namespace winhop::cli {

// Tells bindings and windows apart for a person: on the bus for winhopctl
// list, and in the --verbose lines.
class Lister {
public:
    Lister(const SharedState& state, const linux_host::DesktopMirror& mirror,
           linux_host::XAccessibility& accessibility)
        : state_(state), mirror_(mirror), accessibility_(accessibility) {}

    // Every binding as it is now, in key order.
    linux_host::binding_list::Rows rows();
    // "\"Title\" (application)", or what is known of it.
    std::string describe(const Element& element);

private:
    const SharedState& state_;
    const linux_host::DesktopMirror& mirror_;
    linux_host::XAccessibility& accessibility_;
    linux_host::ProcTable processes_;
};

}  // namespace winhop::cli
