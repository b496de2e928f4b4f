/*
 * Measures and paints the overlay's text and backgrounds with Qt. Measuring and painting both take
 * their font from fontFor, which turns pixels into points, so the size measured fits the text
 * drawn. Painting goes from back to front: the whole area, the field, then the text.
 */
#include "platform/linux/shell/overlay_painting.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QString>
#include <algorithm>

namespace winhop::linux_host {
namespace {

QColor colourOf(const Colour& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

void fill(QPainter& painter, const QRect& area, const ColourSetting& colour, bool translucent,
          const QColor& opaqueClear) {
    switch (colour.kind) {
        case ColourSetting::Kind::Unset: return;  // the toolkit's own background
        case ColourSetting::Kind::Clear:
            painter.fillRect(area, translucent ? QColor(Qt::transparent) : opaqueClear);
            return;
        case ColourSetting::Kind::Rgba: {
            QColor c = colourOf(colour.rgba);
            if (!translucent) c.setAlphaF(1);
            painter.fillRect(area, c);
            return;
        }
    }
}

}  // namespace

double overlayFontDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, 96 dots per inch stands in, so the division in fontFor never meets a missing
    // screen.
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

QFont fontFor(std::u16string_view family, double pixels) {
    QFont font(QString::fromStdU16String(std::u16string(family)));
    // At 96 dots per inch 24 pixels become 24 * 72 / 96 = 18 points. The floor of 0.5 is there
    // because Qt refuses sizes of zero or less.
    font.setPointSizeF(std::max(0.5, pixels * 72.0 / overlayFontDpi()));
    return font;
}

ScreenSize measureOverlayText(const std::u16string& text, std::u16string_view family, double size) {
    const QFontMetricsF metrics(fontFor(family, size));
    return {metrics.horizontalAdvance(QString::fromStdU16String(text)), metrics.height()};
}

void paintOverlay(QPainter& painter, const OverlayAppearance& look, const QRect& whole,
                  const QRect& field, bool translucent, const QColor& opaqueClear) {
    painter.save();
    // Source replaces pixels instead of blending: a clear fill really clears, and a
    // half-transparent field over an opaque background ends up half transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    fill(painter, whole, look.background, translucent, opaqueClear);
    fill(painter, field, look.fieldBackground, translucent, opaqueClear);
    // The text has to blend again, or its smoothed edges would replace the background beneath
    // them.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(colourOf(look.textColour));
    painter.setFont(fontFor(look.fontFamily, look.fontSize));
    painter.drawText(field, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdU16String(look.text));
    painter.restore();
}

}  // namespace winhop::linux_host
