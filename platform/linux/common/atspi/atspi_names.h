#pragma once

#include <cstdint>

// The names and numbers of the AT-SPI protocol that the tab service uses, as
// at-spi2-core defines them (atspi-constants.h and its D-Bus interfaces).
namespace winhop::linux_host::atspi {

// On the session bus: the launcher that hands out the accessibility bus.
inline constexpr const char* kBusService = "org.a11y.Bus";
inline constexpr const char* kBusPath = "/org/a11y/bus";
inline constexpr const char* kBusInterface = "org.a11y.Bus";
inline constexpr const char* kStatusInterface = "org.a11y.Status";

// On the accessibility bus.
inline constexpr const char* kRegistryService = "org.a11y.atspi.Registry";
inline constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
inline constexpr const char* kRegistryInterface = "org.a11y.atspi.Registry";
inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* kNullPath = "/org/a11y/atspi/null";

inline constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
inline constexpr const char* kAction = "org.a11y.atspi.Action";
inline constexpr const char* kCollection = "org.a11y.atspi.Collection";
inline constexpr const char* kComponent = "org.a11y.atspi.Component";
inline constexpr const char* kSelection = "org.a11y.atspi.Selection";
inline constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
inline constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";
inline constexpr const char* kWindowEvents = "org.a11y.atspi.Event.Window";
// Sent for every object an application drops, registered listener or not.
inline constexpr const char* kCacheInterface = "org.a11y.atspi.Cache";

// The events the tab cache is fed by. Applications send only the events some
// listener has registered with the registry.
inline constexpr const char* kEventNames[] = {
    "object:state-changed:selected",
    "object:state-changed:defunct",
    "object:children-changed",
    "object:property-change:accessible-name",
    "window:activate",
};

enum Role : std::uint32_t {
    kRoleFrame = 23,
    kRolePageTab = 37,
    kRolePageTabList = 38,
    kRoleDocumentFrame = 82,
    kRoleDocumentWeb = 95,
};

enum State : std::uint32_t {
    kStateDefunct = 6,
    kStateSelected = 23,
    kStateShowing = 25,
};

enum Relation : std::uint32_t {
    kRelationLabelFor = 1,
    kRelationLabelledBy = 2,
};

// Collection.GetMatches: how each criterion matches, and the order of the
// answer.
inline constexpr int kMatchAll = 1;
inline constexpr int kMatchAny = 2;
inline constexpr std::uint32_t kSortCanonical = 1;
// Component.GetExtents in screen coordinates.
inline constexpr std::uint32_t kCoordScreen = 0;

// States arrive as two 32-bit words, the first holding states 0-31.
constexpr bool hasState(std::uint64_t states, State state) {
    return (states >> static_cast<unsigned>(state)) & 1u;
}

}  // namespace winhop::linux_host::atspi
