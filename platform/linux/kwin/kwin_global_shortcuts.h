#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/common/host_log.h"
#include "platform/linux/kwin/kwin_chord_plan.h"

namespace winhop::linux_host {

// winhop's chords as its own kglobalaccel component ("winhop"), which KWin
// runs inside itself: each chord an action, registered (doRegister) and
// given its key (setShortcut, present, not loaded from the saved
// configuration). kglobalaccel answers each with the keys it gave; an empty
// answer means the desktop holds the chord (KWin's own Meta+Up, a person's
// shortcut), which winhop then leaves alone and tells once. A press comes as
// the component's globalShortcutPressed signal, which Qt accepts only from
// the owner of org.kde.kglobalaccel.
//
// Nothing is waited on but the take-away at exit (a second at most):
// requests go out and their answers come in the loop.
class KWinGlobalShortcuts : public QObject {
    Q_OBJECT
public:
    KWinGlobalShortcuts(QDBusConnection bus, const HostLog& log);
    ~KWinGlobalShortcuts() override;

    // Connects to the component's signal; false, with a line said, when there
    // is no kglobalaccel on the bus.
    bool start();
    // Makes the chords held `wanted`: new ones registered, gone ones taken
    // away. The held ones are told on the log once every answer is in, as
    // chords of `typeName` ("Super").
    void take(const KWinChordSet& wanted, const std::string& typeName = "Super");
    // Takes every chord away and waits until kglobalaccel has done it.
    void stop();

    const KWinChordSet& installed() const { return installed_; }
    const std::vector<std::string>& refused() const { return refused_; }
    // No answer is outstanding.
    bool settled() const { return pending_ == 0; }
    // Told for each press of one of winhop's chords.
    void onPressed(std::function<void(const KWinChord&)> handler) { onPressed_ = std::move(handler); }
    // Told each time an action is given its key or refused: the guard that
    // takes the chords away if winhop dies wants their names.
    void onRegistered(std::function<void(const std::string& action)> handler) {
        onRegistered_ = std::move(handler);
    }

private slots:
    void pressed(const QString& component, const QString& action, qlonglong timestamp);

private:
    void answered(const KWinChord& chord, const QList<int>& keys);
    void tellRefused();

    QDBusConnection bus_;
    const HostLog& log_;
    KWinChordSet installed_;
    std::vector<std::string> refused_;
    std::string typeName_ = "Super";
    std::function<void(const KWinChord&)> onPressed_;
    std::function<void(const std::string&)> onRegistered_;
    int pending_ = 0;
    bool told_ = false;
    bool started_ = false;
    bool stopped_ = false;
};

}  // namespace winhop::linux_host
