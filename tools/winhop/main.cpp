// winhop on the Linux desktop: the one place that picks the host, wires it to
// the logic and runs the loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/shared_state.h"
#include "app/startup.h"
#include "platform/linux/linux_host.h"
#include "platform/linux/shell/shell_services.h"
#include "platform/linux/x_connection.h"

namespace {

constexpr const char* kUsage =
    "Usage: winhop [--help] [--version] [--ready-fd N]\n"
    "\n"
    "Give a window a short key string and jump back to it: hold the type modifier\n"
    "(Super by default) and type the string. Hold the type modifier with shift to\n"
    "bind the string you type to the focused window, with control to bind it to\n"
    "the window under the pointer. The modifiers are kept in\n"
    "$XDG_CONFIG_HOME/com.glidera.Winhop.conf (TypeKey, SetKey_ActiveWindow,\n"
    "SetKey_UnderMouse, SetKey_SafariTab: 0 shift, 1 Super, 2 control, 3 alt).\n"
    "\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "  --ready-fd N  write one line to file descriptor N once the keys are grabbed\n"
    "                (for scripts and tests)\n";

struct Options {
    int readyFd = -1;
};

// False with a message when the arguments are wrong; exits for --help and
// --version, which must answer without a display.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (arg == "--version") {
            std::printf("winhop %s\n", WINHOP_VERSION);
            std::exit(0);
        }
        if (arg == "--ready-fd" && i + 1 < argc) {
            char* end = nullptr;
            const long fd = std::strtol(argv[++i], &end, 10);
            if (!end || *end || fd < 0) {
                std::fprintf(stderr, "winhop: --ready-fd needs a file descriptor number\n");
                return false;
            }
            options.readyFd = static_cast<int>(fd);
            continue;
        }
        std::fprintf(stderr, "winhop: unknown argument '%s' (try --help)\n", arg.c_str());
        return false;
    }
    return true;
}

void tellReady(int fd, const winhop::linux_host::KeyGrabs::Result& grabs) {
    if (fd < 0) return;
    const std::string line = "ready grabs=" + std::to_string(grabs.made) +
                             " refused=" + std::to_string(grabs.refused) + "\n";
    if (::write(fd, line.data(), line.size()) < 0) { /* nobody listens: fine */ }
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return 2;

    auto x = winhop::linux_host::XConnection::open();
    if (!x) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "winhop: cannot reach an X display (DISPLAY is %s)\n",
                     display && *display ? display : "not set");
        return 1;
    }
    // Qt must use X, where our host lives, even under a Wayland session.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("winhop"));
    QApplication::setQuitOnLastWindowClosed(false);

    winhop::linux_host::HostLog log;
    winhop::linux_host::ShellServices shell;
    winhop::linux_host::LinuxHost host(*x, shell, log);
    winhop::Services services = host.services();
    winhop::SharedState state;
    winhop::Running running;
    winhop::applicationDidFinishLaunching(winhop::Context{services, state}, running);
    if (host.application().terminated()) return 0;

    // The settings are read now: grab the keys for the type modifier they chose.
    host.events().followTypeModifier(state.TypeKey);
    host.events().followSetModifiers(state.SetKey_ActiveWindow | state.SetKey_UnderMouse |
                                     state.SetKey_SafariTab);
    tellReady(options.readyFd, host.events().grabs());
    return QApplication::exec();
}
