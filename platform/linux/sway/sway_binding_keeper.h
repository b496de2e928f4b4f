#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "keyboard/english_layout.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/sway/sway_binding_guard.h"
#include "platform/linux/sway/sway_config_bindings.h"
#include "platform/linux/sway/sway_ipc_client.h"
#include "platform/linux/sway/sway_key_plan.h"
#include "platform/linux/sway/sway_keysym_translation.h"
#include "platform/linux/sway/sway_modifier_bars.h"
#include "platform/linux/sway/us_keysym_names.h"

namespace winhop::linux_host {

// What winhop has bound in sway, kept in step with what it wants: the
// person's configuration read first (nothing is bound before it is known),
// the hidden bars for the modifiers, a binding for every labelled key the
// logic swallows on a chord the configuration leaves free, the first keys
// pre-programmed with their windows or plain, and the guard told what to
// take away should winhop die. Everything goes out on the command
// connection and is never waited for: a reply only tells a failure.
class SwayBindingKeeper {
public:
    using Swallows = std::function<bool(std::uint64_t flags, std::int64_t virtualKey)>;

    SwayBindingKeeper(SwayIpcClient& commands, const HostLog& log, EnglishLayout& layout);
    // stop().
    ~SwayBindingKeeper();
    SwayBindingKeeper(const SwayBindingKeeper&) = delete;
    SwayBindingKeeper& operator=(const SwayBindingKeeper&) = delete;

    // Starts the guard and reads the configuration.
    void start(const std::string& socketPath, SwayIncludeReader includes);
    // The type and set modifiers to watch (bars) and bind with.
    void follow(std::uint64_t typeModifier, std::uint64_t setModifiers);
    // Whether keys are taken at all, and which the logic swallows: asked
    // again each time the bindings are planned.
    void take(bool taking, Swallows swallows);
    // By UTF-8 label, the window each first key brings.
    void preprogramFirstKeys(std::map<std::string, WindowId> firstKeys);
    void windowClosed(WindowId window);
    // sway forgot every run-time binding and bar, and may have another
    // configuration: read again, then made again.
    void reloaded();
    // The keyboard layout changed: every binding sent again, each replacing
    // itself, so no key goes unbound meanwhile.
    void layoutChanged();

    // A key of ours came: the first of a string makes the first keys plain.
    void keyTyped();
    // The modifiers changed: the logic ended the string, so after a key the
    // first keys are pre-programmed again.
    void modifiersChanged();
    // A binding of winhop's form that is not ours (a winhop before us left
    // it): taken away, unless we bind the chord ourselves.
    void unbindStray(std::uint32_t modifiers, std::uint32_t keycode);

    // Every binding and bar taken away, by the guard if the command
    // connection is gone; nothing is bound again.
    void stop();
    bool stopped() const { return stopped_; }

    // --- What the event source reads.
    SwayModifierBars& bars() { return bars_; }
    std::optional<std::int64_t> virtualKeyOf(const std::string& label) const;
    bool binds(const std::string& role, const std::string& label) const;
    bool taking() const;
    const SwayBindingSet& installed() const { return installed_; }
    const std::vector<std::string>& userChords() const { return userChords_; }
    bool configKnown() const { return config_.has_value(); }
    pid_t guardPid() const { return guard_.pid(); }
    std::uint64_t waits() const { return guard_.waits() + exitWaits_; }
    const std::vector<std::chrono::microseconds>& disarmTimes() const { return disarmTimes_; }

private:
    void readConfig();
    void configRead(const std::string& text, const std::string& path);
    void apply();
    void removeAll();
    bool arm(bool armed);
    void send(const std::vector<std::string>& commands, const char* what);
    void updateGuard(const SwayBindingSet& wanted);
    void tellUserChords(const SwayKeyPlan& plan);

    SwayIpcClient& commands_;
    const HostLog& log_;
    UsKeysymNames keysymNames_;
    std::vector<SwayLabelledKey> keys_;
    std::map<std::string, std::int64_t> keyOfLabel_;
    SwayIncludeReader includes_;
    std::string socketPath_;
    SwayBindingGuard guard_;
    bool guardTold_ = false;
    bool guardBars_ = false;
    std::set<std::string> guardChords_;  // what the guard would unbind

    bool taking_ = false;
    Swallows swallows_;
    std::optional<SwayConfigBindings> config_;
    std::optional<SwayKeysymTranslation> translation_;  // from the same configuration
    std::uint64_t configAsked_ = 0;  // a newer request makes an older reply stale
    SwayModifierBars bars_;
    std::vector<std::string> barsToRetire_;
    bool barsMade_ = false;
    SwayBindingSet installed_;
    std::vector<std::string> userChords_;
    std::map<std::string, WindowId> firstKeys_;
    bool armed_ = true;
    bool keySinceArmed_ = false;
    std::vector<std::chrono::microseconds> disarmTimes_;
    bool stopped_ = false;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);  // expires with this
    std::uint64_t exitWaits_ = 0;  // for the unbinds' replies, at exit
};

}  // namespace winhop::linux_host
