#pragma once

#include <QImage>
#include <string_view>

#include "app/toolkit.h"

namespace winhop::linux_host {

// An image that the status bar can show, with the version drawn while its
// menu is open.
class IconImage : public ToolkitObject {
public:
    explicit IconImage(QImage image);
    const QImage& image() const { return image_; }
    const QImage& highlighted() const { return highlighted_; }

private:
    QImage image_;
    QImage highlighted_;
};

// One of the images built into the program, e.g. ("logosmall", "png"); none
// when there is no such image. Needs no display.
ToolkitHandle loadResourceImage(std::u16string_view name, std::u16string_view type);

// The status icon, "logosmall.png".
ToolkitHandle loadIconImage();

}  // namespace winhop::linux_host
