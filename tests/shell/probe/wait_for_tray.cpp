// Waits until the X display has a system tray, as Qt sees it; exit 0 when it
// has one, 1 after the time given in milliseconds (default 5000).
#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QThread>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int limit = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limit) {
        if (QSystemTrayIcon::isSystemTrayAvailable()) return 0;
        QThread::msleep(20);
    }
    return 1;
}
