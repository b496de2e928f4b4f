#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace winhop::test {

// For the test and benchmark programs that a script drives line by line:
// each line read from standard input goes to `line`, in Qt's loop; at its
// end the application quits. Keep the returned notifier as long as the loop
// runs.
inline std::unique_ptr<QSocketNotifier> readStdinLines(std::function<void(const std::string&)> line) {
    auto input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QSocketNotifier* notifier = input.get();
    QObject::connect(notifier, &QSocketNotifier::activated,
                     [notifier, line = std::move(line), pending = std::string()]() mutable {
                         char chunk[4096];
                         const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
                         if (n < 0 && errno == EINTR) return;
                         if (n <= 0) {
                             notifier->setEnabled(false);
                             QCoreApplication::quit();
                             return;
                         }
                         pending.append(chunk, static_cast<std::size_t>(n));
                         for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                             const std::string one = pending.substr(0, end);
                             pending.erase(0, end + 1);
                             line(one);
                         }
                     });
    return input;
}

}  // namespace winhop::test
