/*
 * Serves the application's needs from Qt and the system: ending the event loop, finding the
 * executable, loading images and giving the screen's size. Images are looked up beside the
 * executable, so imageForResource() builds on mainBundlePath().
 */
#include "platform/linux/qt_application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <filesystem>
#include <system_error>

#include "text/utf.h"

namespace winhop::linux_host {
namespace {

QImage drawnIcon() {
    QImage icon(22, 22, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the corners outside the rounded square have to be
    // cleared.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(178, 26, 26));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 20, 20), 4, 4);
    // Text is drawn with the pen, which was switched off to leave the square without an outline.
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 22, 22), Qt::AlignCenter, QStringLiteral("W"));
    return icon;
}

}  // namespace

void QtApplication::terminate() {
    // exit() has no effect while no event loop runs; the flag records the request even then.
    terminated_ = true;
    QCoreApplication::exit(0);
}

std::u16string QtApplication::mainBundlePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // Gives an empty path instead of throwing when the link cannot be read.
    if (error) return {};
    return utf16FromUtf8(path.string());
}

ToolkitHandle QtApplication::imageForResource(std::u16string_view name, std::u16string_view type) {
    const QString exe = QString::fromStdU16String(mainBundlePath());
    // For /opt/winhop/winhop, "logosmall" and "png" this gives
    // /opt/winhop/resources/logosmall.png.
    const QString file = QFileInfo(exe).absolutePath() + QStringLiteral("/resources/") +
                         QString::fromStdU16String(std::u16string(name)) + QLatin1Char('.') +
                         QString::fromStdU16String(std::u16string(type));
    QImage loaded(file);
    if (loaded.isNull() && name == u"logosmall") loaded = drawnIcon();
    if (loaded.isNull()) return nullptr;
    return std::make_shared<QtImage>(std::move(loaded));
}

ScreenRect QtApplication::mainScreenFrame() {
    // Asked anew at each call, so a changed size is seen.
    const auto [width, height] = rootSize_();
    return {0, 0, width, height};
}

}  // namespace winhop::linux_host
