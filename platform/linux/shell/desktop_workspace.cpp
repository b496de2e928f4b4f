/*
 * Hands a link to the desktop's URL handler; one that strict parsing finds invalid is dropped
 * without a word.
 */
#include "platform/linux/shell/desktop_workspace.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace winhop::linux_host {

void DesktopWorkspace::openURL(std::u16string_view url) {
    const QUrl link(QString::fromStdU16String(std::u16string(url)), QUrl::StrictMode);
    if (link.isValid()) QDesktopServices::openUrl(link);
}

}  // namespace winhop::linux_host
