/*
 * Starts the program on a small simulated desktop and turns numbers drawn from the caller into
 * events and desktop changes. Each step delivers one of them, empties the host's log and then
 * compares the program's shared state with the element handles the desktop counts and with the
 * overlay. The held modifiers and the list of open windows carry over between steps, so what a
 * key-down does depends on the steps before it. A broken rule prints the step number and aborts.
 */
#include "fuzz/event_driver.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "keyboard/modifier_flags.h"

namespace winhop::fuzz {
namespace {

// A modifier step sets or clears one of these, so combinations build up over several steps.
constexpr std::uint64_t kModifiers[] = {kFlagShift,   kFlagSecondaryFn, kFlagControl,
                                        kFlagAlternate, kFlagCommand,   kFlagAlphaShift};
// Letters, digits, the special keys (escape and both deletes among them), a
// function key beyond the table, and codes whose low 16 bits are a letter.
constexpr std::int64_t kKeyCodes[] = {0,  1,  11, 18, 29, 36,  48,  49,  51,  53,  76,
                                      96, 99, 105, 115, 117, 122, 123, 126, 127, 65536, 65659};
// These must match the apps the constructor adds, since new windows and focus changes name them.
const char* const kApps[] = {"Terminal", "Safari", "Mail"};

}  // namespace

EventDriver::EventDriver() {
    sim::SimDesktop& d = host_.desktop;
    d.addApp("Terminal");
    d.addWindow("T1", "Terminal", {0, 0, 800, 600});
    d.addWindow("T2", "Terminal", {50, 50, 800, 600});
    d.addApp("Safari");
    d.addWindow("S1", "Safari", {100, 100, 900, 700});
    d.addGroup("G1", "S1");
    d.addTab("tab1", "G1", {100, 100, 100, 20}, true);
    d.addTab("tab2", "G1", {200, 100, 100, 20}, false);
    d.addApp("Mail");
    d.addWindow("M1", "Mail", {300, 200, 400, 300});
    d.addChild("M1c", "M1", u"AXButton", u"button", ScreenRect{310, 210, 50, 20});
    d.focusWindow("T1");
    // Lists top-level windows only; desktopChange() draws from it what to close, focus or make
    // fail.
    windows_ = {"T1", "T2", "S1", "M1"};
    applicationDidFinishLaunching(context_, running_);
    host_.log.take();
}

void EventDriver::step(const Choice& choose) {
    ++steps_;
    // Weights out of 16: 0 to 4 modifiers, 5 to 10 keys, 11 and 12 pointer, 13 tap switch-off, 14
    // and 15 desktop changes.
    const std::uint64_t what = choose(16);
    if (what < 5) {  // modifiers go down or up
        const std::uint64_t bit = kModifiers[choose(std::size(kModifiers))];
        held_ = choose(2) ? held_ | bit : held_ & ~bit;
        host_.events.deliver(Event{EventType::FlagsChanged, held_, 0});
    } else if (what < 11) {
        // One key in eight gets an arbitrary 64-bit code, negative ones included, to reach past
        // the table.
        const std::int64_t code = choose(8) == 0 ? static_cast<std::int64_t>(choose(UINT64_MAX))
                                                 : kKeyCodes[choose(std::size(kKeyCodes))];
        const auto answer = host_.events.deliver(Event{EventType::KeyDown, held_, code});
        // Only captured keys are swallowed, and only while the type modifier
        // was recorded.
        if (answer == EventDisposition::Swallow && state_.typing.fnDown != 1)
            broken("a key was swallowed with no type modifier recorded");
    } else if (what < 13) {
        // Spans -100 to 1499 across and -100 to 999 down, so the pointer also lands where no
        // window is. It moves before the event is delivered, so the callback finds it in its new
        // place.
        host_.desktop.movePointer(static_cast<double>(choose(1600)) - 100,
                                  static_cast<double>(choose(1100)) - 100);
        host_.events.deliver(Event{EventType::MouseMoved, held_, 0});
    } else if (what < 14) {
        host_.events.switchOff(choose(2) ? EventType::TapDisabledByTimeout
                                         : EventType::TapDisabledByUserInput);
    } else {
        desktopChange(choose);
    }
    // Nothing here reads the log; emptying it keeps a long run from piling it up.
    host_.log.take();
    checkInvariants();
}

void EventDriver::desktopChange(const Choice& choose) {
    sim::SimDesktop& d = host_.desktop;
    const std::uint64_t what = choose(6);
    // The last window is never closed, because the draws below need a bound above 0. When this
    // condition or the next one fails, the step falls through to selecting a tab.
    if (what == 0 && windows_.size() > 1) {
        const std::size_t gone = choose(windows_.size());
        d.closeWindow(windows_[gone]);
        windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(gone));
    } else if (what == 1 && windows_.size() < 40) {
        // The counter never goes back, so an id such as N0 is not used again after its window
        // closes.
        const std::string id = "N" + std::to_string(opened_++);
        d.addWindow(id, kApps[choose(std::size(kApps))],
                    {static_cast<double>(choose(1000)), static_cast<double>(choose(700)), 300, 200});
        windows_.push_back(id);
    } else if (what == 2) {
        d.focusWindow(windows_[choose(windows_.size())]);
    } else if (what == 3) {
        if (choose(2)) d.focusNone(); else d.focusApp(kApps[choose(std::size(kApps))]);
    } else if (what == 4) {
        static const char* const attributes[] = {"AXWindow", "AXPosition", "AXSize", "AXRole",
                                                 "AXFocusedWindow", "AXChildren"};
        d.failAttribute(windows_[choose(windows_.size())], attributes[choose(std::size(attributes))]);
    } else {
        d.selectTab(choose(2) ? "tab1" : "tab2");
    }
}

void EventDriver::checkInvariants() const {
    // Each element holds at most one key string, and no key string is empty.
    std::set<std::uint64_t> held{state_.systemWideElement.key()};
    std::set<std::uint64_t> bound;
    for (const auto& [key, element] : state_.keyWindows.entries()) {
        if (key.empty()) broken("an empty key string is bound");
        if (!element) broken("a key string is bound to no element");
        if (!bound.insert(element.key()).second) broken("one element holds two key strings");
        // Looks the pair up the other way round, from element to key, to show that both directions
        // agree.
        if (state_.keyWindows.keyFor(element) != key) broken("the element index disagrees");
        held.insert(element.key());
    }
    if (state_.frontApp) held.insert(state_.frontApp.key());
    // The program holds exactly what the shared state names: nothing leaks.
    if (host_.desktop.distinctHandlesHeld() != held.size())
        broken("the program holds " + std::to_string(host_.desktop.distinctHandlesHeld()) +
               " elements, its state names " + std::to_string(held.size()));
    const TypingState& t = state_.typing;
    if (t.listening && !t.fnDown) broken("listening without the type modifier recorded");
    for (int flag : {t.listening, t.fnDown, t.shDown, t.alDown, t.ctDown})
        if (flag != 0 && flag != 1) broken("a typing flag is neither 0 nor 1");
    // The overlay is hidden only with no target (events alone never set one
    // without showing it).
    if (!host_.overlay.shown() && state_.frontApp) broken("a target with the overlay hidden");
}

// The step number is raised before the event is delivered, so the first step reports as 1, and 0
// means that no step has run.
void EventDriver::broken(const std::string& what) const {
    std::fprintf(stderr, "event driver: after step %llu: %s\n",
                 static_cast<unsigned long long>(steps_), what.c_str());
    std::abort();
}

}  // namespace winhop::fuzz
