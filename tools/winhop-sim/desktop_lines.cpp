/*
 * Carries out the commands that build or change the simulated desktop. applyDesktopLine picks an
 * overload of DesktopLineRunner by the command's type, and the overload forwards it to the
 * session's desktop, toolkit or preferences. Texts the host takes as UTF-16 are converted here,
 * while names and IDs pass on as they were read. An error from the simulation leaves as a
 * LineError, so the run can report it with its line number.
 */
#include "tools/winhop-sim/desktop_lines.h"

#include "text/utf.h"
#include "tools/winhop-sim/line_error.h"

namespace winhop::scenario {
namespace {

struct DesktopLineRunner {
    Session& session;
    // Bound from session by this initializer, so session must stay declared first.
    sim::SimDesktop& desktop = session.host.desktop;

    void operator()(const ScreenLine& l) { desktop.setScreen(l.width, l.height); }
    void operator()(const ProcessLine& l) { desktop.addProcess(l.name); }
    void operator()(const AppLine& l) { desktop.addApp(l.name, l.pid); }
    void operator()(const WindowLine& l) { desktop.addWindow(l.id, l.app, l.rect); }
    void operator()(const GroupLine& l) { desktop.addGroup(l.id, l.window); }
    void operator()(const TabLine& l) { desktop.addTab(l.id, l.group, l.rect, l.selected); }
    void operator()(const ChildLine& l) {
        // Stays nullopt when the line gave no description, which keeps that case apart from an
        // empty text.
        std::optional<std::u16string> description;
        if (l.description) description = utf16FromUtf8(*l.description);
        desktop.addChild(l.id, l.parent, utf16FromUtf8(l.role), description, l.rect);
    }
    void operator()(const FocusLine& l) {
        switch (l.kind) {
            case FocusLine::Kind::Window: desktop.focusWindow(l.name); break;
            case FocusLine::Kind::App: desktop.focusApp(l.name); break;
            case FocusLine::Kind::None: desktop.focusNone(); break;
        }
    }
    void operator()(const SelectLine& l) { desktop.selectTab(l.tab); }
    void operator()(const FailLine& l) {
        if (l.attribute == "pid")
            desktop.failPid(l.id);
        else
            desktop.failAttribute(l.id, l.attribute);
    }
    void operator()(const CloseLine& l) { desktop.closeWindow(l.window); }
    void operator()(const QuitLine& l) { desktop.quitApp(l.app); }
    void operator()(const AccessibilityOffLine&) {
        // The start command sets session.started, so from then on this line is refused for the
        // rest of the scenario.
        if (session.started) throw LineError("accessibility off must come before start");
        desktop.setAccessibility(false);
    }
    void operator()(const BundleLine& l) { session.host.toolkit.setBundlePath(utf16FromUtf8(l.path)); }
    void operator()(const NoSoundLine&) { session.host.toolkit.removeFunkSound(); }
    void operator()(const PrefLine& l) {
        // The parser chose the type by the quotes: 5 is stored as an integer, "5" as a text.
        if (auto* number = std::get_if<std::int32_t>(&l.value))
            session.host.preferences.putInFile(l.key, *number);
        else
            session.host.preferences.putInFile(l.key, utf16FromUtf8(std::get<std::string>(l.value)));
    }
    void operator()(const PrefsFileLine&) { session.host.preferences.createFile(); }
};

}  // namespace

void applyDesktopLine(const DesktopCommand& command, Session& session) {
    try {
        std::visit(DesktopLineRunner{session}, command);
    } catch (const sim::DesktopError& error) {
        // Only DesktopError is translated; a LineError thrown by an overload passes through as it
        // is.
        throw LineError(error.what());
    }
}

}  // namespace winhop::scenario
