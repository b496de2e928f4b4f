// A window for the desktop tests and the demo: it shows a label on a colour
// and writes one line per key it receives to stdout, so a test can tell what
// reached the focused client. "ready 0x..." comes first, with its X window.
//
//   key_logger --title T [--label L] [--colour #rrggbb] [--size WxH]
//              [--position X,Y] [--no-pid]
//
// --no-pid removes _NET_WM_PID, as Xt programs never set it.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <xcb/xcb.h>

namespace {

class Logger : public QWidget {
public:
    Logger() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        std::printf("key %u %s\n", event->nativeScanCode(), event->text().toUtf8().toHex().constData());
        std::fflush(stdout);
    }
};

void removePid(QWidget& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    xcb_connection_t* c = x11->connection();
    const char name[] = "_NET_WM_PID";
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!reply) return;
    xcb_delete_property(c, static_cast<xcb_window_t>(window.winId()), reply->atom);
    free(reply);
    xcb_flush(c);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString title = QStringLiteral("key logger");
    QString label;
    QString colour = QStringLiteral("#3c6e8f");
    QSize size(480, 320);
    QPoint position(-1, -1);
    bool noPid = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--title")) title = next, ++i;
        else if (a == QLatin1String("--label")) label = next, ++i;
        else if (a == QLatin1String("--colour")) colour = next, ++i;
        else if (a == QLatin1String("--size")) size = QSize(next.section('x', 0, 0).toInt(), next.section('x', 1, 1).toInt()), ++i;
        else if (a == QLatin1String("--position")) position = QPoint(next.section(',', 0, 0).toInt(), next.section(',', 1, 1).toInt()), ++i;
        else if (a == QLatin1String("--no-pid")) noPid = true;
    }

    Logger window;
    window.setWindowTitle(title);
    window.resize(size);
    if (position.x() >= 0) window.move(position);
    window.setStyleSheet(QStringLiteral("background: %1;").arg(colour));
    auto* text = new QLabel(label.isEmpty() ? title : label, &window);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: white; font: bold 40px 'Liberation Sans';"));
    text->setGeometry(0, 0, size.width(), size.height());
    window.winId();
    if (noPid) removePid(window);
    window.show();
    QTimer::singleShot(0, [&window] {
        std::printf("ready 0x%llx\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
