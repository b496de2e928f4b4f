#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "window_access/element.h"
#include "window_access/geometry.h"

namespace winhop {

using Pid = std::int32_t;

// The value of one attribute: an element ("AXWindow", "AXFocusedWindow", ...),
// a text ("AXRole", "AXRoleDescription"), a list of elements ("AXChildren"), a
// point ("AXPosition") or a size ("AXSize").
using AttributeValue =
    std::variant<Element, std::u16string, std::vector<Element>, ScreenPoint, ScreenSize>;

// The accessibility service: finding, inspecting, pressing and raising the
// interface elements of other applications. A failed call gives an empty result
// (never an exception); the caller skips what needed it.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    virtual bool isApiEnabled() = 0;
    virtual Element createSystemWide() = 0;
    virtual std::optional<AttributeValue> copyAttributeValue(const Element& element,
                                                             std::string_view attribute) = 0;
    // (x, y) in top-left screen coordinates.
    virtual std::optional<Element> copyElementAtPosition(const Element& systemWide, float x,
                                                         float y) = 0;
    // "AXPress" or "AXRaise"; true when the action was performed.
    virtual bool performAction(const Element& element, std::string_view action) = 0;
    virtual std::optional<Pid> pid(const Element& element) = 0;
    // Whether the element's window belongs to a browser: an application whose
    // selected tab can be a target. Which applications those are is the
    // host's to know (the tab strips it can reach).
    virtual bool belongsToBrowser(const Element& element) = 0;
};

}  // namespace winhop
