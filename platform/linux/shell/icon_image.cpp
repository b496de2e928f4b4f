#include "platform/linux/shell/icon_image.h"

#include <QColor>
#include <QPainter>
#include <QString>

namespace winhop::linux_host {
namespace {

// The icon on a rounded backdrop of the selection colour, as a menu bar draws
// an item whose menu is open.
QImage drawHighlighted(const QImage& image) {
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 110));
    painter.drawRoundedRect(out.rect(), 4, 4);
    painter.drawImage(0, 0, image);
    return out;
}

}  // namespace

IconImage::IconImage(QImage image) : image_(std::move(image)), highlighted_(drawHighlighted(image_)) {}

ToolkitHandle loadResourceImage(std::u16string_view name, std::u16string_view type) {
    const QString path = QStringLiteral(":/winhop/") + QString::fromStdU16String(std::u16string(name)) +
                         QLatin1Char('.') + QString::fromStdU16String(std::u16string(type));
    QImage image(path);
    if (image.isNull()) return nullptr;
    return std::make_shared<IconImage>(std::move(image));
}

ToolkitHandle loadIconImage() { return loadResourceImage(u"logosmall", u"png"); }

}  // namespace winhop::linux_host
