// winhopctl: sends one command to the running winhop, as its companion would.
#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>
#include <variant>

#include "tools/winhopctl/arguments.h"
#include "tools/winhopctl/lister.h"
#include "tools/winhopctl/preflight.h"
#include "tools/winhopctl/sender.h"

namespace {

// Hands the code back so that a caller can report and return in one statement. Status 2 stands for
// a bad command line, 1 for a command or listing that failed.
int fail(const QString& why, int code) {
    std::fprintf(stderr, "winhopctl: %s\n", why.toLocal8Bit().constData());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must stay ahead of the first sessionBus() call, which opens the connection: the row types
    // have to be registered by then.
    winhop::linux_host::binding_list::registerTypes();
    using winhop::ctl::ParsedArguments;
    // The first argument is the program's own name, which parseArguments does not expect.
    const ParsedArguments parsed = winhop::ctl::parseArguments(app.arguments().mid(1));
    switch (parsed.kind) {
        case ParsedArguments::Kind::Help:
            std::fputs(winhop::ctl::usageText().toUtf8().constData(), stdout);
            return 0;
        case ParsedArguments::Kind::Error:
            return fail(parsed.error + QStringLiteral(" (see winhopctl --help)"), 2);
        case ParsedArguments::Kind::Version:
            std::printf("winhopctl %s\n", WINHOP_VERSION);
            return 0;
        case ParsedArguments::Kind::List: {
            const auto bindings = winhop::ctl::fetchBindings(QDBusConnection::sessionBus());
            if (const auto* why = std::get_if<QString>(&bindings)) return fail(*why, 1);
            const auto& rows = std::get<winhop::linux_host::binding_list::Rows>(bindings);
            // The remark goes to stderr, so stdout stays empty for a script that reads rows, and
            // the status is still 0.
            if (rows.isEmpty()) std::fputs("winhopctl: winhop has no bindings\n", stderr);
            std::fputs(winhop::ctl::formatBindings(rows).toUtf8().constData(), stdout);
            return 0;
        }
        case ParsedArguments::Kind::Send:
            break;
    }
    // The check comes first because the signal has no reply: once sendCommand runs, success means
    // only that the command was handed to the bus, not that winhop acted on it.
    if (const auto why = winhop::ctl::reasonNotToSend(QDBusConnection::sessionBus(), parsed.command))
        return fail(*why, 1);
    if (const auto why = winhop::ctl::sendCommand(QDBusConnection::sessionBus(), parsed.command))
        return fail(*why, 1);
    return 0;
}
