/*
 * Checks the link in the about window with simulated mouse and key events. The fixture shows a
 * real dialog and counts calls of the link handler; the tests then click, drag and type on the
 * label and look at the count or at the label's state.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/linux/shell/about_window.h"

namespace winhop::linux_host {
namespace {

class AboutLink : public ::testing::Test {
protected:
    AboutDialog about;
    int clicks = 0;
    void SetUp() override {
        about.setLinkHandler([this] { ++clicks; });
        about.display();
        about.setLevelAboveAll();
        about.makeKeyAndOrderFront();
        // Events need a window that is really on screen. A failed ASSERT in SetUp also keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about.dialog()));
    }
};

TEST_F(AboutLink, AClickAnywhereInTheFieldFollowsTheLink) {
    LinkLabel& link = about.link();
    const QRect r = link.rect();
    for (const QPoint p : {r.center(), r.topLeft(), r.bottomRight() - QPoint(1, 1), QPoint(2, r.height() / 2)})
        QTest::mouseClick(&link, Qt::LeftButton, {}, p);
    // One call for each of the four points; the right click afterwards must leave the count alone.
    EXPECT_EQ(clicks, 4);
    QTest::mouseClick(&link, Qt::RightButton, {}, r.center());
    EXPECT_EQ(clicks, 4);
}

TEST_F(AboutLink, TheTextIsNeverSelected) {
    LinkLabel& link = about.link();
    const QRect r = link.rect();
    // Tries three ways to select text: a double click, a drag across the field and Ctrl+A.
    QTest::mouseDClick(&link, Qt::LeftButton, {}, r.center());
    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(1, r.height() / 2));
    QTest::mouseMove(&link, QPoint(r.width() - 2, r.height() / 2));
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(r.width() - 2, r.height() / 2));
    QTest::keyClick(&link, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(link.hasSelectedText());
    EXPECT_EQ(link.text(), "www.glidera.net/winhop");
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace
}  // namespace winhop::linux_host
