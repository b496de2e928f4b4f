#pragma once

#include "platform/sim/effect_log.h"
#include "platform/sim/sim_desktop.h"
#include "window_access/accessibility.h"
#include "window_access/processes.h"

namespace winhop::sim {

// The one browser of the simulated desktop: the process of this name.
inline constexpr std::u16string_view kSafariProcessName = u"Safari";

// The accessibility and process services of the simulated desktop.
class SimAccessibility : public Accessibility, public Processes {
public:
    SimAccessibility(SimDesktop& desktop, EffectLog& log) : desktop_(desktop), log_(log) {}

    bool isApiEnabled() override;
    Element createSystemWide() override;
    std::optional<AttributeValue> copyAttributeValue(const Element& element,
                                                     std::string_view attribute) override;
    std::optional<Element> copyElementAtPosition(const Element& systemWide, float x,
                                                 float y) override;
    bool performAction(const Element& element, std::string_view action) override;
    std::optional<Pid> pid(const Element& element) override;
    // The element's process is named exactly kSafariProcessName.
    bool belongsToBrowser(const Element& element) override;

    std::optional<ProcessSerialNumber> nextProcess(ProcessSerialNumber previous) override;
    std::optional<std::u16string> copyProcessName(ProcessSerialNumber process) override;
    std::optional<ProcessSerialNumber> processForPid(Pid pid) override;
    bool setFrontProcessFrontWindowOnly(ProcessSerialNumber process) override;

private:
    // The element behind a handle when the service may touch it: accessibility
    // on, the element known and alive.
    const SimElement* reachable(const Element& handle) const;
    std::optional<AttributeValue> attributeOf(const SimElement& e, std::string_view attribute);
    const SimProcess* processOf(ProcessSerialNumber psn) const;

    SimDesktop& desktop_;
    EffectLog& log_;
};

}  // namespace winhop::sim
