/*
 * Ends the Qt loop and answers for the executable's path, built-in images and screen size.
 */
#include "platform/linux/shell/qt_application.h"

#include <QCoreApplication>
#include <filesystem>
#include <system_error>

#include "platform/linux/shell/icon_image.h"
#include "text/utf.h"

namespace winhop::linux_host {

void QtApplication::terminate() {
    // QCoreApplication::exit does nothing before the loop runs, so the flag is what tells of an
    // early call.
    terminated_ = true;
    QCoreApplication::exit(0);
}

std::u16string QtApplication::mainBundlePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // An unreadable link gives an empty path, not an exception.
    if (error) return {};
    return utf16FromUtf8(path.string());
}

ToolkitHandle QtApplication::imageForResource(std::u16string_view name, std::u16string_view type) {
    return loadResourceImage(name, type);
}

ScreenRect QtApplication::mainScreenFrame() {
    const auto [width, height] = rootSize_();
    return {0, 0, width, height};
}

}  // namespace winhop::linux_host
