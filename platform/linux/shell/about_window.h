#pragma once

#include <QDialog>
#include <QLabel>
#include <functional>
#include <memory>

#include "app/toolkit.h"

namespace winhop::linux_host {

// The About window's link field: a click anywhere in it follows the link, and
// its text can never be selected or edited. The pointing hand shows over all
// of it.
class LinkLabel : public QLabel {
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);
    void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Swallowed so that no base handling can start a selection.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
};

// The About window: the program's name, version and the link to its page.
// Shown above every other window without taking the focus from the
// application the person is using.
class AboutDialog : public AboutWindow {
public:
    AboutDialog();
    ~AboutDialog() override;

    void display() override;
    void setLevelAboveAll() override;
    void makeKeyAndOrderFront() override;
    void setLinkHandler(std::function<void()> onClick) override;

    // Made on first use: the window needs the display, the program may never ask.
    QDialog& dialog();
    LinkLabel& link();

private:
    void build();
    std::unique_ptr<QDialog> dialog_;
    LinkLabel* link_ = nullptr;
    std::function<void()> onClick_;
};

}  // namespace winhop::linux_host
