#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/english_layout.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/sway/sway_binding_keeper.h"
#include "platform/linux/sway/sway_ipc_client.h"
#include "platform/linux/sway/sway_window_events.h"
#include "window_access/event_services.h"

namespace winhop::linux_host {

// The event tap of the sway host. sway takes every key before winhop could
// see it and cannot give one back, so winhop asks it in advance for exactly
// the keys the logic swallows:
//
// - Modifier changes come from hidden bars (SwayModifierBars): their
//   bar_state_update events become FlagsChanged events.
// - Keys come from bindings, `bindsym --to-code --no-repeat <chord> nop
//   winhop <role> <label>`, one for every labelled key under the type
//   modifier alone and with each combination of the set modifiers, but only
//   where the sink swallows the key and the person's configuration binds
//   nothing on the chord (sway would let ours replace theirs). A binding
//   event becomes a KeyDown event. Both kinds of event come on the event
//   connection in the order sway made them, and are handed to the sink in
//   that order.
// - The first key of a string can be pre-programmed with the window it
//   brings: its binding then has sway focus that window itself, which is as
//   fast as a binding of the person's own (preprogramFirstKeys).
// - The bindings are kept by SwayBindingKeeper on the command connection,
//   never awaited; a guard process (SwayBindingGuard) takes them away if
//   winhop dies.
//
// Bindings are not made --inhibited: an application that inhibits shortcuts
// (a remote desktop, a virtual machine) gets winhop's chords as it gets the
// person's own sway bindings. The bars still tell the modifiers then.
//
// The host owns both IPC connections and the subscription; it hands this
// the events below in the order the event connection brought them, and
// tells it when a connection closes.
class SwayEventSource : public EventServices {
public:
    SwayEventSource(SwayIpcClient& commands, const HostLog& log, EnglishLayout& layout);
    // Takes winhop's bindings and bars away, and ends the guard.
    ~SwayEventSource() override;
    SwayEventSource(const SwayEventSource&) = delete;
    SwayEventSource& operator=(const SwayEventSource&) = delete;

    // The events the event connection must subscribe to for this.
    static std::vector<std::string> subscriptions();

    // Starts the guard for sway's socket and reads the person's
    // configuration (GET_VERSION, GET_CONFIG on the command connection);
    // nothing is bound before the configuration is known. `includes` reads
    // the files it includes (the default reads them from disk).
    void start(const std::string& socketPath, SwayIncludeReader includes = readSwayIncludes);

    // binding, bar_state_update, input, shutdown and tick events; any other
    // type is ignored.
    void handleEvent(std::uint32_t type, const std::string& payload);
    // A reload (sway forgot every run-time binding and bar): made again.
    void workspaceChanged(const SwayWorkspaceEvent& event);
    // A closed window's first-key bindings go back to plain ones at once:
    // sway sends no binding event when a binding's focus finds no window,
    // so the key would be lost.
    void windowChanged(const SwayWindowEvent& event);
    // One of the host's connections closed: said once; winhop goes on
    // without keys, every binding it made taken away (by the guard if the
    // command connection is the one gone).
    void connectionLost(const std::string& reason);

    // For each key label, the window the logic brings when that key is the
    // first of a string. Those keys' bindings focus it before telling us,
    // until the first key of a string comes; then they are plain ones until
    // the modifiers change (a later key must never focus the first key's
    // window), and then pre-programmed again.
    void preprogramFirstKeys(const std::map<std::u16string, WindowId>& windowOfFirstKey);
    // The window sway focused for the key being delivered, if it did.
    std::optional<WindowId> focusedBySway() const { return focusedBySway_; }

    // Where the pointer is, from whoever finds out (sway's IPC has no cursor
    // position); delivered as a pointer move. `screenHeight` flips it.
    void pointerMoved(ScreenPoint at, double screenHeight);
    // The position is stale (whoever found it out stopped looking).
    void forgetPointer();
    // While `needed` says the modifiers held need the pointer's position and
    // it is not known, modifier changes and keys wait for it, in order, and
    // go to the sink once it comes (at most kPointerWait later, then
    // without it): a key typed before the position arrives is never lost.
    void setPointerNeed(std::function<bool(std::uint64_t flags)> needed) {
        pointerNeeded_ = std::move(needed);
    }
    static constexpr std::chrono::milliseconds kPointerWait{500};

    // Takes every binding and bar away now; nothing is bound again.
    void stop();

    // --- EventServices
    std::optional<ScreenPoint> pointerLocation() override { return pointer_; }
    std::optional<ScreenPoint> pointerUnflippedLocation() override;
    bool createEventTap(std::uint64_t eventMask, EventSink& sink) override;
    void enableEventTap(bool enable) override;
    void captureKeys(const KeyCapture& capture) override;

    // What is bound now, as sway was told (its replies are not awaited).
    const SwayBindingSet& installed() const { return keeper_.installed(); }
    const std::vector<std::string>& userChords() const { return keeper_.userChords(); }
    std::uint64_t flags() const { return delivered_; }
    bool configKnown() const { return keeper_.configKnown(); }
    bool lost() const { return lost_; }
    pid_t guardPid() const { return keeper_.guardPid(); }

    // Every wait, as XConnection counts them: nothing in the key path
    // waits on sway; the only wait is for the guard to end, at exit.
    struct WaitCounts {
        std::uint64_t awaited = 0;
        std::uint64_t awaitedWhileHandlingKey = 0;
        // Keys that came while a request of ours had no reply yet: never
        // waited for, told for the curious.
        std::uint64_t repliesPendingAtKeys = 0;
    };
    WaitCounts waitCounts() const;
    // From a first key's binding event to sway's reply to the commands that
    // made the bindings plain again: how long a second key could still have
    // found a pre-programmed binding. Every one measured.
    const std::vector<std::chrono::microseconds>& disarmTimes() const {
        return keeper_.disarmTimes();
    }

private:
    void takeKeys();
    void onBinding(const std::string& payload);
    void onBarState(const std::string& payload);
    void onInput(const std::string& payload);
    void deliverFlags(std::uint64_t flags);
    EventDisposition deliver(const Event& event);
    void deliverOrHold(const Event& event, std::optional<WindowId> focus);
    void deliverNow(const Event& event, std::optional<WindowId> focus);
    void releaseHeld();
    void countWaits();

    SwayIpcClient& commands_;
    const HostLog& log_;
    SwayBindingKeeper keeper_;
    EventSink* sink_ = nullptr;
    std::uint64_t mask_ = 0;
    bool enabled_ = false;
    std::optional<KeyCapture> capture_;
    std::uint64_t delivered_ = 0;
    std::optional<ScreenPoint> pointer_;
    std::function<bool(std::uint64_t flags)> pointerNeeded_;
    struct Held {
        Event event;
        std::optional<WindowId> focus;
    };
    std::vector<Held> held_;
    // Expires with this: a timer that fires later finds it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    double screenHeight_ = 0;
    std::optional<WindowId> focusedBySway_;
    bool lost_ = false;
    bool handlingKey_ = false;
    std::uint64_t waitsCounted_ = 0;
    WaitCounts counts_;
};

}  // namespace winhop::linux_host
