// sway_keys_probe: the sway host's event tap alone, for the tests: two IPC
// connections as the host makes them, SwayEventSource on them, and a sink
// that swallows what winhop's logic swallows (every key under the type
// modifier, Super, but Delete in switch mode) and prints each event it gets:
//
//   flags HEX
//   key VK LABEL flags HEX focused CON|-
//   tick "PAYLOAD"       (a tick event: what sway sent before it is handled)
//
// It reads commands from stdin, a line each:
//   first LABEL CON    LABEL's first-key binding focuses CON (add to the set)
//   first-none         no first keys
//   capture on|off     what captureKeys says
//   sync               prints "synced" once sway has run every command sent
//   stats              prints "stats awaited N while-key N disarm-us A,B,..."
//   guard              prints "guard PID"
//   quit               ends as winhop ends (exit status 0)
// and prints "ready" once the configuration is read and its bindings run.
//
//   sway_keys_probe [--verbose]
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "keyboard/key_labels.h"
#include "keyboard/modifier_flags.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/common/us_layout.h"
#include "platform/linux/sway/sway_event_source.h"
#include "platform/linux/sway/sway_events.h"
#include "platform/linux/sway/sway_ipc_client.h"
#include "platform/linux/sway/sway_window_events.h"

using namespace winhop;
using namespace winhop::linux_host;

namespace {

constexpr std::uint64_t kType = kFlagSecondaryFn;
constexpr std::uint64_t kSets = kFlagShift | kFlagControl | kFlagAlternate;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

class PrintingSink : public EventSink {
public:
    PrintingSink(EnglishLayout& layout, SwayEventSource*& source)
        : layout_(layout), source_(source) {}
    EventDisposition handleEvent(const Event& event) override {
        if (event.type == EventType::FlagsChanged) {
            say("flags " + hex(event.flags));
        } else if (event.type == EventType::KeyDown) {
            const auto focused = source_ ? source_->focusedBySway() : std::nullopt;
            say("key " + std::to_string(event.keyCode) + " " + label(event.keyCode) + " flags " +
                hex(event.flags) + " focused " + (focused ? std::to_string(*focused) : "-"));
        }
        return EventDisposition::Swallow;
    }
    bool swallowsKeyDown(std::uint64_t flags, std::int64_t keyCode) const override {
        if (!(flags & kType)) return false;
        return label(keyCode) !=
                   QString::fromStdU16String(std::u16string(kDeleteLabel)).toStdString() ||
               (flags & (kFlagShift | kFlagControl));
    }

private:
    std::string label(std::int64_t keyCode) const {
        return QString::fromStdU16String(handleEventKeyCode(layout_, keyCode)).toStdString();
    }
    EnglishLayout& layout_;
    SwayEventSource*& source_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    HostLog log;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--verbose") log.level = HostLog::Level::Verbose;
    const auto socket = SwayIpcClient::socketPathFromEnvironment();
    if (!socket) {
        log.warn("SWAYSOCK is not set");
        return 2;
    }

    UsLayout layout;
    SwayIpcClient commands("sway commands");
    SwayIpcClient events("sway events");
    SwayEventSource* sourcePointer = nullptr;
    PrintingSink sink(layout, sourcePointer);
    auto source = std::make_unique<SwayEventSource>(commands, log, layout);
    sourcePointer = source.get();

    commands.setClosedHandler([&](const std::string& reason) { source->connectionLost(reason); });
    events.setClosedHandler([&](const std::string& reason) { source->connectionLost(reason); });
    events.setEventHandler([&](std::uint32_t type, const std::string& payload) {
        if (type == sway_ipc::WorkspaceEvent) {
            if (auto event = parseSwayWorkspaceEvent(payload)) source->workspaceChanged(*event);
        } else if (type == sway_ipc::WindowEvent) {
            if (auto event = parseSwayWindowEvent(payload)) source->windowChanged(*event);
        } else if (type == sway_ipc::TickEvent) {
            // A test's barrier: every event sway sent before it is handled.
            if (auto tick = parseSwayTickEvent(payload); tick && !tick->first)
                say("tick \"" + tick->payload + "\"");
        } else {
            source->handleEvent(type, payload);
        }
    });
    commands.open(*socket);
    events.open(*socket);
    std::vector<std::string> subscriptions = SwayEventSource::subscriptions();
    subscriptions.push_back("tick");
    events.subscribe(subscriptions);

    source->createEventTap(kTapEventMask, sink);
    source->enableEventTap(true);
    KeyCapture capture{kType, kSets, true};
    source->captureKeys(capture);
    source->start(*socket);

    // Ready once the configuration is read and what it led to has run.
    QTimer readiness;
    readiness.setInterval(5);
    QObject::connect(&readiness, &QTimer::timeout, [&] {
        if (!source->configKnown()) return;
        readiness.stop();
        commands.send(sway_ipc::Sync, "", [](const SwayIpcReply&) { say("ready"); });
    });
    readiness.start();

    std::map<std::u16string, WindowId> firstKeys;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string buffered;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        buffered.append(chunk, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = buffered.find('\n')) != std::string::npos) {
            std::istringstream line(buffered.substr(0, end));
            buffered.erase(0, end + 1);
            std::string word;
            line >> word;
            if (word == "first") {
                std::string label;
                WindowId con = 0;
                line >> label >> con;
                firstKeys[QString::fromStdString(label).toStdU16String()] = con;
                source->preprogramFirstKeys(firstKeys);
            } else if (word == "first-none") {
                firstKeys.clear();
                source->preprogramFirstKeys(firstKeys);
            } else if (word == "capture") {
                line >> word;
                capture.enabled = word == "on";
                source->captureKeys(capture);
            } else if (word == "sync") {
                commands.send(sway_ipc::Sync, "", [](const SwayIpcReply&) { say("synced"); });
            } else if (word == "stats") {
                const auto counts = source->waitCounts();
                std::string times;
                for (auto t : source->disarmTimes())
                    times += (times.empty() ? "" : ",") + std::to_string(t.count());
                say("stats awaited " + std::to_string(counts.awaited) + " while-key " +
                    std::to_string(counts.awaitedWhileHandlingKey) + " disarm-us " +
                    (times.empty() ? "-" : times));
            } else if (word == "guard") {
                say("guard " + std::to_string(source->guardPid()));
            } else if (word == "quit") {
                source.reset();
                sourcePointer = nullptr;
                QCoreApplication::exit(0);
            }
        }
    });
    return app.exec();
}
