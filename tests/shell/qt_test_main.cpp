// GoogleTest under a Qt application on the offscreen platform: the tests
// need an event loop and widgets, never a display.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/linux/shell/binding_list.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Before any test opens a bus connection (binding_list.h says why).
    winhop::linux_host::binding_list::registerTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
