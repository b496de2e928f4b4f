// A window for the sway tests: a plain Qt window with the title and app_id
// (X11 class) a test gives it, in one solid colour so that pixels can be
// checked. It prints "ready PID" once it is shown, then a line for each key
// it gets, "key SCANCODE TEXT MODIFIERS" and "keyup SCANCODE", and "active" or
// "inactive" when it gains or loses the keyboard (sway may call an X11
// window focused before Xwayland gives it the keys). SCANCODE is the XKB
// keycode, the evdev code plus 8, on Wayland and X11 alike; TEXT is "-" when
// the key gives none; MODIFIERS are those held, as in "shift+meta", or "-".
// A button pressed in it prints "click X Y" (in the window).
// Qt picks Wayland from WAYLAND_DISPLAY; QT_QPA_PLATFORM=xcb makes it an
// Xwayland client.
//
//   test_window --title TITLE [--app-id ID] [--color NAME]
#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <string>
#include <utility>

namespace {

std::string modifierNames(Qt::KeyboardModifiers modifiers) {
    std::string names;
    const std::pair<Qt::KeyboardModifier, const char*> known[] = {
        {Qt::ShiftModifier, "shift"}, {Qt::ControlModifier, "control"}, {Qt::AltModifier, "alt"},
        {Qt::MetaModifier, "meta"}};
    for (const auto& [modifier, name] : known)
        if (modifiers & modifier) names += (names.empty() ? "" : "+") + std::string(name);
    return names.empty() ? "-" : names;
}

class TestWindow : public QWidget {
protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (announced_) return;
        announced_ = true;
        std::printf("ready %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
        std::fflush(stdout);
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::ActivationChange) return;
        std::printf("%s\n", isActiveWindow() ? "active" : "inactive");
        std::fflush(stdout);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const QByteArray text = event->text().toUtf8();
        std::printf("key %u %s %s\n", event->nativeScanCode(),
                    text.isEmpty() || static_cast<unsigned char>(text.at(0)) < ' ' ? "-" : text.constData(),
                    modifierNames(event->modifiers()).c_str());
        std::fflush(stdout);
    }
    void mousePressEvent(QMouseEvent* event) override {
        std::printf("click %d %d\n", event->position().toPoint().x(), event->position().toPoint().y());
        std::fflush(stdout);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (event->isAutoRepeat()) return;
        std::printf("keyup %u\n", event->nativeScanCode());
        std::fflush(stdout);
    }

private:
    bool announced_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption title("title", "window title", "TITLE", "test window");
    const QCommandLineOption appId("app-id", "Wayland app_id and X11 class", "ID", "winhop-test-window");
    const QCommandLineOption color("color", "background colour", "NAME", "#3060c0");
    parser.addOptions({title, appId, color});
    parser.process(app);

    // Qt gives the desktop file name to the compositor as the app_id, and
    // the application name to X11 as WM_CLASS.
    QGuiApplication::setDesktopFileName(parser.value(appId));
    QCoreApplication::setApplicationName(parser.value(appId));

    TestWindow window;
    window.setWindowTitle(parser.value(title));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(parser.value(color)));
    window.setPalette(palette);
    window.resize(400, 300);
    window.show();
    return app.exec();
}
