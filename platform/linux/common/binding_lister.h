#pragma once

#include <string>

#include "app/shared_state.h"
#include "platform/linux/common/proc_table.h"
#include "platform/linux/common/window_accessibility.h"
#include "platform/linux/shell/binding_list.h"

namespace winhop::linux_host {

// Tells bindings and windows apart for a person: on the bus for winhopctl
// list, and in the --verbose lines.
class BindingLister {
public:
    BindingLister(const SharedState& state, WindowAccessibility& accessibility)
        : state_(state), accessibility_(accessibility) {}

    // Every binding as it is now, in key order.
    binding_list::Rows rows();
    // "\"Title\" (application)", or what is known of it.
    std::string describe(const Element& element);

private:
    const SharedState& state_;
    WindowAccessibility& accessibility_;
    ProcTable processes_;
};

}  // namespace winhop::linux_host
