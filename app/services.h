/*
 * Bundles references to the host's services, so that the program reaches the platform through one
 * object. It owns none of them, so each must outlive it.
 */
#pragma once

#include "app/notifications.h"
#include "app/preferences_store.h"
#include "app/toolkit.h"
#include "keyboard/english_layout.h"
#include "overlay/overlay_surface.h"
#include "window_access/accessibility.h"
#include "window_access/event_services.h"
#include "window_access/processes.h"

namespace winhop {

// Every service of the host the program calls, chosen by the composition root.
struct Services {
    // The benchmark fills this struct by position, so a reordered or added member must be matched
    // there.
    Accessibility& accessibility;
    Processes& processes;
    EventServices& events;
    EnglishLayout& englishLayout;
    PreferencesStore& preferences;
    NotificationCenter& notifications;
    StatusBar& statusBar;
    Alerts& alerts;
    AboutWindow& aboutWindow;
    Sounds& sounds;
    Workspace& workspace;
    Screens& screens;
    Application& application;
    OverlaySurface& overlaySurface;
    TextMeasurer& textMeasurer;
};

}  // namespace winhop
