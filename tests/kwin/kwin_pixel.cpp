// One pixel of KWin's screen for the KWin tests, through KWin's own
// org.kde.KWin.ScreenShot2 (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 lets any
// client use it): prints "R G B" (0-255) of the pixel at X Y.
//
//   kwin_pixel X Y
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QVariantMap>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kwin_pixel X Y\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    QDBusMessage reply;
    {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureArea"));
    call << x << y << 1u << 1u << QVariantMap{} << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
    reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    }
    // The message held a copy of the write end: KWin's is the one left.
    ::close(fds[1]);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        std::fprintf(stderr, "kwin_pixel: %s\n", qPrintable(reply.errorMessage()));
        return 1;
    }
    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().at(0));
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toInt());
    // KWin writes the picture after its reply, once the frame is drawn.
    QByteArray data;
    char buffer[65536];
    const qsizetype wanted = qsizetype(stride) * height;
    while (data.size() < wanted) {
        pollfd readable{fds[0], POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0) break;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, static_cast<int>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (width < 1 || height < 1 || data.size() < qsizetype(stride) * height) {
        std::fprintf(stderr, "kwin_pixel: KWin sent no picture\n");
        return 1;
    }
    const QImage image(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format);
    const QColor pixel = image.pixelColor(0, 0);
    std::printf("%d %d %d\n", pixel.red(), pixel.green(), pixel.blue());
    return 0;
}
