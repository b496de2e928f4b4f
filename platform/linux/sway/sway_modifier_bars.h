#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/sway/sway_events.h"

namespace winhop::linux_host {

// Which modifiers are held, as hidden bars tell it: no binding reports Super
// going up, but a bar hidden with a modifier gets a bar_state_update event
// each time all its modifiers become held or stop being held, in order with
// the binding events. One bar for the type modifier, and one for it with
// each set modifier: a set modifier matters only while the type modifier is
// held, and a bar of Shift alone would report every capital typed.
//
// The events report the keyboard that changed: with a second keyboard that
// sway does not group with the first (another keymap, a virtual keyboard), a
// change there says Super is up while it is held on the first. A binding
// event then says better (see SwayEventSource).
class SwayModifierBars {
public:
    struct Bar {
        std::string id;               // "winhop-fn-shift"
        std::uint64_t flags = 0;      // the logic's flags it stands for
        std::uint32_t modifiers = 0;  // sway's
        bool visible = false;         // all its modifiers held, as last told
    };

    // The bars for `typeModifier` (one flag) and each flag of
    // `setModifiers`; none when sway has no modifier for the type modifier.
    // Set modifiers sway has no modifier for are left out. Every bar starts
    // hidden.
    void follow(std::uint64_t typeModifier, std::uint64_t setModifiers);
    const std::vector<Bar>& bars() const { return bars_; }
    std::uint64_t typeModifier() const { return type_; }
    // The set modifiers that have a bar.
    std::uint64_t setModifiers() const { return set_; }

    // Takes the event of one of our bars and says whether it was ours.
    bool apply(const SwayBarStateEvent& event);
    // sway forgot every bar (a reload): all are hidden until told again.
    void hideAll();
    // The flags held: the type modifier and the set modifiers held with it;
    // 0 while the type modifier is up.
    std::uint64_t flags() const;

    // The commands that make every bar, and that retire them (sway keeps a
    // bar until it reloads, so one no longer wanted is made invisible).
    std::vector<std::string> makeCommands() const;
    std::vector<std::string> retireCommands() const;

private:
    std::vector<Bar> bars_;
    std::uint64_t type_ = 0;
    std::uint64_t set_ = 0;
};

}  // namespace winhop::linux_host
