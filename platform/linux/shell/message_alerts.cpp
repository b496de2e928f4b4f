#include "platform/linux/shell/message_alerts.h"

#include <QMessageBox>
#include <QPushButton>

namespace winhop::linux_host {

void MessageAlerts::runModal(const Alert& alert) {
    const QString message = QString::fromStdU16String(alert.messageText);
    QMessageBox box;
    box.setIcon(alert.warningStyle ? QMessageBox::Warning : QMessageBox::Information);
    // The message names the window as well: it is what a window list shows.
    box.setWindowTitle(message);
    box.setText(message);
    box.setInformativeText(QString::fromStdU16String(alert.informativeText));
    QPushButton* first = nullptr;
    for (const std::u16string& title : alert.buttons) {
        QPushButton* button = box.addButton(QString::fromStdU16String(title), QMessageBox::AcceptRole);
        if (!first) first = button;
    }
    // An alert always has a way out.
    if (!first) first = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(first);
    box.setEscapeButton(first);
    box.exec();
}

}  // namespace winhop::linux_host
