// A test composition root: the real shell services of the Linux host (tray,
// alerts, About window, sounds, link opening, the D-Bus channel) wired to the
// program's logic, with the windows, processes and keyboard of the simulated
// desktop. It lets the desktop tests drive the shell through a real X server,
// tray and bus, and read back what the logic did, independently of the X11
// event source.
//
// stdout: "ready" once start-up is over, then the simulated desktop's effects
// ("raise T2", "overlay shown ...") and the shell's state as it changes
// ("icon shown", "icon hidden", "keyboard off", "terminated"), a line each.
// Like winhop it holds winhop's bus name and lists its key strings there, so
// that winhopctl finds it running.
// stdin, a command a line: "show-icon" runs what the show-icon chord runs
// (the chord itself comes from the X11 event source, which this probe does
// not have); "focus ID" focuses a simulated window (T1 or T2). Each is
// answered "done COMMAND" once its effects have been written.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/shared_state.h"
#include "app/startup.h"
#include "app/status_menu.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/shell/binding_list_service.h"
#include "platform/linux/shell/icon_image.h"
#include "platform/linux/shell/shell_services.h"
#include "platform/sim/sim_host.h"
#if WINHOP_PROBE_FOLLOWS_X
#include <QAbstractEventDispatcher>

#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_tray_selection.h"
#endif

namespace {

using namespace winhop;

class ProbeApplication : public Application {
public:
    void activateIgnoringOtherApps() override {}
    void terminate() override {
        if (terminated_) return;
        terminated_ = true;
        QCoreApplication::exit(0);
    }
    bool terminated() const override { return terminated_; }
    std::u16string mainBundlePath() override {
        return QCoreApplication::applicationFilePath().toStdU16String();
    }
    ToolkitHandle imageForResource(std::u16string_view name, std::u16string_view type) override {
        return linux_host::loadResourceImage(name, type);
    }

private:
    bool terminated_ = false;
};

void say(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    linux_host::binding_list::registerTypes();  // before the shell opens the bus
    // What the shell tells the person goes to stderr, as the program's does.
    const linux_host::HostLog log;
    linux_host::ShellServices shell(log);
#if WINHOP_PROBE_FOLLOWS_X
    // The XEmbed tray as the X host follows it, on a connection of the
    // probe's own, read whenever it has something.
    const auto x = linux_host::XConnection::open();
    std::optional<linux_host::XTraySelection> traySelection;
    std::optional<QSocketNotifier> xEvents;
    auto readX = [&] {
        while (linux_host::XEvent event = x->nextEvent()) {
            x->takeRepliesUpTo(event->full_sequence);
            x->tell(*event);
        }
        x->takeReplies();
    };
    if (x) {
        const std::uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x->get(), x->root(), XCB_CW_EVENT_MASK, &rootEvents);
        traySelection.emplace(*x);
        traySelection->start();
        shell.followXEmbedTray(*traySelection);
        xEvents.emplace(x->fileDescriptor(), QSocketNotifier::Read);
        QObject::connect(&*xEvents, &QSocketNotifier::activated, readX);
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, readX);
    }
#endif
    sim::SimHost sim;
    sim.desktop.addApp("Terminal");
    sim.desktop.addWindow("T1", "Terminal", {0, 0, 800, 600});
    sim.desktop.addWindow("T2", "Terminal", {50, 50, 800, 600});
    sim.desktop.focusWindow("T1");

    ProbeApplication application;
    Services services{sim.accessibility,  sim.accessibility,   sim.events,          sim.layout,
                      sim.preferences,    shell.notifications(), shell.statusBar(), shell.alerts(),
                      shell.aboutWindow(), shell.sounds(),       shell.workspace(), sim.toolkit,
                      application,        sim.overlay,           sim.overlay};
    SharedState state;
    Context c{services, state};
    shell.aboutWindow().setLinkHandler([c] { linkFieldMouseDown(c); });

    // What the tests read: effects and state changes, polled from the loop.
    bool iconShown = false;
    int keyboard = 1;
    auto report = [&] {
        for (const std::string& line : sim.log.take()) say(line);
        if (bool(state.theItem) != iconShown) {
            iconShown = bool(state.theItem);
            say(iconShown ? "icon shown" : "icon hidden");
        }
        if (state.enKeyboard != keyboard) {
            keyboard = state.enKeyboard;
            say(keyboard ? "keyboard on" : "keyboard off");
        }
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, report);
    poll.start(10);

    auto command = [&](const std::string& line) {
        if (line == "show-icon") showIcon(c);
        if (line.rfind("focus ", 0) == 0) sim.desktop.focusWindow(line.substr(6));
        report();
        say("done " + line);
    };
    std::string pending;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            command(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    });

    linux_host::BindingListService bindings(
        QDBusConnection::sessionBus(),
        [&state] {
            linux_host::binding_list::Rows rows;
            for (const auto& [keys, element] : state.keyWindows.entries())
                rows.push_back({QString::fromStdU16String(keys), QString(), QString()});
            return rows;
        },
        static_cast<unsigned>(::getuid()));

    Running running;
    QTimer::singleShot(0, [&] {
        applicationDidFinishLaunching(c, running);
        // A bus that cannot be had is what some tests give: the probe runs on.
        if (!application.terminated()) bindings.start();
        sim.log.take();  // start-up's own effects are not what the tests look at
        report();
        if (!application.terminated()) say("ready");
    });
    const int code = QApplication::exec();
    report();
    say("terminated");
    return code;
}
