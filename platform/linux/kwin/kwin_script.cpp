/*
 * Joins two embedded script parts into one file and takes KWin through it by a chain of
 * asynchronous D-Bus calls: unloadScript, loadScript, then run on the object of the loaded script.
 * Each step starts in the reply handler of the one before, and the first error ends the chain in
 * fail(). loaded_, set once KWin has given a script number, decides whether stop() has anything to
 * unload. The file stays on disk until stop(), after a failure too.
 */
#include "platform/linux/kwin/kwin_script.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QSaveFile>

// The script's files are resources of a static library: registered by hand.
static void initScriptResources() { Q_INIT_RESOURCE(kwin_script); }

namespace winhop::linux_host {
namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kPluginName = QStringLiteral("winhop");

QDBusMessage scripting(const QString& method) {
    return QDBusMessage::createMethodCall(kKWin, kScripting, kScriptingInterface, method);
}

}  // namespace

KWinScript::KWinScript(QDBusConnection bus, const HostLog& log, const KWinScriptFlavour& flavour)
    : bus_(std::move(bus)), log_(log), flavour_(flavour) {
    // Has to happen before writeFile() opens the ":/kwin/" paths, which would not be found
    // otherwise. The helper sits outside the namespace because Q_INIT_RESOURCE cannot be used
    // inside one.
    initScriptResources();
}

KWinScript::~KWinScript() { stop(); }

bool KWinScript::writeFile(std::string* error) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath();
    // The process ID keeps two running winhops from writing the same file: process 4321 gets
    // winhop-kwin-4321.js.
    file_ = dir + QStringLiteral("/winhop-kwin-") +
            QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".js");
    QByteArray text;
    // The order counts: the flavour's part has to stand ahead of the feed in the joined text.
    for (const char* part : {flavour_.file, ":/kwin/feed.js"}) {
        QFile resource(QString::fromLatin1(part));
        if (!resource.open(QIODevice::ReadOnly)) {
            *error = std::string("winhop's script part ") + part + " is missing from this build";
            return false;
        }
        // The newline keeps a part that ends in a line comment from swallowing the first line of
        // the next.
        text += resource.readAll() + '\n';
    }
    // QSaveFile writes to a temporary file and renames it on commit(), so a half-written script
    // never stands under the final name.
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        *error = "cannot write " + file_.toStdString() + ": " + out.errorString().toStdString();
        return false;
    }
    return true;
}

void KWinScript::start(std::function<void(const std::string&)> failed) {
    failed_ = std::move(failed);
    std::string error;
    if (!writeFile(&error)) return fail(error);
    // A dead winhop's script first: two feeds would tell every change twice.
    QDBusMessage unload = scripting(QStringLiteral("unloadScript"));
    unload << kPluginName;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(unload), this);
    // With `this` as the context and the watcher's parent, a reply that comes after this object is
    // destroyed calls nothing.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<bool> reply = *done;
        if (reply.isError())
            return fail("KWin's scripting does not answer (" + reply.error().message().toStdString() +
                        ")");
        // False is an answer, not an error: loading goes on either way.
        if (reply.value()) log_.detail("unloaded the KWin script a previous winhop left");
        load();
    });
}

void KWinScript::load() {
    QDBusMessage message = scripting(QStringLiteral("loadScript"));
    message << file_ << kPluginName;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<int> reply = *done;
        // The error is tested first because value() of a failed reply is a default 0, which would
        // pass for a script number.
        if (reply.isError() || reply.value() < 0)
            return fail(reply.isError() ? reply.error().message().toStdString()
                                        : "KWin refused to load " + file_.toStdString());
        // Set before run() is tried, so that stop() unloads the script even when KWin loaded it
        // but did not run it.
        loaded_ = true;
        run(reply.value());
    });
}

void KWinScript::run(int id) {
    // The number fills the flavour's %1: with "/%1", script 3 is run at "/3".
    const QDBusMessage message = QDBusMessage::createMethodCall(
        kKWin, QString::fromLatin1(flavour_.objectPath).arg(id),
        QString::fromLatin1(flavour_.objectInterface), QStringLiteral("run"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (done->isError()) return fail("KWin did not run it: " + done->error().message().toStdString());
        running_ = true;
        log_.detail("winhop's KWin script runs");
    });
}

void KWinScript::fail(const std::string& why) {
    log_.warn("winhop's KWin script does not run (" + why +
              "): winhop sees no windows and cannot switch");
    if (failed_) failed_(why);
}

// The unloading blocks because an asynchronous call might never be finished at exit. Calling this
// again, as the destructor does after an explicit stop(), does nothing: loaded_ is false and file_
// is empty by then.
void KWinScript::stop() {
    if (loaded_ && bus_.isConnected()) {
        QDBusMessage unload = scripting(QStringLiteral("unloadScript"));
        unload << kPluginName;
        bus_.call(unload, QDBus::Block, 1000);
    }
    loaded_ = running_ = false;
    if (!file_.isEmpty()) QFile::remove(file_);
    file_.clear();
}

}  // namespace winhop::linux_host
