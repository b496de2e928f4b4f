#include "platform/linux/shell/tray_status_bar.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/linux/shell/icon_image.h"

namespace winhop::linux_host {
namespace {

QString qt(const std::u16string& text) { return QString::fromStdU16String(text); }

QIcon iconOf(const QImage& image) { return QIcon(QPixmap::fromImage(image)); }

// The tray icon and its menu while the item lives. Both go through
// deleteLater: the item may be removed from inside one of its own menu's
// actions.
class TrayItem : public ToolkitObject {
public:
    TrayItem(QSystemTrayIcon* tray, QMenu* menu) : tray_(tray), menu_(menu) {}
    ~TrayItem() override { remove(); }
    void remove() {
        if (tray_) {
            tray_->hide();
            tray_->deleteLater();
        }
        if (menu_) menu_->deleteLater();
        tray_ = nullptr;
        menu_ = nullptr;
    }

private:
    QPointer<QSystemTrayIcon> tray_;
    QPointer<QMenu> menu_;
};

QMenu* buildMenu(const Menu& menu, QObject* actionContext) {
    auto* qmenu = new QMenu(qt(menu.title));
    // The title names the menu window too, so the desktop (and a test) can
    // tell it apart from other popups.
    qmenu->setWindowTitle(qt(menu.title));
    for (const MenuEntry& entry : menu.entries) {
        if (entry.separator) {
            qmenu->addSeparator();
            continue;
        }
        QAction* action = qmenu->addAction(qt(entry.title));
        if (!entry.keyEquivalent.empty()) action->setShortcut(QKeySequence(qt(entry.keyEquivalent)));
        if (!entry.action) continue;
        // Run once the menu has closed and its own event handling is over: an
        // action may open a modal alert or remove the very item it came from.
        QObject::connect(action, &QAction::triggered, actionContext, [run = entry.action, actionContext] {
            QTimer::singleShot(0, actionContext, run);
        });
    }
    return qmenu;
}

}  // namespace

ToolkitHandle TrayStatusBar::addStatusItem(const ToolkitHandle& image, const Menu& menu) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    // An image of another kind than ours (or none) still gets the program's
    // own icon: a tray item without one is invisible.
    ToolkitHandle own = std::dynamic_pointer_cast<IconImage>(image) ? image : loadIconImage();
    auto* icon = dynamic_cast<IconImage*>(own.get());

    QMenu* qmenu = buildMenu(menu, this);
    auto* tray = new QSystemTrayIcon(this);
    if (icon) {
        const QIcon normal = iconOf(icon->image());
        const QIcon highlighted = iconOf(icon->highlighted());
        tray->setIcon(normal);
        connect(qmenu, &QMenu::aboutToShow, tray, [tray, highlighted] { tray->setIcon(highlighted); });
        connect(qmenu, &QMenu::aboutToHide, tray, [tray, normal] { tray->setIcon(normal); });
    }
    tray->setToolTip(QStringLiteral("winhop"));
    tray->setContextMenu(qmenu);
    // A plain click opens the menu as well, as a status-bar item does; the
    // tray itself opens it on the context click.
    connect(tray, &QSystemTrayIcon::activated, qmenu, [qmenu](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger) qmenu->popup(QCursor::pos());
    });
    tray->show();
    return std::make_shared<TrayItem>(tray, qmenu);
}

void TrayStatusBar::removeStatusItem(const ToolkitHandle& item) {
    if (auto* tray = dynamic_cast<TrayItem*>(item.get())) tray->remove();
}

}  // namespace winhop::linux_host
