/*
 * Builds one simulated desktop and offers it to the application as a Services bundle, so a caller
 * can drive the simulators and read their effects from the same object.
 */
#pragma once

#include "app/services.h"
#include "platform/sim/effect_log.h"
#include "platform/sim/sim_accessibility.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_events.h"
#include "platform/sim/sim_overlay.h"
#include "platform/sim/sim_preferences.h"
#include "platform/sim/sim_toolkit.h"
#include "platform/sim/sim_us_layout.h"

namespace winhop::sim {

// The whole simulated desktop: one of each service, sharing one desktop and
// one log of visible effects.
struct SimHost {
    // Members are built in declaration order, so log and desktop must stay above the simulators
    // that are given them.
    EffectLog log;
    SimDesktop desktop;
    SimAccessibility accessibility{desktop, log};
    SimEvents events{desktop, log};
    SimUsLayout layout;
    SimPreferences preferences{log};
    SimNotificationCenter notifications;
    SimToolkit toolkit{desktop, log};
    SimOverlay overlay{log};

    // The toolkit fills seven slots and the overlay two, one for each interface they implement.
    Services services() {
        return Services{accessibility, accessibility, events,  layout,  preferences,
                        notifications, toolkit,       toolkit, toolkit, toolkit,
                        toolkit,       toolkit,       toolkit, overlay, overlay};
    }
};

}  // namespace winhop::sim
