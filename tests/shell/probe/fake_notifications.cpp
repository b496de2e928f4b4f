// A desktop notification service for the desktop tests: owns
// org.freedesktop.Notifications on the session bus and writes each
// notification to stdout as "notify APP<tab>SUMMARY<tab>BODY", after "ready"
// once it owns the name. With --refuse it refuses every one.
#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>

#include "tests/shell/fake_notification_service.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    winhop::test::FakeNotificationService service;
    if (app.arguments().contains(QStringLiteral("--refuse")))
        service.setAnswer(winhop::test::FakeNotificationService::Answer::Refuse);
    service.onReceived = [](const winhop::test::FakeNotificationService::Received& r) {
        std::printf("notify %s\t%s\t%s\n", qPrintable(r.appName), qPrintable(r.summary), qPrintable(r.body));
        std::fflush(stdout);
    };
    if (!service.serve(QDBusConnection::sessionBus())) {
        std::fprintf(stderr, "fake_notifications: cannot own org.freedesktop.Notifications\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
