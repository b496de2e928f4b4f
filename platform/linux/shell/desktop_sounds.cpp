/*
 * Finds WAV files by name and hands them to an external player program. soundNamed turns a name
 * into a handle that carries the file's path; play takes that handle back, checks for a sound
 * server, then for the player, and starts the player detached. When a check fails the sound is
 * dropped, with one log line for each reason.
 */
#include "platform/linux/shell/desktop_sounds.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace winhop::linux_host {
namespace {

class SoundFile : public ToolkitObject {
public:
    explicit SoundFile(QString filePath) : path(std::move(filePath)) {}
    QString path;
};

}  // namespace

DesktopSounds::DesktopSounds(QStringList folders, QString player, const HostLog* log)
    : folders_(std::move(folders)), player_(std::move(player)), log_(log) {}

void DesktopSounds::tellOnce(bool& told, const std::string& line) {
    // Without a log the flag stays unset, as nothing has been told.
    if (told || !log_) return;
    told = true;
    log_->note(line);
}

QStringList DesktopSounds::defaultFolders() {
    const QString here = QCoreApplication::applicationDirPath();
    return {here + QStringLiteral("/share/winhop/sounds"),
            here + QStringLiteral("/../share/winhop/sounds")};
}

ToolkitHandle DesktopSounds::soundNamed(std::u16string_view name) {
    const QString file = QString::fromStdU16String(std::u16string(name)) + QStringLiteral(".wav");
    // A slash is refused so that a name cannot lead out of the folders; an empty name would look
    // for a file called ".wav".
    if (name.empty() || file.contains(QLatin1Char('/'))) return nullptr;
    for (const QString& folder : folders_) {
        const QFileInfo candidate(folder + QLatin1Char('/') + file);
        if (candidate.isFile() && candidate.isReadable())
            return std::make_shared<SoundFile>(candidate.canonicalFilePath());
    }
    return nullptr;
}

void DesktopSounds::play(const ToolkitHandle& sound) {
    // The cast gives null for a null handle, such as soundNamed's for an unknown name, and for
    // another kind of object; both are passed over silently.
    auto* file = dynamic_cast<SoundFile*>(sound.get());
    if (!file) return;
    if (!soundServerPresent()) {
        tellOnce(toldNoServer_, "no sound server (PulseAudio or PipeWire) runs in this session: sounds are "
                                "not played");
        return;
    }
    // A player with a slash is taken as a path; a bare name is searched on PATH, and comes back
    // empty when it is not there.
    const QString program = player_.contains(QLatin1Char('/'))
                                ? player_
                                : QStandardPaths::findExecutable(player_);
    const QFileInfo found(program);
    if (program.isEmpty() || !found.isFile() || !found.isExecutable()) {
        tellOnce(toldNoPlayer_, player_.toStdString() + " is not installed (pulseaudio-utils has it): "
                                "sounds are not played");
        return;
    }
    QProcess player;
    player.setProgram(program);
    player.setArguments({file->path});
    player.setStandardInputFile(QProcess::nullDevice());
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    player.startDetached();
}

bool soundServerPresent() {
    // A variable that is set but empty counts as unset.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    const QFileInfo socket(runtime + QStringLiteral("/pulse/native"));
    // A socket is not a regular file, so isFile would turn it down.
    return socket.exists() && !socket.isDir();
}

}  // namespace winhop::linux_host
