// The GNOME benchmark's timer (bench/gnome_switch_bench.sh): key -> target
// focused on GNOME Shell, with keys typed through mutter's remote-desktop
// interface, and the moment the shell gives the target the focus, which the
// test probe tells with its CLOCK_MONOTONIC stamp (winhop's grab keeps the
// keyboard itself until Super goes up, so the window's own activation would
// measure the person's release). Paths:
//
//   shell          the shell's own shortcut to the target (the test probe's
//                  accelerator, activating it from inside the shell): the floor
//   winhop-first   winhop's first key of a string (Super+J)
//   winhop-second  winhop's second key of a string (Super+K, then L)
//
// One command a line on stdin:
//   floor ACCEL    asks the probe for the shell's own shortcut (before winhop
//                  starts, so the chord is the shell's); answers "floor ok"
//   bind           binds J to the target and KL to a second one through
//                  winhop's keys (Super+Shift), answers "bind sent"
//   run N          N rounds, the paths in turn, the first path turning round
//                  by round; each sample "PATH<TAB>MICROSECONDS" on stdout,
//                  then "done"
// It measures and judges nothing.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QWidget>

#include <linux/input-event-codes.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

#include "tests/support/stdin_lines.h"

namespace {

using Clock = std::chrono::steady_clock;

class Window : public QWidget {
public:
    explicit Window(const QString& title) {
        setWindowTitle(title);
        setStyleSheet(QStringLiteral("background: #202020"));
        resize(400, 300);
    }
    std::optional<Clock::time_point> activeAt;

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) activeAt = Clock::now();
    }
};

// The probe's FocusChanged signals: the title focused and when.
class FocusWatch : public QObject {
    Q_OBJECT
public:
    std::optional<Clock::time_point> focusedAt;
    QString waitingFor;

public slots:
    void changed(const QString& title, qlonglong monotonicUs) {
        if (title == waitingFor && !focusedAt)
            focusedAt = Clock::time_point(std::chrono::microseconds(monotonicUs));
    }
};

class Bench {
public:
    Bench()
        : target_(QStringLiteral("bench-target")),
          second_(QStringLiteral("bench-second")),
          other_(QStringLiteral("bench-other")) {}

    bool open() {
        QDBusInterface desktop(QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
                               QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                               QStringLiteral("org.gnome.Mutter.RemoteDesktop"));
        QDBusReply<QDBusObjectPath> path = desktop.call(QStringLiteral("CreateSession"));
        if (!path.isValid()) return said("CreateSession failed: " + path.error().message());
        session_ = new QDBusInterface(QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
                                      path.value().path(),
                                      QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"));
        QDBusReply<void> started = session_->call(QStringLiteral("Start"));
        if (!started.isValid()) return said("Start failed: " + started.error().message());

        probe_ = new QDBusInterface(QStringLiteral("com.glidera.WinhopProbe"),
                                    QStringLiteral("/com/glidera/WinhopProbe"),
                                    QStringLiteral("com.glidera.WinhopProbe"));
        if (!QDBusConnection::sessionBus().connect(
                probe_->service(), probe_->path(), probe_->interface(), QStringLiteral("FocusChanged"),
                &watch_, SLOT(changed(QString, qlonglong))))
            return said("cannot hear the probe's FocusChanged");
        // mutter drops what a new device types until it has set it up: a
        // Shift is pressed until the shell's state shows it.
        bool awake = false;
        for (int tries = 0; tries < 50 && !awake; ++tries) {
            key_(KEY_LEFTSHIFT, true);
            settle();
            awake = waitFor([this] { return shiftHeld(); }, 200);
            key_(KEY_LEFTSHIFT, false);
            settle();
        }
        if (!awake) return said("mutter never took a key from the timer");
        other_.show();
        second_.show();
        target_.show();
        return waitFor([this] { return focus(other_) && focus(second_) && focus(target_); }, 10000) ||
               said("the windows never took the focus");
    }

    void command(const std::string& line) {
        char word[16] = {0}, argument[64] = {0};
        int rounds = 0;
        std::sscanf(line.c_str(), "%15s %63s", word, argument);
        const std::string verb = word;
        if (verb == "floor") {
            QDBusReply<uint> action = probe_->call(QStringLiteral("BindActivate"),
                                                   QString::fromLatin1(argument), target_.windowTitle());
            answer(action.isValid() && action.value() != 0 ? "floor ok" : "floor refused");
        } else if (verb == "bind") {
            // A window holds one key string: one for each string.
            focus(target_);
            chord({KEY_LEFTMETA, KEY_LEFTSHIFT}, {KEY_J});
            focus(second_);
            chord({KEY_LEFTMETA, KEY_LEFTSHIFT}, {KEY_K, KEY_L});
            answer("bind sent");
        } else if (verb == "run" && std::sscanf(argument, "%d", &rounds) == 1) {
            run(rounds);
            answer("done");
        } else {
            answer("unknown command");
        }
    }

    void releaseAll() {
        for (unsigned key : {KEY_J, KEY_K, KEY_L, KEY_Y, KEY_LEFTSHIFT, KEY_LEFTMETA}) key_(key, false);
    }

private:
    bool said(const QString& why) {
        std::fprintf(stderr, "gnome_switch_latency: %s\n", qPrintable(why));
        return false;
    }
    void answer(const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
    // Sent and flushed, its reply not awaited: the timed key goes out at once.
    void key_(unsigned key, bool down) {
        session_->asyncCall(QStringLiteral("NotifyKeyboardKeycode"), key, down);
    }
    // Every key sent so far taken by mutter: it answers calls in order.
    void settle() {
        QDBusInterface properties(session_->service(), session_->path(),
                                  QStringLiteral("org.freedesktop.DBus.Properties"));
        properties.call(QStringLiteral("Get"), session_->interface(), QStringLiteral("SessionId"));
    }
    void chord(std::initializer_list<unsigned> held, std::initializer_list<unsigned> typed) {
        for (unsigned k : held) key_(k, true);
        for (unsigned k : typed) {
            key_(k, true);
            key_(k, false);
            pause(60);
        }
        for (auto it = std::rbegin(held); it != std::rend(held); ++it) key_(*it, false);
        settle();
        pause(100);
    }
    void pause(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    }
    bool waitFor(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }
    bool shiftHeld() {
        const QDBusMessage reply = probe_->call(QStringLiteral("Pointer"));
        return reply.arguments().size() == 3 && (reply.arguments()[2].toUInt() & 1u);
    }
    // The shell's focus on `window`, as the probe reads it back.
    bool focused(const Window& window) {
        const QDBusMessage reply = probe_->call(QStringLiteral("Focus"));
        return reply.arguments().size() == 2 && reply.arguments()[1].toString() == window.windowTitle();
    }
    bool focus(Window& window) {
        if (focused(window)) return true;
        probe_->call(QStringLiteral("Activate"), window.windowTitle());
        return waitFor([&] { return focused(window); }, 3000);
    }

    // One sample: the other window focused and Super held, then the timed key.
    std::optional<double> sample(const std::string& path) {
        if (!focus(other_)) {
            const QDBusMessage now = probe_->call(QStringLiteral("Focus"));
            const QDBusMessage overview = probe_->call(QStringLiteral("OverviewShown"));
            said(QStringLiteral("%1: the other window never took the focus, \"%2\" has it%3")
                     .arg(QString::fromStdString(path), now.arguments().value(1).toString(),
                          overview.arguments().value(0).toBool() ? QStringLiteral(", the overview shows")
                                                                 : QString()));
            return std::nullopt;
        }
        Window& target = path == "winhop-second" ? second_ : target_;
        watch_.waitingFor = target.windowTitle();
        watch_.focusedAt.reset();
        key_(KEY_LEFTMETA, true);
        unsigned timed = KEY_J;
        if (path == "shell") timed = KEY_Y;
        if (path == "winhop-second") {
            key_(KEY_K, true);
            key_(KEY_K, false);
        }
        settle();
        // A person's pace between keys: the first key's work is done.
        pause(path == "winhop-second" ? 50 : 20);
        if (path == "winhop-second") timed = KEY_L;
        const auto sent = Clock::now();
        key_(timed, true);
        const bool arrived = waitFor([&] { return watch_.focusedAt.has_value(); }, 3000);
        key_(timed, false);
        key_(KEY_LEFTMETA, false);
        settle();
        if (!arrived) {
            const QDBusMessage now = probe_->call(QStringLiteral("Focus"));
            const QDBusMessage overview = probe_->call(QStringLiteral("OverviewShown"));
            said(QStringLiteral("%1: the target was not focused; the focus is on \"%2\"%3")
                     .arg(QString::fromStdString(path),
                          now.arguments().value(1).toString(),
                          overview.arguments().value(0).toBool() ? QStringLiteral(", the overview shows")
                                                                 : QString()));
            probe_->call(QStringLiteral("HideOverview"));
            return std::nullopt;
        }
        return std::chrono::duration<double, std::micro>(*watch_.focusedAt - sent).count();
    }

    void run(int rounds) {
        const char* paths[] = {"shell", "winhop-first", "winhop-second"};
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < 3; ++i) {
                const std::string path = paths[(round + i) % 3];
                const auto us = sample(path);
                if (us) std::printf("%s\t%.0f\n", path.c_str(), *us);
                else std::printf("%s\tlost\n", path.c_str());
                std::fflush(stdout);
            }
        }
    }

    Window target_;  // the shell's own shortcut's and J's
    Window second_;  // KL's
    Window other_;
    QDBusInterface* session_ = nullptr;
    QDBusInterface* probe_ = nullptr;
    FocusWatch watch_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Bench bench;
    if (!bench.open()) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    const auto input = winhop::test::readStdinLines([&](const std::string& line) { bench.command(line); });
    app.exec();
    bench.releaseAll();
    return 0;
}

#include "gnome_switch_latency.moc"
