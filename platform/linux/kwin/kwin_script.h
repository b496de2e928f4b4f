#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "platform/linux/common/host_log.h"

namespace winhop::linux_host {

// What differs between KWin's scripting of one Plasma and the next: the
// flavour file read before script/feed.js, and where KWin puts a loaded
// script's object.
struct KWinScriptFlavour {
    const char* file;        // a Qt resource
    const char* objectPath;  // with %1 for the script's number
    const char* objectInterface;
};
// Plasma 5.27.
inline constexpr KWinScriptFlavour kKWin5Flavour{":/kwin/kwin5.js", "/%1", "org.kde.kwin.Script"};

// winhop's script inside KWin, loaded over org.kde.KWin /Scripting under the
// plugin name "winhop": one written out of winhop's resources into the
// runtime dir (KWin loads scripts from files), loaded and run at start, and
// unloaded at exit. A script left by a winhop that died is unloaded first, so
// that one feed only ever talks to winhop. Nothing is waited on but the
// unloading at exit.
class KWinScript : public QObject {
    Q_OBJECT
public:
    KWinScript(QDBusConnection bus, const HostLog& log, const KWinScriptFlavour& flavour);
    ~KWinScript() override;

    // Starts loading; `failed` is told why if KWin does not run it.
    void start(std::function<void(const std::string& why)> failed);
    // Unloads it (a second at most) and removes its file.
    void stop();
    bool running() const { return running_; }

private:
    bool writeFile(std::string* error);
    void load();
    void run(int id);
    void fail(const std::string& why);

    QDBusConnection bus_;
    const HostLog& log_;
    KWinScriptFlavour flavour_;
    QString file_;
    std::function<void(const std::string&)> failed_;
    bool running_ = false;
    bool loaded_ = false;
};

}  // namespace winhop::linux_host
