/*
 * Builds the About dialog and its clickable link when something first asks for them, then keeps
 * the same window for later showings. display(), setLevelAboveAll() and makeKeyAndOrderFront() all
 * reach it through dialog(), so whichever comes first makes it. A left press runs the label's
 * callback, which passes it on to the handler held by AboutDialog.
 */
#include "platform/linux/shell/about_window.h"

#include <QFont>
#include <QMouseEvent>
#include <QPalette>
#include <QVBoxLayout>

#include "platform/linux/shell/icon_image.h"

namespace winhop::linux_host {

// With plain text and no interaction flags QLabel has no link of its own to draw, so the look is
// made by hand: an underline, and the palette's Link colour put in the WindowText role that the
// label paints its text with.
LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette linkColours = palette();
    linkColours.setColor(QPalette::WindowText, linkColours.color(QPalette::Link));
    setPalette(linkColours);
}

// Follows the link on the press, not the release. Other buttons are accepted too, so they stop
// here and do not travel on to the dialog.
void LinkLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && onClick_) onClick_();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void LinkLabel::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void LinkLabel::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

AboutDialog::AboutDialog() = default;
AboutDialog::~AboutDialog() = default;

QDialog& AboutDialog::dialog() {
    if (!dialog_) build();
    return *dialog_;
}

LinkLabel& AboutDialog::link() {
    // build() sets dialog_ and link_ together, so testing dialog_ covers both.
    if (!dialog_) build();
    return *link_;
}

void AboutDialog::build() {
    dialog_ = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint |
                                                     Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QDialog& d = *dialog_;
    d.setWindowTitle(QStringLiteral("About winhop"));
    // Shown for the person to read while they keep working where they were.
    d.setAttribute(Qt::WA_ShowWithoutActivating);
    d.setFixedSize(340, 190);

    auto* layout = new QVBoxLayout(&d);
    auto* logo = new QLabel(&d);
    // The cast gives null when there is no image or it is of another type; the logo label then
    // stays empty and the rest of the window is unaffected.
    if (auto image = std::dynamic_pointer_cast<IconImage>(loadIconImage()))
        logo->setPixmap(QPixmap::fromImage(image->image()).scaled(44, 44));
    logo->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("winhop %1").arg(QStringLiteral(WINHOP_VERSION)), &d);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    name->setFont(bold);
    name->setAlignment(Qt::AlignCenter);
    auto* what = new QLabel(QStringLiteral("Give a window a key string, and jump back to it."), &d);
    what->setAlignment(Qt::AlignCenter);
    // The dialog owns the label as its Qt parent; link_ only points to it and is good for as long
    // as dialog_ lives.
    link_ = new LinkLabel(QStringLiteral("www.glidera.net/winhop"), &d);
    link_->setMinimumHeight(36);
    // onClick_ is read at the click, so a handler set or replaced after the window was built still
    // takes effect.
    link_->setOnClick([this] {
        if (onClick_) onClick_();
    });
    layout->addWidget(logo);
    layout->addWidget(name);
    layout->addWidget(what);
    layout->addWidget(link_);
}

void AboutDialog::display() {
    QDialog& d = dialog();
    d.ensurePolished();
    d.update();
}

void AboutDialog::setLevelAboveAll() {
    // X has no screen-saver level for ordinary clients; "above" is the
    // highest layer a window manager keeps for them.
    QDialog& d = dialog();
    // Tested first because changing a window flag makes Qt hide a window that is showing.
    if (!d.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) d.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void AboutDialog::makeKeyAndOrderFront() {
    QDialog& d = dialog();
    d.show();
    d.raise();
}

void AboutDialog::setLinkHandler(std::function<void()> onClick) { onClick_ = std::move(onClick); }

}  // namespace winhop::linux_host
