/*
 * Turns a wanted set of chords into kglobalaccel requests over the session bus and passes the
 * presses that come back to one handler. start() must succeed first; take() then compares the
 * wanted set with installed_ and sends only the differences. Answers reach answered(), which drops
 * refused chords from installed_ into refused_, and when pending_ is back at zero the refusals may
 * be told. pressed() looks chords up in installed_, so that map decides which presses count.
 * stop() ends it for good: stopped_ is never cleared, and take() and pressed() do nothing from
 * then on.
 */
#include "platform/linux/kwin/kwin_global_shortcuts.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <algorithm>

#include "platform/linux/common/held_chords.h"

namespace winhop::linux_host {
namespace {

const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponent = QStringLiteral("winhop");
// Ends in the component's name, so it has to change together with kComponent.
const QString kComponentPath = QStringLiteral("/component/winhop");
// setShortcut's flags: SetPresent (the action is there to be pressed) and
// NoAutoloading (the key given, not one saved by an earlier run).
constexpr uint kSetPresentNoAutoloading = 2 | 4;
// Caps the refused chords named in the warning; a verbose log names every one.
constexpr std::size_t kNamesShown = 40;

// The order is kglobalaccel's: component and action as unique names, then the same two as shown to
// a person. Only the unique pair identifies the action later, in unregister and in the press
// signal.
QStringList actionId(const KWinChord& chord) {
    return {kComponent, QString::fromStdString(chord.action), QStringLiteral("winhop"),
            QString::fromStdString("winhop: " + chord.display)};
}

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

}  // namespace

KWinGlobalShortcuts::KWinGlobalShortcuts(QDBusConnection bus, const HostLog& log)
    : bus_(std::move(bus)), log_(log) {}

KWinGlobalShortcuts::~KWinGlobalShortcuts() { stop(); }

bool KWinGlobalShortcuts::start() {
    if (!bus_.isConnected()) {
        log_.warn("no session bus: winhop cannot take its chords from KWin's kglobalaccel");
        return false;
    }
    // SLOT matches by text at run time: if pressed() is renamed or its parameter types change,
    // this still compiles but connect returns false and no chord is taken.
    started_ = bus_.connect(kService, kComponentPath, QStringLiteral("org.kde.kglobalaccel.Component"),
                            QStringLiteral("globalShortcutPressed"), this,
                            SLOT(pressed(QString, QString, qlonglong)));
    if (!started_) log_.warn("cannot follow kglobalaccel's shortcut presses: winhop takes no keys");
    return started_;
}

// The set's keys must equal each chord's action: unregister here sends the key, while doRegister,
// answered() and pressed() work with the action.
void KWinGlobalShortcuts::take(const KWinChordSet& wanted, const std::string& typeName) {
    if (!started_ || stopped_) return;
    typeName_ = typeName;
    for (const auto& [name, chord] : installed_) {
        if (wanted.count(name)) continue;
        QDBusMessage message = call(QStringLiteral("unregister"));
        message << kComponent << QString::fromStdString(name);
        bus_.send(message);
    }
    for (const auto& [name, chord] : wanted) {
        const auto was = installed_.find(name);
        // An unchanged chord costs no request. A refused one was erased from installed_, so a
        // later call that still wants it asks again.
        if (was != installed_.end() && was->second == chord) continue;
        QDBusMessage registration = call(QStringLiteral("doRegister"));
        registration << actionId(chord);
        bus_.send(registration);
        QDBusMessage keys = call(QStringLiteral("setShortcut"));
        keys << actionId(chord) << QVariant::fromValue(QList<int>{chord.qtKey})
             << kSetPresentNoAutoloading;
        // Counted up per setShortcut only; doRegister's answer is not waited for. With three new
        // chords pending_ goes to 3, and settled() is false until the third answer.
        ++pending_;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(keys), this);
        // The chord is copied into the lambda because the caller's set may be gone when the answer
        // comes. Having this object as context and parent keeps an answer from arriving after its
        // destruction.
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, chord = chord](QDBusPendingCallWatcher* done) {
                    done->deleteLater();
                    // Lowered before answered() runs, so that the last answer finds pending_ at 0
                    // there and tells the refusals.
                    --pending_;
                    const QDBusPendingReply<QList<int>> reply = *done;
                    if (reply.isError()) {
                        log_.detail("kglobalaccel did not take " + chord.display + ": " +
                                    reply.error().message().toStdString());
                        // A failed call counts as a refusal: the empty list can never match the
                        // key asked for.
                        answered(chord, {});
                    } else {
                        answered(chord, reply.value());
                    }
                });
    }
    // Set before the answers are in, so a press is served as soon as it comes; answered() takes
    // the refused chords out again.
    installed_ = wanted;
    // Forgets refusals of chords no longer wanted, so that refused() counts against the present
    // set only.
    refused_.erase(std::remove_if(refused_.begin(), refused_.end(),
                                  [&](const std::string& display) {
                                      return std::none_of(wanted.begin(), wanted.end(),
                                                          [&](const auto& entry) {
                                                              return entry.second.display == display;
                                                          });
                                  }),
                   refused_.end());
}

void KWinGlobalShortcuts::answered(const KWinChord& chord, const QList<int>& keys) {
    if (onRegistered_) onRegistered_(chord.action);
    // The first key must be the one requested: for key K the answer {K} is a yes, while {} or a
    // list starting with another key is a no.
    const bool given = !keys.isEmpty() && keys.front() == chord.qtKey;
    if (!given) {
        log_.detail("kglobalaccel holds " + chord.display + " for another program");
        if (std::find(refused_.begin(), refused_.end(), chord.display) == refused_.end())
            refused_.push_back(chord.display);
        // Not ours: a press of it is never winhop's, and nothing is left
        // registered in winhop's name.
        installed_.erase(chord.action);
        QDBusMessage message = call(QStringLiteral("unregister"));
        message << kComponent << QString::fromStdString(chord.action);
        bus_.send(message);
    }
    if (pending_ == 0) tellRefused();
}

void KWinGlobalShortcuts::tellRefused() {
    // told_ is set only once there is something to tell, so a first round without refusals leaves
    // the warning for a later one. After that, new refusals show up as detail lines only.
    if (told_ || refused_.empty()) return;
    told_ = true;
    log_.warn(heldChordsLine(refused_, typeName_, "KWin or its shortcut settings",
                             log_.verbose() ? refused_.size() : kNamesShown));
}

// A second call returns at once, so the destructor may follow an explicit stop(). If start() never
// succeeded nothing is sent, which leaves another winhop's chords in place.
void KWinGlobalShortcuts::stop() {
    if (stopped_ || !started_) return;
    stopped_ = true;
    if (installed_.empty()) return;
    for (const auto& [name, chord] : installed_) {
        QDBusMessage message = call(QStringLiteral("unregister"));
        message << kComponent << QString::fromStdString(name);
        bus_.send(message);
    }
    // The bus keeps one sender's calls in order: once the last is answered,
    // every one before it is done.
    QDBusMessage last = call(QStringLiteral("unregister"));
    last << kComponent << QString::fromStdString(installed_.rbegin()->first);
    // Repeats the unregister already sent for the last name, purely to have an answer to block on;
    // it gives up after 1000 ms.
    bus_.call(last, QDBus::Block, 1000);
    installed_.clear();
}

void KWinGlobalShortcuts::pressed(const QString& component, const QString& action, qlonglong) {
    if (component != kComponent || stopped_) return;
    const auto chord = installed_.find(action.toStdString());
    if (chord == installed_.end()) return;
    if (onPressed_) onPressed_(chord->second);
}

}  // namespace winhop::linux_host
