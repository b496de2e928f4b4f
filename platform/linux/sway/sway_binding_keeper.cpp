/*
 * Keeps sway's run-time bindings and bars in step with what winhop wants to take. Reading the
 * configuration, a change of modifiers and a change of what is swallowed all end in apply(), which
 * plans the whole set anew and sends the difference from installed_, or removes everything when
 * taking() is false. Between plans, arm() alone rewrites the focus of single bindings. installed_
 * is the record the other methods work from, and the guard process is told the matching unbind
 * commands whenever the chords change. Replies come back through callbacks that hold a weak token,
 * so one arriving after destruction does nothing.
 */
#include "platform/linux/sway/sway_binding_keeper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>

#include "platform/linux/common/held_chords.h"
#include "platform/linux/sway/sway_commands.h"
#include "platform/linux/sway/sway_events.h"
#include "platform/linux/sway/sway_key_roles.h"

namespace winhop::linux_host {

SwayBindingKeeper::SwayBindingKeeper(SwayIpcClient& commands, const HostLog& log,
                                     EnglishLayout& layout)
    : commands_(commands), log_(log) {
    keys_ = swayLabelledKeys(layout, keysymNames_);
    for (const SwayLabelledKey& key : keys_)
        keyOfLabel_.emplace(key.label, key.virtualKey);
    guard_.setLostHandler([this] {
        log_.warn(
            "the guard that takes winhop's sway bindings away if it dies has ended; "
            "starting another");
        if (stopped_ || !guard_.start(socketPath_)) return;
        // A new guard process holds no commands yet. Clearing guardTold_ gets updateGuard() past
        // its nothing-changed return, so the chords bound now are told again.
        guardTold_ = false;
        updateGuard(installed_);
    });
}

SwayBindingKeeper::~SwayBindingKeeper() { stop(); }

void SwayBindingKeeper::start(const std::string& socketPath, SwayIncludeReader includes) {
    includes_ = std::move(includes);
    socketPath_ = socketPath;
    std::string error;
    // A guard that cannot be made does not stop the rest: setCommands() returns at once when none
    // is running, and the bindings are made all the same.
    if (!guard_.start(socketPath, &error))
        log_.warn("no guard for winhop's sway bindings (" + error +
                  "): if winhop is killed, its Super chords stay taken until sway reloads");
    readConfig();
}

void SwayBindingKeeper::readConfig() {
    // The main file's path first: the includes are read relative to it.
    const std::uint64_t asked = ++configAsked_;
    // Shared by both callbacks: the version's reply fills it and the configuration's reply reads
    // it, so the replies must be handled in the order asked. It stays empty if the first request
    // fails.
    auto path = std::make_shared<std::string>();
    auto token = std::weak_ptr<int>(token_);
    commands_.send(sway_ipc::GetVersion, "", [path, token](const SwayIpcReply& reply) {
        if (token.expired() || !reply.ok) return;
        *path = swayLoadedConfigPath(reply.payload).value_or("");
    });
    commands_.send(sway_ipc::GetConfig, "", [this, path, token, asked](const SwayIpcReply& reply) {
        if (token.expired() || asked != configAsked_ || stopped_) return;
        std::string error = reply.error;
        std::optional<std::string> text;
        if (reply.ok) text = swayConfigText(reply.payload, &error);
        // Without a text config_ stays unset (reloaded() clears it too), so taking() is false and
        // nothing gets bound.
        if (!text) {
            if (reply.ok)
                log_.warn("could not read sway's configuration (" + error +
                          "): winhop binds no keys, so as not to take one of yours");
            return;
        }
        configRead(*text, *path);
    });
}

void SwayBindingKeeper::configRead(const std::string& text, const std::string& path) {
    // The included files' text too, for their `input *` settings (GET_CONFIG
    // has the main file's only).
    std::string allText = text;
    SwayIncludeReader reader;
    if (includes_)
        reader = [this, &allText](const std::string& pattern, const std::string& directory) {
            std::vector<SwayIncludedFile> files = includes_(pattern, directory);
            for (const SwayIncludedFile& file : files)
                allText += "\n" + file.text;
            return files;
        };
    // Parsing has to come before the translation rules: it is the parser that calls the reader,
    // and only through those calls does allText gain the included files.
    config_ = parseSwayConfigBindings(text, path, reader);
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
}

// The one gate for binding keys. config_ is part of it because the user's own chords must be known
// before any key is taken; a type modifier of 0 means sway has none to bind with. When it is
// false, apply() removes everything and arm() merely records its flag.
bool SwayBindingKeeper::taking() const {
    return taking_ && config_ && bars_.typeModifier() && !stopped_ && commands_.isOpen();
}

std::optional<std::int64_t> SwayBindingKeeper::virtualKeyOf(const std::string& label) const {
    const auto key = keyOfLabel_.find(label);
    if (key == keyOfLabel_.end()) return std::nullopt;
    return key->second;
}

// Answers from what was sent, not from what sway confirmed: a refused command is logged in send()
// but its entry stays in installed_.
bool SwayBindingKeeper::binds(const std::string& role, const std::string& label) const {
    return std::any_of(installed_.begin(), installed_.end(), [&](const auto& entry) {
        return entry.second.action.role == role && entry.second.action.label == label;
    });
}

void SwayBindingKeeper::follow(std::uint64_t typeModifier, std::uint64_t setModifiers) {
    // sway keeps a bar until it reloads: the old ones are made invisible,
    // the new ones made.
    if (barsMade_) {
        // Collected before bars_.follow() takes the new modifiers, while bars_ still has those of
        // the old bars. The apply() at the end of this call sends them, or removeAll() does.
        const std::vector<std::string> retire = bars_.retireCommands();
        barsToRetire_.insert(barsToRetire_.end(), retire.begin(), retire.end());
    }
    barsMade_ = false;
    bars_.follow(typeModifier, setModifiers);
    if (bars_.typeModifier() == 0 && typeModifier != 0)
        log_.warn("sway has no modifier for winhop's type modifier: no keys are taken");
    apply();
}

void SwayBindingKeeper::take(bool taking, Swallows swallows) {
    taking_ = taking;
    swallows_ = std::move(swallows);
    apply();
}

// Joins the commands into one RUN_COMMAND, whose single reply lists the results. The callback
// keeps the pointer `what` beyond this call, so pass a string literal; the exact word "unbind"
// also silences refusals below.
void SwayBindingKeeper::send(const std::vector<std::string>& commands, const char* what) {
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
            // The postfix test holds for the first failure only: with results success, error A,
            // error B, `failed` ends at 2 and `first` at A.
            if (failed++ == 0) first = result.error;
        }
        // Unbinding what a reload already took is no fault; anything else is.
        if (failed && std::string_view(what) != "unbind")
            log_.detail(std::string("sway refused ") + std::to_string(failed) + " of winhop's " +
                        what + " commands: " + first);
    });
}

// The guard gets the union of old and new chords, because winhop may die before or after sway
// reads the change. With A and B installed and B and C wanted, it is told to unbind A, B and C; A
// drops out at the next call, once installed_ is B and C.
void SwayBindingKeeper::updateGuard(const SwayBindingSet& wanted) {
    // Everything that may be bound once sway has read what goes out now.
    std::set<std::string> chords;
    for (const auto& entry : installed_)
        chords.insert(entry.first);
    for (const auto& entry : wanted)
        chords.insert(entry.first);
    const bool bars = barsMade_ || !barsToRetire_.empty();
    // Chords are compared by their text alone, so a binding that differs only in its action does
    // not cause another write to the guard.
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

void SwayBindingKeeper::apply() {
    if (!taking()) {
        removeAll();
        return;
    }
    std::vector<std::string> barCommands = std::move(barsToRetire_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    barsToRetire_.clear();
    if (!barsMade_) {
        const std::vector<std::string> make = bars_.makeCommands();
        barCommands.insert(barCommands.end(), make.begin(), make.end());
    }

    SwayKeyPlanRequest request;
    request.typeModifier = bars_.typeModifier();
    request.setModifiers = bars_.setModifiers();
    request.swallows = [this](std::uint64_t flags, std::int64_t key) {
        try {
            return swallows_ && swallows_(flags, key);
        } catch (...) {
            return false;  // a fault in the logic must not take keys away
        }
    };
    // taking() has already checked that config_ is set. The request only points into members and
    // is used for this one planning call.
    request.user = &*config_;
    if (translation_)
        request.translates = [this](const std::string& keysym) {
            return translation_->translates(keysym);
        };
    // While disarmed the plan gets no first keys; otherwise a new plan in the middle of a string
    // would bring back the focusing bindings that keyTyped() had just replaced.
    if (armed_) request.firstKeys = &firstKeys_;
    const SwayKeyPlan plan = planSwayKeys(keys_, request);
    tellUserChords(plan);

    std::vector<std::string> changes = swayBindingChanges(installed_, plan.bindings);
    // Set before updateGuard(), which reads it to include the bars about to be made. The guard is
    // told before anything goes to sway, so new chords do not exist there without a way to remove
    // them. installed_ changes last, since both the difference and the union need the old set.
    barsMade_ = true;
    updateGuard(plan.bindings);
    send(barCommands, "bars");
    send(changes, "bind");
    installed_ = plan.bindings;
}

void SwayBindingKeeper::removeAll() {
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
    // The reverse of the order in apply(): the unbinds go out first, then the guard's list is
    // emptied. installed_ and the bar state must be cleared by now, or updateGuard() would put the
    // old chords back in.
    updateGuard({});
    bars_.hideAll();
}

void SwayBindingKeeper::tellUserChords(const SwayKeyPlan& plan) {
    // Runs with each plan, so the last set told is remembered to keep the same line from being
    // repeated.
    if (plan.userChords == userChords_) return;
    userChords_ = plan.userChords;
    const std::string typeName = flagDisplayName(bars_.typeModifier());
    constexpr std::size_t kUserChordsShown = 8;
    const std::string line =
        heldChordsLine(userChords_, typeName, "your sway configuration",
                       log_.verbose() ? userChords_.size() : kUserChordsShown);
    if (line.empty()) return;
    log_.note(line);
    for (const std::string& where : plan.userChordsWhere)
        log_.detail("  " + where);
}

void SwayBindingKeeper::stop() {
    if (stopped_) return;
    if (commands_.isOpen()) removeAll();
    // Set before events are processed below: a configuration reply or reload handled there would
    // otherwise get as far as apply() and bind the keys again.
    stopped_ = true;
    // sway drops a client whose socket has hung up before reading what it
    // sent last, so the unbinds are waited for (at exit, never on the key
    // path; a second at most). Without the command connection (or when
    // writing to it just failed) only the guard can reach sway.
    QElapsedTimer waited;
    waited.start();
    if (commands_.isOpen() && commands_.awaited() > 0) ++exitWaits_;
    while (commands_.isOpen() && commands_.awaited() > 0 && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    if (commands_.isOpen()) {
        guard_.dismiss();
    } else {
        // Nothing can be sent from here any more, so the record is just dropped and the guard
        // sends the last commands it was given.
        installed_.clear();
        guard_.fire();
    }
    bars_.hideAll();
}

void SwayBindingKeeper::preprogramFirstKeys(std::map<std::string, WindowId> firstKeys) {
    // Labels without a window are dropped before comparing, so a map that differs only in such
    // entries counts as unchanged. When not armed the new map is just stored for the next
    // arm(true).
    std::erase_if(firstKeys, [](const auto& entry) { return entry.second == kNoWindow; });
    if (firstKeys == firstKeys_) return;
    firstKeys_ = std::move(firstKeys);
    // Windows change often: only the first keys' bindings are sent again.
    if (armed_) arm(true);
}

void SwayBindingKeeper::windowClosed(WindowId window) {
    // A binding whose focus finds no window sends no binding event: the key
    // would be lost.
    const auto before = firstKeys_.size();
    std::erase_if(firstKeys_, [&](const auto& entry) { return entry.second == window; });
    // The erased labels no longer have a target, so arm(true) sends them as plain bindings without
    // a focus.
    if (firstKeys_.size() != before && armed_) arm(true);
}

void SwayBindingKeeper::reloaded() {
    if (stopped_) return;
    log_.detail("sway reloaded: winhop's bindings and bars are made again");
    // The old bindings and bars are forgotten rather than unbound, as the reload took them. With
    // config_ reset, taking() stays false until readConfig() has its answer, so no key is bound by
    // the outdated configuration.
    installed_.clear();
    barsMade_ = false;
    barsToRetire_.clear();
    bars_.hideAll();
    config_.reset();
    updateGuard({});
    readConfig();
}

void SwayBindingKeeper::layoutChanged() {
    if (!taking()) return;
    // sway 1.7 keeps a --to-code binding on the key the layout it loaded
    // gave it, but a later one may place it anew.
    log_.detail("sway's keyboard layout changed: winhop's bindings are sent again");
    // With nothing recorded as installed, the comparison in apply() treats every planned binding
    // as new.
    installed_.clear();
    apply();
}

void SwayBindingKeeper::keyTyped() {
    if (armed_ && !firstKeys_.empty()) {
        // The first key of a string: plain bindings until the modifiers
        // change, sent before the key is handled so that the next key finds
        // them as soon as it can.
        const auto start = std::chrono::steady_clock::now();
        // True only if some binding really changed. The Sync request goes out behind those
        // commands on the same connection, so its answer marks the end of the time measured.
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
}

// Arms again at the first modifier change after a key. For example, a first key disarms, a second
// changes nothing, releasing the modifier arms, and pressing it again returns here at once because
// armed_ is set.
void SwayBindingKeeper::modifiersChanged() {
    if (armed_ || !keySinceArmed_) return;
    keySinceArmed_ = false;
    arm(true);
}

bool SwayBindingKeeper::arm(bool armed) {
    // Recorded even when no keys are taken, so that the next apply() plans for the right state.
    armed_ = armed;
    if (!taking()) return false;
    // Only the first keys' bindings change, chord for chord: nothing is
    // planned anew, and the guard's commands stay as they are.
    std::vector<std::string> commands;
    for (auto& [text, binding] : installed_) {
        // First keys exist only on the type modifier alone; chords with further modifiers keep
        // their action.
        if (binding.flags != bars_.typeModifier()) continue;
        std::optional<WindowId> focus;
        if (armed) {
            const auto target = firstKeys_.find(binding.action.label);
            if (target != firstKeys_.end()) focus = target->second;
        }
        if (binding.action.focus == focus) continue;
        // Written back into installed_ so that later comparisons see what was sent. With label a
        // aimed at window 5, the first arm(true) sends one bind for it; a second finds the focus
        // equal, sends nothing and returns false.
        binding.action.focus = focus;
        if (auto command = sway_command::bind(binding.chord, binding.action))
            commands.push_back(std::move(*command));
    }
    send(commands, armed ? "arm" : "disarm");
    return !commands.empty();
}

// Removes a chord that is not in winhop's record. It is named by keysym if the key can be placed
// or there are no rules to ask, else by keycode. A keycode without a keysym name is ignored, and a
// chord found in installed_ is left bound.
void SwayBindingKeeper::unbindStray(std::uint32_t modifiers, std::uint32_t keycode) {
    const auto keysym = keysymNames_.name(keycode);
    if (!keysym) return;
    const bool placed = !translation_ || translation_->translates(*keysym);
    const SwayChord chord =
        placed ? keysymChord(modifiers, *keysym) : keycodeChord(modifiers, keycode);
    if (installed_.count(chord.text())) return;
    if (auto command = sway_command::unbind(chord)) send({*command}, "unbind");
}

}  // namespace winhop::linux_host
