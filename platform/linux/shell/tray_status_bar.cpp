#include "platform/linux/shell/tray_status_bar.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>

#include "platform/linux/shell/desktop_alert_texts.h"
#include "platform/linux/shell/icon_image.h"

namespace winhop::linux_host {
namespace {

QString qt(const std::u16string& text) { return QString::fromStdU16String(text); }

QIcon iconOf(const QImage& image) { return QIcon(QPixmap::fromImage(image)); }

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

// An item of the program's: its icons and menu, and the tray icon that shows
// them while there is a tray. The tray icon and its menu go through
// deleteLater: the item may be removed from inside one of its own menu's
// actions.
class TrayItem : public ToolkitObject {
public:
    TrayItem(QObject* context, QIcon normal, QIcon highlighted, Menu menu)
        : context_(context), normal_(std::move(normal)), highlighted_(std::move(highlighted)),
          menu_(std::move(menu)) {}
    ~TrayItem() override { hide(); }

    bool shown() const { return !tray_.isNull(); }

    // Made anew each time a tray appears: Qt asks the desktop which kind of
    // tray it has when an icon is made.
    void show() {
        if (tray_) return;
        QMenu* qmenu = buildMenu(menu_, context_);
        auto* tray = new QSystemTrayIcon(context_);
        if (!normal_.isNull()) {
            tray->setIcon(normal_);
            QObject::connect(qmenu, &QMenu::aboutToShow, tray,
                             [tray, icon = highlighted_] { tray->setIcon(icon); });
            QObject::connect(qmenu, &QMenu::aboutToHide, tray, [tray, icon = normal_] { tray->setIcon(icon); });
        }
        tray->setToolTip(QStringLiteral("winhop"));
        tray->setContextMenu(qmenu);
        // A plain click opens the menu as well, as a status-bar item does; the
        // tray itself opens it on the context click.
        QObject::connect(tray, &QSystemTrayIcon::activated, qmenu,
                         [qmenu](QSystemTrayIcon::ActivationReason why) {
                             if (why == QSystemTrayIcon::Trigger) qmenu->popup(QCursor::pos());
                         });
        tray->show();
        tray_ = tray;
        qmenu_ = qmenu;
    }

    void hide() {
        if (tray_) {
            tray_->hide();
            tray_->deleteLater();
        }
        if (qmenu_) qmenu_->deleteLater();
        tray_ = nullptr;
        qmenu_ = nullptr;
    }

private:
    QObject* context_;
    QIcon normal_;
    QIcon highlighted_;
    Menu menu_;
    QPointer<QSystemTrayIcon> tray_;
    QPointer<QMenu> qmenu_;
};

TrayStatusBar::TrayStatusBar(TrayPresence& tray, const HostLog& log, std::function<bool()> onGnome)
    : tray_(tray), log_(log), onGnome_(std::move(onGnome)) {
    // Followed after the events at hand: a tray that comes and goes at once
    // is looked at once, as it is then.
    connect(&tray_, &TrayPresence::changed, this, [this] {
        if (changeQueued_) return;
        changeQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            changeQueued_ = false;
            trayChanged();
        });
    });
}

TrayStatusBar::~TrayStatusBar() = default;

ToolkitHandle TrayStatusBar::addStatusItem(const ToolkitHandle& image, const Menu& menu) {
    // An image of another kind than ours (or none) still gets the program's
    // own icon: a tray item without one is invisible.
    ToolkitHandle own = std::dynamic_pointer_cast<IconImage>(image) ? image : loadIconImage();
    auto* icon = dynamic_cast<IconImage*>(own.get());
    auto item = std::make_shared<TrayItem>(this, icon ? iconOf(icon->image()) : QIcon(),
                                           icon ? iconOf(icon->highlighted()) : QIcon(), menu);
    items_.push_back(item);
    if (tray_.present()) {
        item->show();
    } else if (!toldNoTray_) {
        toldNoTray_ = true;
        log_.note(noTrayLine(onGnome_ && onGnome_()));
    }
    return item;
}

void TrayStatusBar::removeStatusItem(const ToolkitHandle& item) {
    auto* tray = dynamic_cast<TrayItem*>(item.get());
    if (!tray) return;
    tray->hide();
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [tray](const std::weak_ptr<TrayItem>& w) {
                                    const auto held = w.lock();
                                    return !held || held.get() == tray;
                                }),
                 items_.end());
}

void TrayStatusBar::trayChanged() {
    const bool present = tray_.present();
    int waiting = 0;
    for (const auto& weak : items_) {
        const auto item = weak.lock();
        if (!item) continue;
        if (present && !item->shown()) {
            item->show();
            ++waiting;
        } else if (!present && item->shown()) {
            item->hide();
            ++waiting;
        }
    }
    if (!waiting) return;
    log_.detail(present ? "a system tray appeared: the winhop icon is in it"
                        : "the system tray went away: the winhop icon comes back with a tray");
}

int TrayStatusBar::shownItems() const {
    return int(std::count_if(items_.begin(), items_.end(), [](const std::weak_ptr<TrayItem>& w) {
        const auto item = w.lock();
        return item && item->shown();
    }));
}

}  // namespace winhop::linux_host
