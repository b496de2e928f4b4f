#include "platform/linux/sway/sway_event_source.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/linux/common/held_chords.h"
#include "platform/linux/sway/sway_commands.h"
#include "platform/linux/sway/sway_events.h"
#include "platform/linux/sway/sway_json.h"
#include "platform/linux/sway/sway_key_roles.h"

namespace winhop::linux_host {
namespace {

std::uint64_t bitOf(EventType type) { return std::uint64_t{1} << static_cast<std::uint32_t>(type); }

std::string utf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

}  // namespace

SwayEventSource::SwayEventSource(SwayIpcClient& commands, const HostLog& log, EnglishLayout& layout)
    : commands_(commands), log_(log), layout_(layout) {
    keys_ = swayLabelledKeys(layout_, keysymNames_);
    for (const SwayLabelledKey& key : keys_)
        keyOfLabel_.emplace(key.label, key.virtualKey);
    guard_.setLostHandler([this] {
        log_.warn(
            "the guard that takes winhop's sway bindings away if it dies has ended; "
            "starting another");
        if (!stopped_ && !lost_ && SwayIpcClient::socketPathFromEnvironment())
            guard_.start(*SwayIpcClient::socketPathFromEnvironment());
        updateGuard(installed_);
    });
}

SwayEventSource::~SwayEventSource() { stop(); }

std::vector<std::string> SwayEventSource::subscriptions() {
    return {"binding", "bar_state_update", "input", "shutdown", "workspace", "window"};
}

void SwayEventSource::start(const std::string& socketPath, SwayIncludeReader includes) {
    includes_ = std::move(includes);
    std::string error;
    if (!guard_.start(socketPath, &error))
        log_.warn("no guard for winhop's sway bindings (" + error +
                  "): if winhop is killed, its Super chords stay taken until sway reloads");
    readConfig();
}

void SwayEventSource::readConfig() {
    // The main file's path first: the includes are read relative to it.
    const std::uint64_t asked = ++configAsked_;
    auto path = std::make_shared<std::string>();
    auto token = std::weak_ptr<int>(token_);
    commands_.send(sway_ipc::GetVersion, "", [path, token](const SwayIpcReply& reply) {
        if (token.expired() || !reply.ok) return;
        *path = swayLoadedConfigPath(reply.payload).value_or("");
    });
    commands_.send(sway_ipc::GetConfig, "", [this, path, token, asked](const SwayIpcReply& reply) {
        if (token.expired() || asked != configAsked_) return;
        std::string error = reply.error;
        std::optional<std::string> text;
        if (reply.ok) text = swayConfigText(reply.payload, &error);
        if (!text) {
            if (!lost_ && !stopped_)
                log_.warn("could not read sway's configuration (" + error +
                          "): winhop binds no keys, so as not to take one of yours");
            return;
        }
        // The included files' text too, for their `input *` settings
        // (GET_CONFIG has the main file's only).
        std::string allText = *text;
        SwayIncludeReader reader;
        if (includes_)
            reader = [this, &allText](const std::string& pattern, const std::string& directory) {
                std::vector<SwayIncludedFile> files = includes_(pattern, directory);
                for (const SwayIncludedFile& file : files)
                    allText += "\n" + file.text;
                return files;
            };
        config_ = parseSwayConfigBindings(*text, *path, reader);
        translation_.emplace(swayTranslationRules(allText, [](const char* name) {
            const char* value = std::getenv(name);
            return value ? std::optional<std::string>(value) : std::nullopt;
        }));
        if (!translation_->ready())
            log_.detail("no keymap for sway's --to-code layout: every key is bound by keysym");
        for (const std::string& problem : config_->problems)
            log_.detail("sway configuration: " + problem);
        log_.detail("sway configuration read: " + std::to_string(config_->bindings.size()) +
                    " bindings, " + std::to_string(config_->included.size()) + " included files");
        apply();
    });
}

bool SwayEventSource::wanted() const {
    return sink_ && enabled_ && (mask_ & bitOf(EventType::KeyDown)) && capture_ &&
           capture_->enabled && config_ && !stopped_ && !lost_ && commands_.isOpen();
}

void SwayEventSource::send(const std::vector<std::string>& commands, const char* what) {
    if (commands.empty() || !commands_.isOpen()) return;
    const std::string text = sway_command::join(commands);
    // A few commands are told whole (a first key's bindings), many counted.
    log_.detail(std::string("sway: ") + what + " " +
                (commands.size() <= 3 ? text : std::to_string(commands.size()) + " commands"));
    auto token = std::weak_ptr<int>(token_);
    commands_.send(sway_ipc::RunCommand, text, [this, token, what](const SwayIpcReply& reply) {
        if (token.expired() || !reply.ok) return;  // a closed connection is told elsewhere
        std::string error;
        const auto results = parseSwayCommandReply(reply.payload, &error);
        if (!results) {
            log_.warn(std::string("sway's answer to winhop's ") + what +
                      " is unreadable: " + error);
            return;
        }
        std::size_t failed = 0;
        std::string first;
        for (const SwayCommandResult& result : *results) {
            if (result.success) continue;
            if (failed++ == 0) first = result.error;
        }
        // Unbinding what a reload already took is no fault; anything else is.
        if (failed && std::string_view(what) != "unbind")
            log_.detail(std::string("sway refused ") + std::to_string(failed) + " of winhop's " +
                        what + " commands: " + first);
    });
}

void SwayEventSource::updateGuard(const SwayBindingSet& wanted) {
    // Everything that may be bound once sway has read what goes out now.
    std::set<std::string> chords;
    for (const auto& entry : installed_)
        chords.insert(entry.first);
    for (const auto& entry : wanted)
        chords.insert(entry.first);
    const bool bars = barsMade_ || !barsToRetire_.empty();
    if (guardTold_ && chords == guardChords_ && bars == guardBars_) return;
    guardTold_ = true;
    guardChords_ = chords;
    guardBars_ = bars;
    SwayBindingSet either = installed_;
    for (const auto& [text, binding] : wanted)
        either.insert_or_assign(text, binding);
    std::vector<std::string> commands = swayUnbindAll(either);
    if (bars) {
        const std::vector<std::string> retire = bars_.retireCommands();
        commands.insert(commands.end(), retire.begin(), retire.end());
    }
    guard_.setCommands(sway_command::join(commands));
}

void SwayEventSource::apply() {
    if (!wanted()) {
        removeAll();
        return;
    }
    std::vector<std::string> barCommands = std::move(barsToRetire_);
    barsToRetire_.clear();
    if (!barsMade_) {
        const std::vector<std::string> make = bars_.makeCommands();
        barCommands.insert(barCommands.end(), make.begin(), make.end());
    }

    SwayKeyPlanRequest request;
    request.typeModifier = bars_.typeModifier();
    request.setModifiers = bars_.setModifiers();
    EventSink* sink = sink_;
    request.swallows = [sink](std::uint64_t flags, std::int64_t key) {
        try {
            return sink->swallowsKeyDown(flags, key);
        } catch (...) {
            return false;  // a fault in the logic must not take keys away
        }
    };
    request.user = &*config_;
    if (translation_)
        request.translates = [this](const std::string& keysym) {
            return translation_->translates(keysym);
        };
    if (armed_) request.firstKeys = &firstKeys_;
    const SwayKeyPlan plan = planSwayKeys(keys_, request);
    tellUserChords(plan);

    std::vector<std::string> changes = swayBindingChanges(installed_, plan.bindings);
    barsMade_ = true;
    updateGuard(plan.bindings);
    send(barCommands, "bars");
    send(changes, "bind");
    installed_ = plan.bindings;
}

void SwayEventSource::removeAll() {
    std::vector<std::string> commands = swayUnbindAll(installed_);
    installed_.clear();
    if (barsMade_) {
        const std::vector<std::string> retire = bars_.retireCommands();
        commands.insert(commands.end(), retire.begin(), retire.end());
        barsMade_ = false;
    }
    commands.insert(commands.end(), barsToRetire_.begin(), barsToRetire_.end());
    barsToRetire_.clear();
    send(commands, "unbind");
    updateGuard({});
    bars_.hideAll();
    deliverFlags(0);
}

void SwayEventSource::tellUserChords(const SwayKeyPlan& plan) {
    if (plan.userChords == userChords_) return;
    userChords_ = plan.userChords;
    const std::string typeName = flagDisplayName(bars_.typeModifier());
    const std::string line =
        heldChordsLine(userChords_, typeName, "your sway configuration", log_.verbose());
    if (line.empty()) return;
    log_.note(line);
    for (const std::string& where : plan.userChordsWhere)
        log_.detail("  " + where);
}

void SwayEventSource::stop() {
    if (stopped_) return;
    // With the command connection gone (or never made), only the guard can
    // reach sway.
    const bool canSend = commands_.isOpen() && !lost_;
    sink_ = nullptr;  // the logic may be gone already: it is told nothing more
    removeAll();
    stopped_ = true;
    if (canSend)
        guard_.dismiss();
    else
        guard_.fire();
    counts_.awaited += guard_.waits();
}

void SwayEventSource::connectionLost(const std::string& reason) {
    if (lost_ || stopped_) return;
    // First, so that the other connection failing meanwhile (a write to a
    // sway that is gone) is not told again.
    lost_ = true;
    log_.warn("lost sway's IPC (" + reason + "): winhop takes no keys from now on");
    // The keys sway swallows would reach nobody: take the bindings away,
    // through the guard when the command connection is gone too.
    if (commands_.isOpen()) removeAll();
    if (commands_.isOpen()) {
        guard_.dismiss();
    } else {
        installed_.clear();
        guard_.fire();
    }
    counts_.awaited += guard_.waits();
    bars_.hideAll();
    deliverFlags(0);
}

std::optional<ScreenPoint> SwayEventSource::pointerUnflippedLocation() {
    if (!pointer_) return std::nullopt;
    return ScreenPoint{pointer_->x, screenHeight_ - pointer_->y};
}

bool SwayEventSource::createEventTap(std::uint64_t eventMask, EventSink& sink) {
    if (!commands_.isOpen()) return false;
    sink_ = &sink;
    mask_ = eventMask;
    return true;
}

void SwayEventSource::enableEventTap(bool enable) {
    if (!sink_ || enabled_ == enable) return;
    enabled_ = enable;
    apply();
}

void SwayEventSource::captureKeys(const KeyCapture& capture) {
    const bool sameBars = capture_ && capture_->typeModifier == capture.typeModifier &&
                          capture_->setModifiers == capture.setModifiers;
    capture_ = capture;
    if (!sameBars) {
        // sway keeps a bar until it reloads: the old ones are made
        // invisible, the new ones made.
        if (barsMade_) {
            const std::vector<std::string> retire = bars_.retireCommands();
            barsToRetire_.insert(barsToRetire_.end(), retire.begin(), retire.end());
        }
        barsMade_ = false;
        bars_.follow(capture.typeModifier, capture.setModifiers);
        if (bars_.typeModifier() == 0 && capture.typeModifier != 0)
            log_.warn("sway has no modifier for winhop's type modifier: no keys are taken");
        deliverFlags(bars_.flags());
    }
    apply();
}

void SwayEventSource::preprogramFirstKeys(
    const std::map<std::u16string, WindowId>& windowOfFirstKey) {
    std::map<std::string, WindowId> firstKeys;
    for (const auto& [label, window] : windowOfFirstKey)
        if (window != kNoWindow) firstKeys.emplace(utf8(label), window);
    if (firstKeys == firstKeys_) return;
    firstKeys_ = std::move(firstKeys);
    // Windows change often: only the first keys' bindings are sent again.
    if (armed_) arm(true);
}

void SwayEventSource::windowChanged(const SwayWindowEvent& event) {
    if (event.change != "close") return;
    const auto before = firstKeys_.size();
    std::erase_if(firstKeys_,
                  [&](const auto& entry) { return entry.second == event.container.id; });
    if (firstKeys_.size() != before && armed_) arm(true);
}

void SwayEventSource::workspaceChanged(const SwayWorkspaceEvent& event) {
    if (event.change != "reload" || stopped_ || lost_) return;
    // A reload drops every run-time binding and bar, and may bring another
    // configuration: what the person binds is read again before we bind.
    log_.detail("sway reloaded: winhop's bindings and bars are made again");
    installed_.clear();
    barsMade_ = false;
    barsToRetire_.clear();
    bars_.hideAll();
    deliverFlags(0);
    config_.reset();
    updateGuard({});
    readConfig();
}

void SwayEventSource::pointerMoved(ScreenPoint at, double screenHeight) {
    pointer_ = at;
    screenHeight_ = screenHeight;
    deliver({EventType::MouseMoved, delivered_, 0});
}

void SwayEventSource::handleEvent(std::uint32_t type, const std::string& payload) {
    switch (type) {
        case sway_ipc::BindingEvent:
            return onBinding(payload);
        case sway_ipc::BarStateUpdateEvent:
            return onBarState(payload);
        case sway_ipc::InputEvent:
            return onInput(payload);
        case sway_ipc::ShutdownEvent:
            if (parseSwayShutdownEvent(payload).value_or("") == "exit")
                log_.detail("sway is exiting");
            return;
        default:
            return;
    }
}

void SwayEventSource::onBarState(const std::string& payload) {
    std::string error;
    const auto event = parseSwayBarStateEvent(payload, &error);
    if (!event) {
        log_.detail("an unreadable bar_state_update event: " + error);
        return;
    }
    if (!bars_.apply(*event)) return;  // the person's own bar
    deliverFlags(bars_.flags());
}

void SwayEventSource::deliverFlags(std::uint64_t flags) {
    if (flags == delivered_) return;
    delivered_ = flags;
    deliver({EventType::FlagsChanged, flags, 0});
    // A change of the modifiers ends the string being typed (the logic
    // commits it): the next key is a first key again.
    if (!armed_ && keySinceArmed_) {
        keySinceArmed_ = false;
        arm(true);
    }
}

void SwayEventSource::onBinding(const std::string& payload) {
    std::string error;
    const auto event = parseSwayBindingEvent(payload, &error);
    if (!event) {
        log_.detail("an unreadable binding event: " + error);
        return;
    }
    if (event->change != "run" || event->inputType != "keyboard") return;
    const auto action = sway_command::decodeBinding(event->command);
    if (!action) return;  // the person's own binding
    const auto flags = flagsForRole(action->role);
    const auto key = keyOfLabel_.find(action->label);
    const bool ours = flags && key != keyOfLabel_.end() &&
                      std::any_of(installed_.begin(), installed_.end(), [&](const auto& entry) {
                          return entry.second.action.role == action->role &&
                                 entry.second.action.label == action->label;
                      });
    if (!ours) {
        // Left by a winhop that could not take it away, or by one we took
        // away already and sway ran meanwhile: the key is swallowed either
        // way; take it away unless it is one of ours.
        if (!flags || key == keyOfLabel_.end()) {
            log_.detail("a winhop binding winhop does not know: " + event->command);
            unbindStray(event->modifiers, event->inputCode);
            return;
        }
        log_.detail("a key from a binding no longer made: " + event->command);
        if (!wanted()) unbindStray(event->modifiers, event->inputCode);
        if (!wanted()) return;
    }

    // The bars tell the state of the keyboard that changed last; the
    // binding, that of the keyboard the key was typed on. The key goes with
    // its own, told first if the bars said otherwise (a second keyboard).
    if (*flags != delivered_) deliverFlags(*flags);

    if (armed_ && !firstKeys_.empty()) {
        // The first key of a string: from now on until the modifiers change,
        // plain bindings, sent before the key is handled so that the next
        // key finds them as soon as it can.
        const auto start = std::chrono::steady_clock::now();
        if (arm(false)) {
            auto token = std::weak_ptr<int>(token_);
            commands_.send(sway_ipc::Sync, "", [this, token, start](const SwayIpcReply&) {
                if (token.expired()) return;
                disarmTimes_.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - start));
            });
        }
    }
    keySinceArmed_ = true;

    counts_.repliesPendingAtKeys += commands_.awaited() ? 1 : 0;
    focusedBySway_ = action->focus;
    handlingKey_ = true;
    deliver({EventType::KeyDown, *flags, key->second});
    handlingKey_ = false;
    focusedBySway_.reset();
}

bool SwayEventSource::arm(bool armed) {
    armed_ = armed;
    if (!wanted()) return false;
    // Only the first keys' bindings change, chord for chord: nothing is
    // planned anew, and the guard's commands stay as they are.
    std::vector<std::string> commands;
    for (auto& [text, binding] : installed_) {
        if (binding.flags != bars_.typeModifier()) continue;
        std::optional<WindowId> focus;
        if (armed) {
            const auto target = firstKeys_.find(binding.action.label);
            if (target != firstKeys_.end()) focus = target->second;
        }
        if (binding.action.focus == focus) continue;
        binding.action.focus = focus;
        if (auto command = sway_command::bind(binding.chord, binding.action))
            commands.push_back(std::move(*command));
    }
    send(commands, armed ? "arm" : "disarm");
    return !commands.empty();
}

void SwayEventSource::unbindStray(std::uint32_t modifiers, std::uint32_t keycode) {
    const auto keysym = keysymNames_.name(keycode);
    if (!keysym) return;
    const bool placed = !translation_ || translation_->translates(*keysym);
    const SwayChord chord =
        placed ? keysymChord(modifiers, *keysym) : keycodeChord(modifiers, keycode);
    if (installed_.count(chord.text())) return;
    if (auto command = sway_command::unbind(chord)) send({*command}, "unbind");
}

void SwayEventSource::onInput(const std::string& payload) {
    const auto event = sway_json::parseObject(payload);
    if (!event) return;
    const std::string change = sway_json::string(*event, "change").value_or("");
    if (change != "xkb_layout" && change != "xkb_keymap") return;
    if (!wanted()) return;
    // Made again whole, each binding replacing itself, so no key goes
    // unbound meanwhile: sway 1.7 keeps a --to-code binding on the key the
    // layout it loaded gave it, but a later one may place it anew.
    log_.detail("sway's keyboard layout changed (" + change +
                "): winhop's bindings are sent again");
    installed_.clear();
    apply();
}

EventDisposition SwayEventSource::deliver(const Event& event) {
    if (!enabled_ || !sink_ || !(mask_ & bitOf(event.type))) return EventDisposition::Pass;
    try {
        return sink_->handleEvent(event);
    } catch (...) {
        // The logic reports nothing; a fault in it must not stop the desktop.
        return EventDisposition::Pass;
    }
}

SwayEventSource::WaitCounts SwayEventSource::waitCounts() const { return counts_; }

}  // namespace winhop::linux_host
