// winhop on the Linux desktop: the one place that picks the host, wires it to
// the logic and runs the loop.
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/linux/common/desktop_session.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/shell/binding_list_service.h"
#include "platform/linux/shell/shell_services.h"
#ifdef WINHOP_SWAY_HOST
#include "platform/linux/sway/sway_host.h"
#endif
#ifdef WINHOP_KWIN_HOST
#include "platform/linux/kwin/kwin_host.h"
#endif
#ifdef WINHOP_GNOME_HOST
#include "platform/linux/gnome/gnome_host.h"
#endif
#include "platform/linux/x11/key_path_trace.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_host.h"
#include "tools/winhop/options.h"
#include "tools/winhop/run_on_host.h"
#include "tools/winhop/session_choice.h"
#include "tools/winhop/standalone_actions.h"

namespace {

// Qt's X thread may see the lost server first and say so in its own words,
// then end the program at once, Xlib adding lines of its own on the way:
// winhop says it instead, in its own, once whichever sees it first
// (XEventSource says the same line), and ends there, with the status it
// gives when it finds out itself.
QtMessageHandler qtDefaultMessages = nullptr;
const winhop::linux_host::HostLog* lostServerLog = nullptr;
std::string lostServerLine;
void withoutQtsLostServerLine(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool lost = text.startsWith(QLatin1String("The X11 connection broke")) ||
                      text.startsWith(QLatin1String("The Wayland connection broke"));
    // Only a host that names what it lost has its line said here.
    if (lost && lostServerLog) {
        lostServerLog->warnOnce(lostServerLine);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (qtDefaultMessages) qtDefaultMessages(type, context, text);
}

using winhop::linux_host::HostLog;

std::optional<std::string> environmentVariable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

// Once the application object is made.
void nameTheApplication() {
    QApplication::setApplicationName(QStringLiteral("winhop"));
    QApplication::setQuitOnLastWindowClosed(false);
    winhop::linux_host::binding_list::registerTypes();  // before the shell opens the bus
}

int runOnX11(int argc, char** argv, const HostLog& log, const winhop::cli::Options& options) {
    auto x = winhop::linux_host::XConnection::open();
    if (!x) {
        const char* display = std::getenv("DISPLAY");
        log.warn(std::string("cannot reach an X display (DISPLAY is ") +
                 (display && *display ? display : "not set") + ")");
        return 1;
    }
    winhop::linux_host::key_path_trace::start();
    lostServerLog = &log;
    lostServerLine = "lost the X display " + x->displayName();
    qtDefaultMessages = qInstallMessageHandler(withoutQtsLostServerLine);
    // Qt must use X, where our host lives.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    nameTheApplication();
    winhop::linux_host::ShellServices shell(log);
    winhop::linux_host::XHost host(*x, shell, log);
    return winhop::cli::runOnHost(host, log, options.readyFd, "display " + x->displayName());
}

// The Wayland display the compositor hosts serve, and the session of the
// processes that are its clients.
[[maybe_unused]] std::string waylandDisplay() {
    return environmentVariable("WAYLAND_DISPLAY").value_or("");
}
[[maybe_unused]] winhop::linux_host::DesktopSession waylandSession(const std::string& display) {
    return winhop::linux_host::DesktopSession::wayland(
        display, environmentVariable("XDG_RUNTIME_DIR").value_or(""), static_cast<unsigned>(::getuid()));
}

int runOnSway(int argc, char** argv, const HostLog& log, const winhop::cli::Options& options) {
#ifndef WINHOP_SWAY_HOST
    (void)argc, (void)argv, (void)options;
    log.warn("this winhop was built without its sway host (wayland-client was missing)");
    return 1;
#else
    const auto socket = environmentVariable("SWAYSOCK").value_or("");
    const auto display = waylandDisplay();
    const auto session = waylandSession(display);
    // The shell's windows (alerts, About) and tray are Wayland clients of sway.
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication application(argc, argv);
    nameTheApplication();
    winhop::linux_host::ShellServices shell(log);
    winhop::linux_host::SwayHost host(socket, session, shell, log);
    return winhop::cli::runOnHost(host, log, options.readyFd, "this sway session (" + display + ")");
#endif
}

int runOnKWin(int argc, char** argv, const HostLog& log, const winhop::cli::Options& options) {
#ifndef WINHOP_KWIN_HOST
    (void)argc, (void)argv, (void)options;
    log.warn("this winhop was built without its KWin host (wayland-client or Qt D-Bus was missing)");
    return 1;
#else
    const auto display = waylandDisplay();
    const auto session = waylandSession(display);
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication application(argc, argv);
    nameTheApplication();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!winhop::linux_host::KWinHost::kwinPresent(bus)) {
        log.warn("KWin is not on the session bus (org.kde.KWin): winhop needs KWin's scripting and "
                 "shortcuts on Plasma's Wayland session");
        return 1;
    }
    winhop::linux_host::ShellServices shell(log);
    winhop::linux_host::KWinHost host(bus, session, shell, log);
    return winhop::cli::runOnHost(host, log, options.readyFd, "this Plasma session (" + display + ")");
#endif
}

int runOnGnome(int argc, char** argv, const HostLog& log, const winhop::cli::Options& options) {
#ifndef WINHOP_GNOME_HOST
    (void)argc, (void)argv, (void)options;
    log.warn("this winhop was built without its GNOME host (Qt D-Bus was missing)");
    return 1;
#else
    const auto display = waylandDisplay();
    const auto session = waylandSession(display);
    lostServerLog = &log;
    lostServerLine = "lost GNOME Shell (its Wayland display " + display + " closed)";
    qtDefaultMessages = qInstallMessageHandler(withoutQtsLostServerLine);
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication application(argc, argv);
    nameTheApplication();
    winhop::linux_host::ShellServices shell(log);
    winhop::linux_host::GnomeHost host(session, shell, log);
    if (!host.unusable().empty()) {
        log.warn(host.unusable());
        return host.secondCopy() ? 3 : 1;
    }
    return winhop::cli::runOnHost(host, log, options.readyFd, "this GNOME session (" + display + ")");
#endif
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

    const auto session = winhop::cli::chooseSession(environmentVariable);
    if (session.host == winhop::cli::SessionChoice::Host::Unsupported) {
        log.warn(session.why);
        return 1;
    }
    if (session.host == winhop::cli::SessionChoice::Host::Sway) return runOnSway(argc, argv, log, options);
    if (session.host == winhop::cli::SessionChoice::Host::KWin) return runOnKWin(argc, argv, log, options);
    if (session.host == winhop::cli::SessionChoice::Host::Gnome) return runOnGnome(argc, argv, log, options);
    return runOnX11(argc, argv, log, options);
}

