/*
 * Carries out the commands that act on the program from outside: launching it, key and pointer
 * events, switching the tap off, notifications, menu choices and link clicks. runProgramLine picks
 * an overload of ProgramLineRunner by the command's type. The held modifiers live in the session,
 * so press and release lines add up, and every event built here carries their current state.
 */
#include "tools/winhop-sim/running_lines.h"

#include <functional>
#include <map>
#include <string>

#include "app/status_menu.h"
#include "text/utf.h"
#include "tools/winhop-sim/line_error.h"

namespace winhop::scenario {
namespace {

std::map<std::u16string, std::u16string> utf16Map(const std::map<std::string, std::string>& in) {
    std::map<std::u16string, std::u16string> out;
    for (const auto& [key, value] : in) out.emplace(utf16FromUtf8(key), utf16FromUtf8(value));
    return out;
}

struct ProgramLineRunner {
    Session& session;
    sim::SimHost& host = session.host;

    void operator()(const StartLine&) {
        if (session.started) throw LineError("the program is started already");
        // Set before the launch, so it is already true while the launch call runs.
        session.started = true;
        applicationDidFinishLaunching(session.program, session.running);
    }
    void operator()(const ModifierLine& l) {
        // After press shift command, release shift clears only the shift bit and command stays
        // held.
        if (l.down)
            session.heldFlags |= l.flags;
        else
            session.heldFlags &= ~l.flags;
        // Sent after the change, so the event carries the new state, and sent even when no bit
        // changed.
        host.events.deliver(Event{EventType::FlagsChanged, session.heldFlags, 0});
    }
    void operator()(const KeyLine& l) {
        auto answer = host.events.deliver(Event{EventType::KeyDown, session.heldFlags, l.code});
        // Without an answer there is no verdict to log, so the line leaves neither swallowed nor
        // passed.
        if (!answer) return;
        const bool swallowed = *answer == EventDisposition::Swallow;
        host.log.add("key " + l.name + (swallowed ? " swallowed" : " passed"));
    }
    void operator()(const PointerLine& l) {
        // Moved before the event is delivered, so whoever handles it finds the pointer in its new
        // place.
        host.desktop.movePointer(l.x, l.y);
        // A move with a button held never reaches the tap.
        if (!l.drag) host.events.deliver(Event{EventType::MouseMoved, session.heldFlags, 0});
    }
    void operator()(const TapOffLine& l) {
        host.events.switchOff(l.byTimeout ? EventType::TapDisabledByTimeout
                                          : EventType::TapDisabledByUserInput);
    }
    void operator()(const NotifyLine& l) {
        Notification notification;
        notification.name = utf16FromUtf8(l.name);
        notification.object = utf16FromUtf8(l.object);
        if (l.userInfo) notification.userInfo = utf16Map(*l.userInfo);
        host.notifications.post(notification);
    }
    void operator()(const MenuLine& l) {
        const std::u16string title = utf16FromUtf8(l.entry);
        for (const MenuEntry& entry : session.program.state.theMenu.entries) {
            // The first entry with this title is the one chosen, since the loop returns after it;
            // separators never match.
            if (entry.separator || entry.title != title) continue;
            // Copied: an action may change the menu it was chosen from.
            const std::function<void()> action = entry.action;
            // An entry may have no action, and calling an empty std::function would throw.
            if (action) action();
            return;
        }
    }
    void operator()(const LinkLine&) { host.toolkit.clickLink(); }
};

}  // namespace

void runProgramLine(const RunningCommand& command, Session& session) {
    std::visit(ProgramLineRunner{session}, command);
}

}  // namespace winhop::scenario
