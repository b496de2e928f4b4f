// winhop on the Linux desktop: the one place that picks the host, wires it to
// the logic and runs the loop.
#include <QApplication>
#include <QDBusConnection>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/shared_state.h"
#include "app/startup.h"
#include "platform/linux/common/activity_log.h"
#include "platform/linux/common/binding_lister.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/shell/binding_list_service.h"
#include "platform/linux/shell/shell_services.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_host.h"
#include "tools/winhop/options.h"
#include "tools/winhop/preference_report.h"
#include "tools/winhop/standalone_actions.h"

namespace {

// Qt's X thread may see the lost server first and say so in its own words;
// winhop says it once, naming the display (XEventSource).
QtMessageHandler qtDefaultMessages = nullptr;
void withoutQtsLostServerLine(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("The X11 connection broke"))) return;
    if (qtDefaultMessages) qtDefaultMessages(type, context, text);
}

using winhop::linux_host::HostLog;

void tellReady(int fd, const winhop::linux_host::KeyGrabs::Result& grabs) {
    if (fd < 0) return;
    const std::string line = "ready grabs=" + std::to_string(grabs.made) +
                             " refused=" + std::to_string(grabs.refused) + "\n";
    if (::write(fd, line.data(), line.size()) < 0) { /* nobody listens: fine */ }
    ::close(fd);
}

// The host's services with the event tap and the notifications replaced.
winhop::Services observed(const winhop::Services& s, winhop::EventServices& events,
                          winhop::NotificationCenter& notifications) {
    return winhop::Services{s.accessibility, s.processes,  events,          s.englishLayout,
                            s.preferences,   notifications, s.statusBar,    s.alerts,
                            s.aboutWindow,   s.sounds,      s.workspace,    s.screens,
                            s.application,   s.overlaySurface, s.textMeasurer};
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = winhop::cli::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "winhop: %s\n", parsed.error.c_str());
        return 2;
    }
    const winhop::cli::Options& options = parsed.options;
    if (options.action != winhop::cli::Options::Action::Run) return winhop::cli::runStandalone(options);
    // Before winhop opens anything: the ready line must never go to a
    // descriptor of winhop's own.
    if (const auto problem = winhop::cli::readyFdProblem(options.readyFd)) {
        std::fprintf(stderr, "winhop: %s\n", problem->c_str());
        return 2;
    }
    const HostLog log{options.level};
    // A server that goes away mid-write must end winhop with its one line
    // (the event loop sees the broken connection), not with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    auto x = winhop::linux_host::XConnection::open();
    if (!x) {
        const char* display = std::getenv("DISPLAY");
        log.warn(std::string("cannot reach an X display (DISPLAY is ") +
                 (display && *display ? display : "not set") + ")");
        return 1;
    }
    qtDefaultMessages = qInstallMessageHandler(withoutQtsLostServerLine);
    // Qt must use X, where our host lives, even under a Wayland session.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("winhop"));
    QApplication::setQuitOnLastWindowClosed(false);
    winhop::linux_host::binding_list::registerTypes();  // before the shell opens the bus

    winhop::linux_host::ShellServices shell;
    winhop::linux_host::XHost host(*x, shell, log);
    winhop::SharedState state;
    winhop::linux_host::BindingLister lister(state, host.accessibility());
    winhop::linux_host::ActivityLog activity(
        log, state, [&lister](const winhop::Element& e) { return lister.describe(e); },
        host.events(), host.services().notifications);
    winhop::Services services = log.verbose()
                                    ? observed(host.services(), activity.events(), activity.notifications())
                                    : host.services();
    winhop::Running running;
    host.watchBindings(state);
    winhop::applicationDidFinishLaunching(winhop::Context{services, state}, running);
    if (host.application().terminated()) return 0;
    winhop::cli::warnAboutPreferences(host.preferences(), host.preferences().path(), log);

    winhop::linux_host::BindingListService bindings(
        QDBusConnection::sessionBus(), [&lister] { return lister.rows(); },
        static_cast<unsigned>(::getuid()));
    if (const auto why = bindings.start()) log.warn(why->toStdString());

    // Start-up has read the settings and had the keys grabbed for them.
    const auto grabs = host.events().grabs();
    tellReady(options.readyFd, grabs);
    log.note(winhop::cli::readyLine(state.TypeKey, state.SetKey_ActiveWindow, state.SetKey_UnderMouse));
    return QApplication::exec();
}
