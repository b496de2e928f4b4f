#include "platform/linux/sway/sway_event_source.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>

#include "keyboard/modifier_flags.h"
#include "platform/linux/common/us_layout.h"
#include "platform/linux/sway/sway_events.h"
#include "tests/linux/sway/sway_fixtures.h"

namespace winhop::linux_host {
namespace {

constexpr std::uint64_t kFn = kFlagSecondaryFn;

// Pumps the event loop until the condition holds or five seconds have passed. The condition is
// checked before the first turn, so one that already holds returns at once, and a false result
// means the time ran out.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::string json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// sway as far as the event tap talks to it: every connection answered as
// sway 1.7 answers (the configuration when it is let go), each RUN_COMMAND
// kept with the connection it came on; events written on the subscribed one.
class FakeSway {
public:
    // One accepted connection. The decoder is kept with it because a message may arrive in pieces
    // over several reads.
    struct Peer {
        std::unique_ptr<QLocalSocket> socket;
        SwayIpcDecoder decoder;
        bool subscribed = false;
        std::vector<std::string> commands;
    };

    FakeSway() {
        path_ = dir_.path() + "/sway-ipc.sock";
        server_.listen(path_);
        QObject::connect(&server_, &QLocalServer::newConnection, [this] {
            auto peer = std::make_unique<Peer>();
            peer->socket.reset(server_.nextPendingConnection());
            peer->socket->setParent(nullptr);  // ours to delete, not the server's
            // The raw pointer stays good for the handler below: the Peer lives on the heap and is
            // not taken out of peers, and a growing vector moves just the unique_ptr.
            Peer* p = peer.get();
            QObject::connect(p->socket.get(), &QLocalSocket::readyRead, [this, p] { read(*p); });
            peers.push_back(std::move(peer));
        });
    }
    std::string path() const { return path_.toStdString(); }

    Peer* events() {
        // Null until a connection has subscribed.
        for (auto& p : peers)
            if (p->subscribed) return p.get();
        return nullptr;
    }
    Peer* commands() {
        // The connection state is checked too, so after a disconnect this gives null and the
        // helpers built on it report no commands.
        for (auto& p : peers)
            if (!p->subscribed && p->socket->state() == QLocalSocket::ConnectedState &&
                p.get() != guardPeer())
                return p.get();
        return nullptr;
    }
    // The connection the guard made: a third one.
    Peer* guardPeer() { return peers.size() > 2 ? peers[2].get() : nullptr; }

    void send(Peer& peer, std::uint32_t type, const std::string& payload) {
        const std::string bytes = encodeSwayIpcMessage(type, payload);
        peer.socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        peer.socket->flush();
    }
    // Needs a subscribed peer, since events() is dereferenced without a check.
    void event(std::uint32_t type, const std::string& payload) { send(*events(), type, payload); }
    void letConfigGo() {
        // Cleared first, so that a later request is answered at once and not put in the queue.
        holdConfig = false;
        for (Peer* p : waitingForConfig_)
            answerConfig(*p);
        waitingForConfig_.clear();
    }
    // Every command on `peer` so far, one a line.
    static std::vector<std::string> split(const Peer& peer) {
        std::vector<std::string> out;
        for (const std::string& payload : peer.commands) {
            std::size_t start = 0;
            // Our commands hold no "; " but inside a quoted focus binding.
            while (start <= payload.size()) {
                std::size_t end = payload.find("; ", start);
                // Nine characters are the length of "; nop win". In "[con_id=7] focus; nop winhop
                // fn 41" the separator found is therefore passed over and the binding stays one
                // entry.
                while (end != std::string::npos && payload.compare(end, 9, "; nop win") == 0)
                    end = payload.find("; ", end + 2);
                // When no separator is left, end is npos and substr cuts the length down to the
                // rest of the payload.
                out.push_back(payload.substr(start, end - start));
                if (end == std::string::npos) break;
                start = end + 2;
            }
        }
        return out;
    }

    std::vector<std::unique_ptr<Peer>> peers;
    // Holds one Super chord, q, which the source has to leave alone. A test may add to it before a
    // reload.
    std::string config = "set $mod Mod4\nbindsym $mod+q kill\n";
    bool holdConfig = false;
    int configsAsked = 0;

private:
    void answerConfig(Peer& peer) {
        QJsonObject reply;
        reply["config"] = QString::fromStdString(config);
        send(peer, sway_ipc::GetConfig, json(reply));
    }
    void read(Peer& peer) {
        const QByteArray bytes = peer.socket->readAll();
        peer.decoder.feed(std::string_view(bytes.constData(), bytes.size()));
        // One read may bring several messages, or a part of one, so the loop runs until the
        // decoder has no whole message left.
        while (std::optional<SwayIpcMessage> m = peer.decoder.next()) {
            switch (m->type) {
                case sway_ipc::Subscribe:
                    peer.subscribed = true;
                    send(peer, m->type, R"({"success":true})");
                    break;
                case sway_ipc::GetVersion:
                    send(peer, m->type,
                         R"({"loaded_config_file_name":"/home/me/.config/sway/config"})");
                    break;
                case sway_ipc::GetConfig:
                    ++configsAsked;
                    // The request is counted before it is held back, so a test can see that it was
                    // asked while the answer is still owed.
                    if (holdConfig)
                        waitingForConfig_.push_back(&peer);
                    else
                        answerConfig(peer);
                    break;
                case sway_ipc::RunCommand:
                    peer.commands.push_back(m->payload);
                    send(peer, m->type, R"([{"success":true}])");
                    break;
                default:
                    // An unexpected request still gets an answer, so a client waiting for replies
                    // in order is not left hanging.
                    send(peer, m->type, R"({"success":false})");
                    break;
            }
        }
    }

    QTemporaryDir dir_;
    QString path_;
    QLocalServer server_;
    std::vector<Peer*> waitingForConfig_;
};

// Builds the event sway sends when a binding runs. The default keycode, 38, is the a key, and mods
// is the modifier state the event itself reports, apart from what the bars have said.
std::string bindingEvent(const std::string& command, std::vector<const char*> mods = {"Mod4"},
                         int keycode = 38) {
    QJsonObject binding;
    binding["command"] = QString::fromStdString(command);
    QJsonArray state;
    for (const char* m : mods)
        state.append(m);
    binding["event_state_mask"] = state;
    binding["input_code"] = keycode;
    // A default QJsonValue is null, so the symbol key is there but holds null.
    binding["symbol"] = QJsonValue();
    binding["input_type"] = "keyboard";
    QJsonObject event;
    event["change"] = "run";
    event["binding"] = binding;
    return json(event);
}

std::string barEvent(const std::string& id, bool visible) {
    QJsonObject event;
    event["id"] = QString::fromStdString(id);
    event["visible_by_modifier"] = visible;
    return json(event);
}

// Writes each flags change and key press as one line of text, so a test compares order and content
// in a single vector. Other event types pass through unrecorded. The source asks swallowsKeyDown
// which keys to bind, and the answer here leaves out key 51 in each mode.
class RecordingSink : public EventSink {
public:
    EventDisposition handleEvent(const Event& event) override {
        // Flags are printed in hex and key codes in decimal. The last number is the window sway
        // had already focused through the binding, or 0 when there was none.
        char line[96];
        if (event.type == EventType::FlagsChanged)
            std::snprintf(line, sizeof line, "flags %llx",
                          static_cast<unsigned long long>(event.flags));
        else if (event.type == EventType::KeyDown)
            std::snprintf(
                line, sizeof line, "key %lld %llx focused %lld",
                static_cast<long long>(event.keyCode), static_cast<unsigned long long>(event.flags),
                static_cast<long long>(source && source->focusedBySway() ? *source->focusedBySway()
                                                                         : 0));
        else
            return EventDisposition::Pass;
        got.emplace_back(line);
        return EventDisposition::Swallow;
    }
    bool swallowsKeyDown(std::uint64_t flags, std::int64_t keyCode) const override {
        return (flags & kFn) && keyCode != 51;  // Delete passes, in every mode here
    }
    std::vector<std::string> got;
    // Not owned, and set after the source is made, since the source in turn is given this sink.
    SwayEventSource* source = nullptr;
};

class SwayEventSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Sockets and timers need an application object. It is made once for the process, and argc
        // and argv are static because QCoreApplication keeps referring to them.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "winhop_sway_tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }

    void SetUp() override {
        log.level = HostLog::Level::Verbose;
        // The log goes to memory. The stream owns the growing buffer and updates logText and
        // logSize when it is flushed or closed.
        log.out = open_memstream(&logText, &logSize);
        source = std::make_unique<SwayEventSource>(commands, log, layout);
        sink.source = source.get();
        // Handlers are set before either connection opens, so a close or an event cannot arrive
        // with nobody to take it. Losing either connection ends in the same connectionLost call.
        commands.setClosedHandler([this](const std::string& why) { source->connectionLost(why); });
        events.setClosedHandler([this](const std::string& why) { source->connectionLost(why); });
        events.setEventHandler([this](std::uint32_t type, const std::string& payload) {
            // Workspace and window events are parsed here and handed over as values; bar and
            // binding events go to the source as raw payloads.
            if (type == sway_ipc::WorkspaceEvent) {
                if (auto e = parseSwayWorkspaceEvent(payload)) source->workspaceChanged(*e);
            } else if (type == sway_ipc::WindowEvent) {
                if (auto e = parseSwayWindowEvent(payload)) source->windowChanged(*e);
            } else {
                source->handleEvent(type, payload);
            }
        });
        commands.open(sway.path());
        events.open(sway.path());
        events.subscribe(SwayEventSource::subscriptions());
        ASSERT_TRUE(source->createEventTap(kTapEventMask, sink));
        source->enableEventTap(true);
        // Asks for fn together with each mix of shift, control and option.
        source->captureKeys({kFn, kFlagShift | kFlagControl | kFlagAlternate, true});
    }
    void TearDown() override {
        // The source goes first, as it was given the log. The stream is closed before the buffer
        // is freed, because closing may still write to it.
        source.reset();
        std::fclose(log.out);
        std::free(logText);
    }

    void startAndBind() {
        // Returns once bindings are recorded as installed and the newest command holds a bindsym,
        // so a test can count commands from there.
        source->start(sway.path(), {});
        ASSERT_TRUE(
            waitFor([&] { return !source->installed().empty() && lastCommandHas("bindsym"); }));
    }
    bool lastCommandHas(const std::string& text) {
        FakeSway::Peer* c = sway.commands();
        return c && !c->commands.empty() && c->commands.back().find(text) != std::string::npos;
    }
    std::string said() {
        // The flush brings logText and logSize up to date; before it they may describe an older
        // buffer.
        std::fflush(log.out);
        return std::string(logText, logSize);
    }
    std::size_t commandCount() { return sway.commands() ? sway.commands()->commands.size() : 0; }
    // Events written, then a sync through the event connection so they are in.
    void events_(const std::vector<std::pair<std::uint32_t, std::string>>& list) {
        for (const auto& [type, payload] : list)
            sway.event(type, payload);
        bool synced = false;
        // The reply comes on the same connection after the events, so once it is here they have
        // all been handled. Without this a test that expects no change could pass too early.
        events.send(sway_ipc::GetVersion, "", [&](const SwayIpcReply&) { synced = true; });
        ASSERT_TRUE(waitFor([&] { return synced; }));
    }

    // Declared before the source, as are the log, layout, clients and sink, so those the source
    // refers to outlive it even without the reset in TearDown.
    FakeSway sway;
    HostLog log;
    char* logText = nullptr;
    std::size_t logSize = 0;
    UsLayout layout;
    SwayIpcClient commands{"sway commands"};
    SwayIpcClient events{"sway events"};
    RecordingSink sink;
    std::unique_ptr<SwayEventSource> source;
};

// Nothing is bound before the person's configuration is known; then the
// bars, then every key but the configuration's chords and what the sink
// passes; and the configuration's chords are named.
TEST_F(SwayEventSourceTest, BindsOnlyOnceTheConfigurationIsKnown) {
    // Set before start, or the configuration might be answered before the checks on the empty
    // state below.
    sway.holdConfig = true;
    source->start(sway.path(), {});
    ASSERT_TRUE(waitFor([&] { return sway.configsAsked == 1; }));
    EXPECT_EQ(commandCount(), 0u);
    EXPECT_TRUE(source->installed().empty());
    sway.letConfigGo();
    // The bars and the bindings come in separate commands, so two must have arrived.
    ASSERT_TRUE(waitFor([&] { return commandCount() >= 2; }));
    const std::vector<std::string> sent = FakeSway::split(*sway.commands());
    const auto bar = std::find(sent.begin(), sent.end(), "bar winhop-fn modifier Mod4");
    const auto bind = std::find_if(
        sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("bindsym ", 0) == 0; });
    ASSERT_NE(bar, sent.end());
    ASSERT_NE(bind, sent.end());
    // Both iterators are into one list of the commands in the order received. The bars must exist
    // before a bound key can be pressed.
    EXPECT_LT(bar, bind);
    auto has = [&](const std::string& c) { return std::count(sent.begin(), sent.end(), c) > 0; };
    EXPECT_TRUE(has(R"(bindsym --to-code --no-repeat Mod4+a "nop winhop fn 41")"));
    // With four modifiers the mode name spells out each of them, and 5a is the hex of a capital Z.
    EXPECT_TRUE(has(
        R"(bindsym --to-code --no-repeat Mod4+Shift+Control+Mod1+z "nop winhop fn-shift-control-option 5a")"));
    // 51 is the hex of Q, the chord the configuration holds.
    EXPECT_FALSE(has(R"(bindsym --to-code --no-repeat Mod4+q "nop winhop fn 51")"));
    // The sink lets key 51, Delete, pass, so there is no binding for it.
    EXPECT_FALSE(source->installed().count("Mod4+BackSpace"));
    EXPECT_NE(said().find("1 Super chord is held by your sway configuration: Super+Q"),
              std::string::npos)
        << said();
    EXPECT_GT(source->guardPid(), 0);
}

// Bars and bindings in the order sway sent them; anything not ours, or not
// readable, changes nothing.
TEST_F(SwayEventSourceTest, ModifiersAndKeysInOrderAndOthersIgnored) {
    startAndBind();
    const std::size_t before = commandCount();
    events_({
        {sway_ipc::BarStateUpdateEvent, barEvent("winhop-fn", true)},
        {sway_ipc::BindingEvent, bindingEvent("nop winhop fn 41")},
        {sway_ipc::BarStateUpdateEvent, barEvent("bar-0", true)},  // the person's bar
        {sway_ipc::BarStateUpdateEvent, barEvent("winhop-fn-shift", true)},
        {sway_ipc::BindingEvent, bindingEvent("exec foot")},  // the person's binding
        {sway_ipc::BindingEvent, "{not json"},
        {sway_ipc::BindingEvent, std::string(4 << 20, '[')},  // huge, and no JSON
        {sway_ipc::BarStateUpdateEvent, R"({"id": 3})"},
        {sway_ipc::BindingEvent, bindingEvent("nop winhop fn-shift 41", {"Mod4", "Shift"})},
        {sway_ipc::BarStateUpdateEvent, barEvent("winhop-fn", false)},
        {sway_ipc::BarStateUpdateEvent, barEvent("winhop-fn-shift", false)},
    });
    // 800000 is fn alone and 820000 adds shift. Two bars go down at the end, but the flags are
    // told just once, and the events in between that are not ours leave no line.
    EXPECT_EQ(sink.got,
              (std::vector<std::string>{"flags 800000", "key 0 800000 focused 0", "flags 820000",
                                        "key 0 820000 focused 0", "flags 0"}));
    EXPECT_EQ(commandCount(), before);  // nothing to change
    EXPECT_EQ(source->waitCounts().awaitedWhileHandlingKey, 0u);
}

// While the pointer's position is needed and unknown, modifier changes and
// keys wait for it in order, and go once it comes; with it known they go at
// once; a position that never comes lets them go without it.
TEST_F(SwayEventSourceTest, KeysWaitForThePointerWhereItIsNeeded) {
    startAndBind();
    // The position is needed here when control is held, so fn alone is not delayed.
    source->setPointerNeed([](std::uint64_t flags) { return (flags & kFlagControl) != 0; });
    events_({
        {sway_ipc::BarStateUpdateEvent, barEvent("winhop-fn", true)},
        {sway_ipc::BarStateUpdateEvent, barEvent("winhop-fn-control", true)},
        {sway_ipc::BindingEvent, bindingEvent("nop winhop fn-control 41", {"Mod4", "Control"})},
    });
    // The change to fn-control waits as well as the key, or the key would be out of step with its
    // modifiers.
    EXPECT_EQ(sink.got, (std::vector<std::string>{"flags 800000"}));
    // The position releases both in the order they came.
    source->pointerMoved({10, 20}, 800);
    EXPECT_EQ(sink.got, (std::vector<std::string>{"flags 800000", "flags 840000",
                                                  "key 0 840000 focused 0"}));
    events_({{sway_ipc::BindingEvent, bindingEvent("nop winhop fn-control 41", {"Mod4", "Control"})}});
    // The position is known now, so the key went through at once as the fourth entry.
    EXPECT_EQ(sink.got.size(), 4u);

    source->forgetPointer();
    sink.got.clear();
    events_({{sway_ipc::BindingEvent, bindingEvent("nop winhop fn-control 41", {"Mod4", "Control"})}});
    // Nothing comes right after the event, and the wait that follows ends without a position ever
    // being given.
    EXPECT_TRUE(sink.got.empty());
    ASSERT_TRUE(waitFor([&] { return !sink.got.empty(); }));
    EXPECT_EQ(sink.got, (std::vector<std::string>{"key 0 840000 focused 0"}));
}

// A second keyboard's change made the bars say Super is up: the binding's
// own modifiers come first, and the key is not lost. A binding of ours that
// we do not hold (a winhop before us left it) is taken away.
TEST_F(SwayEventSourceTest, TheBindingsOwnModifiersWinAndStraysAreTakenAway) {
    startAndBind();
    // No bar event came first, so the flags line is made from the binding. The keycode is still
    // 38, the a key, but the label 42 is B and the key told is 11: the label decides, not the
    // keycode.
    events_({{sway_ipc::BindingEvent, bindingEvent("nop winhop fn 42")}});  // "B"
    EXPECT_EQ(sink.got, (std::vector<std::string>{"flags 800000", "key 11 800000 focused 0"}));
    const std::size_t before = commandCount();
    // ☺ on q, a chord we leave to the configuration.
    events_({{sway_ipc::BindingEvent, bindingEvent("nop winhop fn e298ba", {"Mod4"}, 24)}});
    ASSERT_TRUE(waitFor([&] { return commandCount() > before; }));
    // The chord to unbind is worked out from the event, Mod4 and keycode 24, since there is no
    // entry of our own for it.
    EXPECT_EQ(sway.commands()->commands.back(), "unbindsym --to-code Mod4+q");
    EXPECT_EQ(sink.got.size(), 2u);
}

// A first key's binding focuses; then its binding is plain until the
// modifiers change; a window closing takes its first key's focus away.
TEST_F(SwayEventSourceTest, FirstKeysFocusThenGoPlainUntilTheModifiersChange) {
    startAndBind();
    const std::string armed =
        R"(bindsym --to-code --no-repeat Mod4+a "[con_id=7] focus; nop winhop fn 41")";
    const std::string plain = R"(bindsym --to-code --no-repeat Mod4+a "nop winhop fn 41")";
    // Gives the labels A and B a window each, so pressing the key focuses it inside sway without a
    // round trip.
    source->preprogramFirstKeys({{u"A", 7}, {u"B", 9}});
    ASSERT_TRUE(waitFor([&] { return lastCommandHas("[con_id=7] focus"); }));
    EXPECT_NE(sway.commands()->commands.back().find(armed), std::string::npos);

    events_({{sway_ipc::BarStateUpdateEvent, barEvent("winhop-fn", true)},
             {sway_ipc::BindingEvent, bindingEvent("[con_id=7] focus; nop winhop fn 41")}});
    // The 7 comes out of the binding that ran, so the sink can tell that sway has done the
    // focusing already.
    EXPECT_EQ(sink.got.back(), "key 0 800000 focused 7");
    ASSERT_TRUE(waitFor([&] { return lastCommandHas(plain); })) << said();
    // B goes plain in the same command as A, though it was not pressed: the first key of the chord
    // has been used up.
    EXPECT_NE(sway.commands()->commands.back().find("Mod4+b \"nop winhop fn 42\""),
              std::string::npos);
    EXPECT_EQ(source->installed().at("Mod4+a").action.focus, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !source->disarmTimes().empty(); }));

    const std::size_t before = commandCount();
    events_({{sway_ipc::BindingEvent, bindingEvent("nop winhop fn 42")}});
    EXPECT_EQ(commandCount(), before);  // a later key changes nothing
    // Letting go of the modifiers arms the first keys again.
    events_({{sway_ipc::BarStateUpdateEvent, barEvent("winhop-fn", false)}});
    ASSERT_TRUE(waitFor([&] { return lastCommandHas(armed); }));

    // A close sway 1.7 sent (from the fixtures), of window 7.
    std::istringstream lines(testing::fixture("window_events.jsonl"));
    std::string close;
    // Reads on until the line with a close, and leaves it in the string; the empty body is
    // intended.
    while (std::getline(lines, close) && close.find(R"("change": "close")") == std::string::npos) {
    }
    const std::size_t id = close.find(R"("id": 16)");
    ASSERT_NE(id, std::string::npos);
    // Eight characters are the length of the text replaced, the key with its 16. Parsing the
    // result once checks that the edit left valid JSON.
    close.replace(id, 8, R"("id": 7)");
    std::string why;
    ASSERT_TRUE(parseSwayWindowEvent(close, &why)) << why;
    events_({{sway_ipc::WindowEvent, close}});
    ASSERT_TRUE(waitFor([&] { return lastCommandHas(plain); }));
    // Closing window 7 disarms A alone; B keeps its window 9.
    EXPECT_EQ(source->installed().at("Mod4+b").action.focus, WindowId{9});
}

TEST_F(SwayEventSourceTest, AReloadReadsTheConfigurationAndBindsAgain) {
    startAndBind();
    const std::size_t before = commandCount();
    // Changed before the reload event is sent, so the second request reads the new text.
    sway.config += "bindsym Mod4+a focus parent\n";
    events_({{sway_ipc::BarStateUpdateEvent, barEvent("winhop-fn", true)},
             {sway_ipc::WorkspaceEvent, R"({"change":"reload","current":null,"old":null})"}});
    EXPECT_EQ(sink.got.back(), "flags 0");  // the bars are gone with the reload
    // Counts on from before, as the bindsym of the first round would satisfy the other half alone.
    ASSERT_TRUE(waitFor([&] { return commandCount() >= before + 2 && lastCommandHas("bindsym"); }));
    EXPECT_EQ(sway.configsAsked, 2);
    // The chord belongs to the configuration now, so the source leaves it out.
    EXPECT_FALSE(source->installed().count("Mod4+a"));
    const std::vector<std::string> sent = FakeSway::split(*sway.commands());
    // The list holds the commands of both rounds, so the bar appears twice: once at the start and
    // once after the reload.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "bar winhop-fn modifier Mod4"), 2);
}

// The event connection gone: the keys sway would swallow reach nobody, so
// every binding is taken away on the command connection; said once.
TEST_F(SwayEventSourceTest, LosingTheEventsTakesTheBindingsAway) {
    startAndBind();
    // Taken now, because the list is emptied when the bindings go.
    const std::size_t bound = source->installed().size();
    sway.events()->socket->write("not i3-ipc at all");  // unframeable: the client hangs up
    sway.events()->socket->flush();
    ASSERT_TRUE(waitFor([&] { return source->lost() && lastCommandHas("unbindsym"); }));
    const std::vector<std::string> last = FakeSway::split(*sway.commands());
    EXPECT_EQ(std::count_if(last.begin(), last.end(),
                            [](const std::string& c) { return c.rfind("unbindsym", 0) == 0; }),
              static_cast<long>(bound));
    EXPECT_TRUE(source->installed().empty());
    // Losing the second connection as well calls connectionLost again, which must not log a second
    // time.
    sway.commands()->socket->disconnectFromServer();
    ASSERT_TRUE(waitFor([&] { return !commands.isOpen(); }));
    const std::string text = said();
    std::size_t told = 0;
    for (std::size_t at = text.find("lost sway's IPC"); at != std::string::npos;
         at = text.find("lost sway's IPC", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << text;
}

// The command connection gone: only the guard can still reach sway; it
// connects and sends the unbinds itself, twice, and ends.
TEST_F(SwayEventSourceTest, LosingTheCommandsFiresTheGuard) {
    startAndBind();
    // Noted before the connection goes, as the process is looked up by this number at the end.
    const pid_t guard = source->guardPid();
    ASSERT_GT(guard, 0);
    sway.commands()->socket->disconnectFromServer();
    // Each of its two passes on a connection of its own.
    ASSERT_TRUE(
        waitFor([&] { return sway.peers.size() == 4 && sway.peers[3]->commands.size() == 1; }));
    // Peers 0 and 1 are the fixture's own two connections, so 2 and 3 are the guard's two passes.
    const std::string& sent = sway.peers[2]->commands.at(0);
    EXPECT_NE(sent.find("unbindsym --to-code Mod4+a"), std::string::npos);
    EXPECT_NE(sent.find("bar winhop-fn mode invisible"), std::string::npos);
    EXPECT_EQ(sway.peers[3]->commands.front(), sent);
    // Signal 0 sends nothing and just asks whether the process exists. An ended child that has not
    // been waited for still counts, so failure means it was reaped too.
    EXPECT_TRUE(waitFor([&] { return ::kill(guard, 0) != 0; }));  // ended and reaped
}

// A guard someone killed is replaced, and the new one knows the bindings.
TEST_F(SwayEventSourceTest, AKilledGuardIsReplaced) {
    startAndBind();
    const pid_t first = source->guardPid();
    // SIGKILL cannot be caught, so the first guard ends without sending anything.
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    // Asks for a positive number too, so a moment without a guard does not pass for a new one.
    ASSERT_TRUE(waitFor([&] { return source->guardPid() > 0 && source->guardPid() != first; }));
    EXPECT_NE(said().find("starting another"), std::string::npos);
    // Losing the commands makes the new guard act, and its unbinds show that it was given the list
    // held by the first.
    sway.commands()->socket->disconnectFromServer();
    ASSERT_TRUE(waitFor([&] { return sway.peers.size() == 4 && !sway.peers[2]->commands.empty(); }));
    EXPECT_NE(sway.peers[2]->commands.front().find("unbindsym --to-code Mod4+a"), std::string::npos);
}

// At the end winhop takes everything away itself and the guard ends unheard.
TEST_F(SwayEventSourceTest, TheEndTakesEverythingAwayAndLeavesNoGuard) {
    startAndBind();
    const pid_t guard = source->guardPid();
    // Destroys the source while both connections stay open, since they belong to the fixture. The
    // reset in TearDown then finds nothing to do.
    source.reset();
    ASSERT_TRUE(waitFor([&] { return lastCommandHas("bar winhop-fn mode invisible"); }));
    EXPECT_TRUE(lastCommandHas("unbindsym --to-code Mod4+a"));
    // Checked without waiting, so the guard must be gone and reaped soon after the source.
    EXPECT_NE(::kill(guard, 0), 0);
    EXPECT_EQ(sway.peers.size(), 2u);  // the guard never connected
}

}  // namespace
}  // namespace winhop::linux_host
