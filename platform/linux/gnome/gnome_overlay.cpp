#include "platform/linux/gnome/gnome_overlay.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/linux/shell/overlay_painting.h"

namespace winhop::linux_host {
namespace {

// The logic's rectangles have their origin at the bottom-left of `height`.
QRect topLeft(const ScreenRect& r, double height) {
    return QRect(int(std::lround(r.x)), int(std::lround(height - r.y - r.height)),
                 int(std::lround(r.width)), int(std::lround(r.height)));
}

}  // namespace

GnomeOverlay::GnomeOverlay(GnomeShellClient& shell, std::function<double()> screenHeight)
    : shell_(shell), screenHeight_(std::move(screenHeight)) {}

bool GnomeOverlay::create(const OverlayAppearance& initial) {
    look_ = initial;
    changed();
    return true;
}

void GnomeOverlay::setFrame(const ScreenRect& frame, const ScreenRect& fieldFrame) {
    look_.frame = frame;
    look_.fieldFrame = fieldFrame;
    changed();
}

void GnomeOverlay::setStyle(double alpha, const ColourSetting& background,
                            const ColourSetting& fieldBackground, const Colour& textColour) {
    look_.alpha = alpha;
    look_.background = background;
    look_.fieldBackground = fieldBackground;
    look_.textColour = textColour;
    changed();
}

void GnomeOverlay::setText(const std::u16string& text, std::u16string_view fontFamily,
                           double fontSize, const ScreenRect& fieldFrame) {
    look_.text = text;
    look_.fontFamily = std::u16string(fontFamily);
    look_.fontSize = fontSize;
    look_.fieldFrame = fieldFrame;
    changed();
}

void GnomeOverlay::orderFront() {
    shown_ = true;
    changed();
}

void GnomeOverlay::orderOut() {
    if (!shown_) return;
    shown_ = false;
    changed();
}

ScreenSize GnomeOverlay::measure(const std::u16string& text, std::u16string_view fontFamily,
                                 double size) {
    return measureOverlayText(text, fontFamily, size);
}

void GnomeOverlay::changed() {
    ++version_;
    if (applyScheduled_) return;
    applyScheduled_ = true;
    QTimer::singleShot(0, this, [this] { apply(); });
}

void GnomeOverlay::apply() {
    applyScheduled_ = false;
    if (!shown_) {
        if (sentVersion_ != 0) shell_.hideOverlay();
        sentVersion_ = 0;
        return;
    }
    if (sentVersion_ == version_) return;
    const QRect frame = topLeft(look_.frame, screenHeight_ ? screenHeight_() : 0);
    if (frame.width() <= 0 || frame.height() <= 0) return;
    QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = static_cast<int>(std::lround(overlayFontDpi() / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRect whole(0, 0, frame.width(), frame.height());
    const QRect field = topLeft(look_.fieldFrame, frame.height());
    paintOverlay(painter, look_, whole, field, true, Qt::transparent);
    if (look_.alpha < 1) {
        // The window's alpha, as a compositor applies a window's opacity.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(),
                         QColor(0, 0, 0, std::clamp(int(std::lround(look_.alpha * 255)), 0, 255)));
    }
    painter.end();
    // Premultiplied ARGB in native order is BGRA in memory on little-endian
    // machines, as the extension takes it.
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    shell_.showOverlay(frame.x(), frame.y(), frame.width(), frame.height(),
                       int(image.bytesPerLine()), pixels);
    sentVersion_ = version_;
    ++imagesSent_;
}

}  // namespace winhop::linux_host
