/*
 * Gives names to the attributes, actions and roles used with Accessibility, and reads an attribute
 * as one expected type. Both readers fold the ways a read can come to nothing into an empty
 * optional, so a caller has one case to test.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window_access/accessibility.h"

namespace winhop {

inline constexpr std::string_view kAXFocusedApplication = "AXFocusedApplication";
inline constexpr std::string_view kAXFocusedWindow = "AXFocusedWindow";
inline constexpr std::string_view kAXWindow = "AXWindow";
inline constexpr std::string_view kAXRole = "AXRole";
inline constexpr std::string_view kAXRoleDescription = "AXRoleDescription";
inline constexpr std::string_view kAXChildren = "AXChildren";
inline constexpr std::string_view kAXPosition = "AXPosition";
inline constexpr std::string_view kAXSize = "AXSize";

inline constexpr std::string_view kAXPressAction = "AXPress";
inline constexpr std::string_view kAXRaiseAction = "AXRaise";

// Roles are UTF-16 because they are compared with attribute values, whose texts are u16string;
// attribute and action names are narrow, as the Accessibility calls take them.
inline constexpr std::u16string_view kAXButtonRole = u"AXButton";
inline constexpr std::u16string_view kAXGroupRole = u"AXGroup";

// Reads an attribute that must hold a T; a failed read, or a value of another
// kind, gives none.
template <typename T>
std::optional<T> copyAttribute(Accessibility& ax, const Element& element,
                               std::string_view attribute) {
    // An empty handle is answered here, without a call to the host.
    if (!element) return std::nullopt;
    auto value = ax.copyAttributeValue(element, attribute);
    if (!value) return std::nullopt;
    // Reading "AXPosition" as a ScreenSize gives none, since the variant holds a ScreenPoint. The
    // value is a local, so it can be moved out.
    if (auto* typed = std::get_if<T>(&*value)) return std::move(*typed);
    return std::nullopt;
}

inline std::optional<Element> copyElementAttribute(Accessibility& ax, const Element& element,
                                                   std::string_view attribute) {
    auto found = copyAttribute<Element>(ax, element, attribute);
    // A read can succeed and still hold an empty handle. That becomes none as well, so an element
    // returned from here is never empty.
    if (found && !*found) return std::nullopt;
    return found;
}

}  // namespace winhop
