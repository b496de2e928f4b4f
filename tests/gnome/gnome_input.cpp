// Keys and pointer motion for the GNOME Shell tests, through mutter's
// remote-desktop interface (as a remote desktop types), one command a line
// on stdin:
//
//   down KEY | up KEY | tap KEY   a key by its name (a, 1, Super_L, ...)
//   move DX DY                   relative pointer motion
//   home                          the pointer to the screen's top-left
//   sync                          answers "synced N" once mutter has taken
//                                 every earlier command (its replies come in
//                                 order)
//
// Every key it holds is let go when stdin ends or on SIGTERM/SIGINT; mutter
// lets go of what a session held when its client vanishes (SIGKILL). mutter
// drops what a new device types until it has set it up: the harness waits
// for that (gnome_input_start).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QSocketNotifier>

#include <linux/input-event-codes.h>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "tests/support/stdin_lines.h"

namespace {

const std::map<std::string, unsigned> kKeys = {
    {"a", KEY_A}, {"b", KEY_B}, {"c", KEY_C}, {"d", KEY_D}, {"e", KEY_E}, {"f", KEY_F},
    {"g", KEY_G}, {"h", KEY_H}, {"i", KEY_I}, {"j", KEY_J}, {"k", KEY_K}, {"l", KEY_L},
    {"m", KEY_M}, {"n", KEY_N}, {"o", KEY_O}, {"p", KEY_P}, {"q", KEY_Q}, {"r", KEY_R},
    {"s", KEY_S}, {"t", KEY_T}, {"u", KEY_U}, {"v", KEY_V}, {"w", KEY_W}, {"x", KEY_X},
    {"y", KEY_Y}, {"z", KEY_Z}, {"1", KEY_1}, {"2", KEY_2}, {"3", KEY_3}, {"4", KEY_4},
    {"5", KEY_5}, {"6", KEY_6}, {"7", KEY_7}, {"8", KEY_8}, {"9", KEY_9}, {"0", KEY_0},
    {"Super_L", KEY_LEFTMETA}, {"Shift_L", KEY_LEFTSHIFT}, {"Control_L", KEY_LEFTCTRL},
    {"Alt_L", KEY_LEFTALT}, {"Escape", KEY_ESC}, {"Return", KEY_ENTER}, {"space", KEY_SPACE},
    {"Tab", KEY_TAB}, {"Up", KEY_UP}, {"F10", KEY_F10},
};

int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const char byte = 1;
    if (::write(signalPipe[1], &byte, 1) < 0) { /* the loop ends anyway */ }
}

class Injector {
public:
    bool open() {
        QDBusInterface desktop(QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
                               QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                               QStringLiteral("org.gnome.Mutter.RemoteDesktop"));
        QDBusReply<QDBusObjectPath> path = desktop.call(QStringLiteral("CreateSession"));
        if (!path.isValid()) return failed("CreateSession", path.error().message());
        session_ = new QDBusInterface(QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
                                      path.value().path(),
                                      QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"));
        QDBusReply<void> started = session_->call(QStringLiteral("Start"));
        if (!started.isValid()) return failed("Start", started.error().message());
        return true;
    }

    void line(const std::string& text) {
        char word[32] = {0}, name[32] = {0};
        double dx = 0, dy = 0;
        if (std::sscanf(text.c_str(), "%31s", word) != 1) return;
        const std::string command = word;
        if (command == "sync") {
            std::printf("synced %llu\n", ++syncs_);
            std::fflush(stdout);
        } else if (command == "move" && std::sscanf(text.c_str(), "%*s %lf %lf", &dx, &dy) == 2) {
            call("NotifyPointerMotionRelative", dx, dy);
        } else if (command == "home") {
            call("NotifyPointerMotionRelative", -100000.0, -100000.0);
        } else if (std::sscanf(text.c_str(), "%*s %31s", name) == 1) {
            const auto key = kKeys.find(name);
            if (key == kKeys.end()) {
                std::fprintf(stderr, "gnome_input: no key named %s\n", name);
                return;
            }
            if (command == "down" || command == "tap") press(key->second, true);
            if (command == "up" || command == "tap") press(key->second, false);
        } else {
            std::fprintf(stderr, "gnome_input: cannot read \"%s\"\n", text.c_str());
        }
    }

    void releaseAll() {
        for (unsigned key : std::set<unsigned>(held_)) press(key, false);
        if (session_) session_->call(QStringLiteral("Stop"));
    }

private:
    bool failed(const char* what, const QString& why) {
        std::fprintf(stderr, "gnome_input: %s failed: %s\n", what, qPrintable(why));
        return false;
    }
    template <typename... A>
    void call(const char* method, A... args) {
        QDBusMessage reply = session_->call(QLatin1String(method), args...);
        if (reply.type() == QDBusMessage::ErrorMessage)
            std::fprintf(stderr, "gnome_input: %s: %s\n", method, qPrintable(reply.errorMessage()));
    }
    void press(unsigned key, bool down) {
        call("NotifyKeyboardKeycode", key, down);
        if (down) held_.insert(key);
        else held_.erase(key);
    }

    QDBusInterface* session_ = nullptr;
    std::set<unsigned> held_;
    unsigned long long syncs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Injector injector;
    if (!injector.open()) return 1;
    if (::pipe(signalPipe) != 0) return 1;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::printf("ready\n");
    std::fflush(stdout);

    const auto input = winhop::test::readStdinLines([&](const std::string& line) { injector.line(line); });
    QSocketNotifier stopper(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    app.exec();
    injector.releaseAll();
    return 0;
}
